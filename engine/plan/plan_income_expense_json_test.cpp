/*
 * Checks the JSON form of incomes and expenses in both directions. Fully populated objects are
 * written, compared as exact text, decoded and written again, which must change nothing. Damaged
 * elements are then decoded to see which defaults they get and which warnings the shared context
 * collects, in order. The last test runs the expense reader inside the list reader, where a thrown
 * error turns into a dropped entry. Key order, warning order and message wording are all compared
 * exactly, so a change to any of them shows up here.
 */
#include "engine/plan/plan_income_expense_json.h"

#include <gtest/gtest.h>

#include "engine/plan/decoder_field_readers.h"

namespace kestrova::engine {
namespace {

using Warnings = std::vector<PlanDecodeWarning>;

// Sets the optional fields so that a writer or reader that forgets one breaks the round trip. The
// value of 1 differs on purpose from the yearly amount of 90000: after decoding it must be gone,
// which shows that it was not written.
Income fullIncome() {
  return Income(IncomeParams{
      .flow = {.id = "i1",
               .name = "Salary",
               .value = 1,
               .annualAmount = 90000,
               .frequency = Frequency::biWeekly,
               .startDate = DateTime::utc(2025, 1, 15),
               .endDate = DateTime::utc(2040, 6, 30),
               .ownerId = "u1",
               .annualGrowthRate = 0.03,
               .isInflationAdjusted = true,
               .inflationBaseDate = DateTime::utc(2025, 1, 1),
               .startAnchor = DateAnchor{"u1", -6},
               .endAnchor = DateAnchor{"u2", 0}},
      .type = IncomeType::rsuGrant,
      .withholdingRate = 0.22,
      .sourceName = "Acme",
      .isNetInvestmentIncome = false,
  });
}

// The expense counterpart, again with a value that differs from the yearly amount. The half in
// 24000.5 shows that amounts keep their fraction.
Expense fullExpense() {
  return Expense(ExpenseParams{
      .flow = {.id = "e1",
               .name = "Rent",
               .value = 1,
               .annualAmount = 24000.5,
               .frequency = Frequency::semiMonthly,
               .startDate = DateTime::utc(2025, 1, 15),
               .endDate = DateTime::utc(2040, 6, 30),
               .ownerId = "u1",
               .annualGrowthRate = 0.02,
               .isInflationAdjusted = true,
               .inflationBaseDate = DateTime::utc(2024, 12, 31),
               .startAnchor = DateAnchor{"u1", 3},
               .endAnchor = DateAnchor{"u1", 0}},
      .type = ExpenseType::rent,
      .paymentDay = 3,
      .vendorName = "Landlord",
      .isReimbursable = true,
      .notes = "deposit paid",
  });
}

TEST(PlanIncomeExpenseJsonTest, IncomeWithEveryFieldIsAFixedPoint) {
  const Json written = incomeToPlanJson(fullIncome());
  // An anchor offset of 0 is left out, as endAnchor shows, while -6 is written.
  // isNetInvestmentIncome is set to false and still appears, because a set field is written
  // whatever its value.
  EXPECT_EQ(
      written.dump(),
      R"({"id":"i1","name":"Salary","type":"rsuGrant","annualAmount":90000.0,"frequency":"biWeekly",)"
      R"("inflationAdjusted":true,"startDate":1736899200000,"endDate":2224627200000,)"
      R"("startAnchor":{"type":"retirement","userId":"u1","monthsOffset":-6},)"
      R"("endAnchor":{"type":"retirement","userId":"u2"},"withholdingRate":0.22,"sourceName":"Acme",)"
      R"("ownerId":"u1","annualGrowthRate":0.03,"inflationBaseDate":1735689600000,"isNetInvestmentIncome":false})");

  // A document this code wrote must decode without a single repair. A warning here would mean that
  // the writer and the reader disagree about a format.
  PlanDecodeContext context;
  const auto decoded = decodePlanIncome(written, "plan.incomes[0]", context);
  EXPECT_EQ(context.warnings(), Warnings{});
  // Comparing the rewritten document covers the written fields in one go, while fields left out of
  // the document need the separate checks below.
  EXPECT_EQ(incomeToPlanJson(*decoded), written);
  // The value is not written: a decoded income is worth its yearly amount.
  EXPECT_EQ(decoded->value, 90000);
  // The inflation-adjusted value is not written either, and it too starts at the yearly amount.
  EXPECT_EQ(decoded->inflationAdjustedValue, 90000);
  EXPECT_EQ(decoded->startDate->isUtc(), true);
}

TEST(PlanIncomeExpenseJsonTest, ExpenseWithEveryFieldIsAFixedPoint) {
  const Json written = expenseToPlanJson(fullExpense());
  // Unlike in an income, inflationBaseDate stands right after the six head keys, and
  // isReimbursable sits between ownerId and notes.
  EXPECT_EQ(written.dump(),
            R"({"id":"e1","name":"Rent","type":"rent","annualAmount":24000.5,"frequency":"semiMonthly",)"
            R"("inflationAdjusted":true,"inflationBaseDate":1735603200000,"startDate":1736899200000,)"
            R"("endDate":2224627200000,"startAnchor":{"type":"retirement","userId":"u1","monthsOffset":3},)"
            R"("endAnchor":{"type":"retirement","userId":"u1"},"annualGrowthRate":0.02,"paymentDay":3,)"
            R"("vendorName":"Landlord","ownerId":"u1","isReimbursable":true,"notes":"deposit paid"})");

  PlanDecodeContext context;
  const auto decoded = decodePlanExpense(written, "plan.expenses[0]", context);
  EXPECT_EQ(context.warnings(), Warnings{});
  EXPECT_EQ(expenseToPlanJson(*decoded), written);
  // The original held 1, so 24000.5 can only have come from the yearly amount.
  EXPECT_EQ(decoded->value, 24000.5);
}

TEST(PlanIncomeExpenseJsonTest, UnsetFieldsAreLeftOut) {
  // Shows the defaults of a new income as well: salary, monthly and not adjusted for inflation.
  // These are the defaults of a built object. A decoded element without a type becomes
  // customIncome instead.
  EXPECT_EQ(
      incomeToPlanJson(Income(IncomeParams{.flow = {.id = "i", .name = "I", .annualAmount = 5}})).dump(),
      R"({"id":"i","name":"I","type":"salary","annualAmount":5.0,"frequency":"monthly","inflationAdjusted":false})");
  // The amount was not given and is written as 0.0, and isReimbursable appears though nobody set
  // it, since it has no unset state.
  EXPECT_EQ(expenseToPlanJson(Expense(ExpenseParams{.flow = {.id = "e", .name = "E"}})).dump(),
            R"({"id":"e","name":"E","type":"livingExpense","annualAmount":0.0,"frequency":"monthly",)"
            R"("inflationAdjusted":false,"isReimbursable":false})");
}

TEST(PlanIncomeExpenseJsonTest, IncomeRepairsDefaultTheRequiredFieldsQuietlyWhenAbsent) {
  PlanDecodeContext context;
  // The id carries spaces, which are trimmed before it also serves as the name. The amount is
  // text, which is not parsed as a number: "5000" becomes 0, not 5000.
  const Json element = Json::parse(R"({"id": "  i1 ", "annualAmount": "5000"})");
  const auto income = decodePlanIncome(element, "plan.incomes[2]", context);

  EXPECT_EQ(income->id, "i1");
  EXPECT_EQ(income->name, "i1");
  EXPECT_EQ(income->type, IncomeType::customIncome);
  EXPECT_EQ(income->annualAmount, 0.0);
  EXPECT_EQ(income->frequency(), Frequency::monthly);
  EXPECT_FALSE(income->isInflationAdjusted);
  // Type and frequency are missing too but get their defaults without a warning. The missing name
  // does leave one, as does the amount, which is present but unusable.
  EXPECT_EQ(context.warnings(), (Warnings{{"plan.incomes[2].name", "Used the entry identifier as its name."},
                                          {"plan.incomes[2].annualAmount", "Used the default numeric value."}}));
  // Repairs are made on a copy.
  EXPECT_EQ(element, Json::parse(R"({"id": "  i1 ", "annualAmount": "5000"})"));
}

TEST(PlanIncomeExpenseJsonTest, TypesMatchExactly) {
  // Matching is by exact name, so "Salary" with a capital fails though "salary" is a type. Null
  // counts as absent and falls back quietly, whereas a value that is there but unusable warns.
  const struct {
    const char* json;
    IncomeType type;
    bool warns;
  } cases[] = {
      {R"({"id": "i", "name": "n", "type": "bonus"})", IncomeType::customIncome, true},
      {R"({"id": "i", "name": "n", "type": "Salary"})", IncomeType::customIncome, true},
      {R"({"id": "i", "name": "n", "type": 3})", IncomeType::customIncome, true},
      {R"({"id": "i", "name": "n", "type": null})", IncomeType::customIncome, false},
      {R"({"id": "i", "name": "n", "type": "pension"})", IncomeType::pension, false},
  };
  for (const auto& c : cases) {
    // A new context for each case, because warnings accumulate in it and would otherwise carry
    // over into the next comparison.
    PlanDecodeContext context;
    EXPECT_EQ(decodePlanIncome(Json::parse(c.json), "P", context)->type, c.type) << c.json;
    EXPECT_EQ(context.warnings(), (c.warns ? Warnings{{"P.type", "Used the custom income type."}} : Warnings{}))
        << c.json;
  }

  // The same rule for expenses, with their own message: "Rent" is not "rent".
  PlanDecodeContext context;
  EXPECT_EQ(decodePlanExpense(Json::parse(R"({"id": "e", "name": "n", "type": "Rent"})"), "P", context)->type,
            ExpenseType::customExpense);
  EXPECT_EQ(context.warnings(), (Warnings{{"P.type", "Used the custom expense type."}}));
}

TEST(PlanIncomeExpenseJsonTest, IncomeRepairsRunInFieldOrder) {
  PlanDecodeContext context;
  // The keys stand in the reverse of the order in which they are repaired, so the expected
  // warnings can only come out right if their order follows the decoder and not the document.
  const auto income = decodePlanIncome(
      Json::parse(R"({"isNetInvestmentIncome": "no", "endAnchor": 4, "startAnchor": {"type": "milestone"},
                      "inflationAdjusted": 1, "isInflationAdjusted": "yes", "ownerId": 7, "sourceName": [],
                      "annualGrowthRate": "3%", "withholdingRate": {}, "inflationBaseDate": "soon",
                      "endDate": true, "startDate": "2025/01/01", "frequency": "fortnightly",
                      "annualAmount": null, "type": "bonus", "name": " ", "id": "i"})"),
      "P", context);
  // With the optional fields dropped, what remains is the six-key head filled with defaults.
  EXPECT_EQ(
      incomeToPlanJson(*income).dump(),
      R"({"id":"i","name":"i","type":"customIncome","annualAmount":0.0,"frequency":"monthly","inflationAdjusted":false})");
  // The null annualAmount is missing from this list because null counts as absent and takes the
  // default of 0 quietly. The other bad keys each leave one warning: dates come before numbers,
  // then texts, bools and anchors.
  EXPECT_EQ(context.warnings(), (Warnings{
                                    {"P.name", "Used the entry identifier as its name."},
                                    {"P.type", "Used the custom income type."},
                                    {"P.frequency", "Used the default frequency."},
                                    {"P.startDate", "Ignored an invalid optional date."},
                                    {"P.endDate", "Ignored an invalid optional date."},
                                    {"P.inflationBaseDate", "Ignored an invalid optional date."},
                                    {"P.withholdingRate", "Ignored an invalid optional number."},
                                    {"P.annualGrowthRate", "Ignored an invalid optional number."},
                                    {"P.sourceName", "Ignored an invalid optional string."},
                                    {"P.ownerId", "Ignored an invalid optional string."},
                                    {"P.isInflationAdjusted", "Used the default boolean value."},
                                    {"P.inflationAdjusted", "Used the default boolean value."},
                                    {"P.isNetInvestmentIncome", "Used the default boolean value."},
                                    {"P.startAnchor", "Ignored an invalid date anchor."},
                                    {"P.endAnchor", "Ignored an invalid date anchor."},
                                }));
}

// Withholding takes from none to all of a payment: a rate outside that would create or destroy
// money, and is dropped as invalid, while both ends are kept.
TEST(PlanIncomeExpenseJsonTest, AWithholdingRateOutsideNoneToAllIsIgnored) {
  // Both ends, 0 and 1, are kept. 1e308 is a finite number, so it passes the number check and is
  // dropped by the range check instead.
  const struct {
    const char* rate;
    std::optional<double> kept;
  } cases[] = {
      {"0", 0.0}, {"0.22", 0.22}, {"1", 1.0}, {"1.5", std::nullopt}, {"-0.1", std::nullopt}, {"1e308", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    PlanDecodeContext context;
    // The rate is pasted in as raw JSON, so it is parsed as a number just as it would be in a real
    // document.
    const auto income = decodePlanIncome(
        Json::parse(std::string(R"({"id": "i", "name": "Pay", "annualAmount": 1000, "withholdingRate": )") + c.rate +
                    "}"),
        "P", context);
    EXPECT_EQ(income->withholdingRate, c.kept);
    // A rate out of range gives the same message as one that is not a number, and it costs the
    // field alone: the income itself is still returned.
    const Warnings expected =
        c.kept ? Warnings{} : Warnings{{"P.withholdingRate", "Ignored an invalid optional number."}};
    EXPECT_EQ(context.warnings(), expected);
  }
}

TEST(PlanIncomeExpenseJsonTest, ExpenseRepairsRunInFieldOrder) {
  PlanDecodeContext context;
  // Again the keys run against the repair order. Here inflationAdjusted holds a proper true next
  // to the unusable isInflationAdjusted.
  const auto expense = decodePlanExpense(
      Json::parse(R"({"endAnchor": [], "startAnchor": {"type": "milestone"}, "inflationAdjusted": true,
                      "isInflationAdjusted": "yes", "isReimbursable": 0, "notes": 1, "ownerId": false,
                      "vendorName": 2, "annualGrowthRate": "x", "paymentDay": "15", "inflationBaseDate": [],
                      "endDate": "never", "startDate": {}, "frequency": "", "annualAmount": "5",
                      "type": "Rent", "id": "e"})"),
      "P", context);
  // The bad "yes" was removed during repair, so the other key decides the flag. Had the bad value
  // counted as false, this would fail.
  EXPECT_TRUE(expense->isInflationAdjusted);
  // The text "15" is not converted to a number, so the day is dropped.
  EXPECT_EQ(expense->paymentDay, std::nullopt);
  EXPECT_EQ(expenseToPlanJson(*expense).dump(),
            R"({"id":"e","name":"e","type":"customExpense","annualAmount":0.0,"frequency":"monthly",)"
            R"("inflationAdjusted":true,"isReimbursable":false})");
  // inflationAdjusted is absent from the list, since a valid key leaves no warning.
  EXPECT_EQ(context.warnings(), (Warnings{
                                    {"P.name", "Used the entry identifier as its name."},
                                    {"P.type", "Used the custom expense type."},
                                    {"P.annualAmount", "Used the default numeric value."},
                                    {"P.frequency", "Used the default frequency."},
                                    {"P.startDate", "Ignored an invalid optional date."},
                                    {"P.endDate", "Ignored an invalid optional date."},
                                    {"P.inflationBaseDate", "Ignored an invalid optional date."},
                                    {"P.paymentDay", "Ignored an invalid optional number."},
                                    {"P.annualGrowthRate", "Ignored an invalid optional number."},
                                    {"P.vendorName", "Ignored an invalid optional string."},
                                    {"P.ownerId", "Ignored an invalid optional string."},
                                    {"P.notes", "Ignored an invalid optional string."},
                                    {"P.isReimbursable", "Used the default boolean value."},
                                    {"P.isInflationAdjusted", "Used the default boolean value."},
                                    {"P.startAnchor", "Ignored an invalid date anchor."},
                                    {"P.endAnchor", "Ignored an invalid date anchor."},
                                }));
}

TEST(PlanIncomeExpenseJsonTest, ReadsTolerantFormsOfValidFields) {
  PlanDecodeContext context;
  // Each of these forms differs from what the writer produces and is still accepted: spaces around
  // the name, a fractional day, a frequency with other case and spacing, a date as text and a
  // fraction of a millisecond.
  const auto expense =
      decodePlanExpense(Json::parse(R"({"id": "e", "name": " Rent ", "paymentDay": 15.7, "frequency": " Yearly ",
                      "startDate": "2025-01-15", "endDate": 2224627200000.9, "isInflationAdjusted": false,
                      "inflationAdjusted": true})"),
                        "P", context);
  // Reading a tolerated form is not a repair, so nothing is recorded, not even for the trimmed
  // name.
  EXPECT_EQ(context.warnings(), Warnings{});
  EXPECT_EQ(expense->name, "Rent");
  // Cut, not rounded: 15.7 gives 15.
  EXPECT_EQ(expense->paymentDay, 15);
  EXPECT_EQ(expense->frequency(), Frequency::annual);
  // A date given as text without a time zone is read as midnight UTC.
  EXPECT_EQ(expense->startDate, DateTime::utc(2025, 1, 15));
  EXPECT_EQ(expense->endDate, DateTime::utc(2040, 6, 30));
  // The older key wins when it is a flag.
  EXPECT_FALSE(expense->isInflationAdjusted);
}

TEST(PlanIncomeExpenseJsonTest, EntriesThatCannotBeKeptAreDroppedByTheListReader) {
  PlanDecodeContext context;
  // One entry for each way to fail: a repeated id, a blank id, an element that is not an object,
  // and a day too large for a whole number. The final entry reuses the id of the one that failed
  // just before it.
  const Json list = Json::parse(R"([
      {"id": "a", "name": "A"},
      {"id": "a", "name": "Again"},
      {"id": "  "},
      "rent",
      {"id": "b", "paymentDay": 1e300},
      {"id": "b", "name": "B"}])");
  // The last argument tells the list reader which id to compare for duplicates. It works on the
  // decoded expense, so an entry that throws has no id to register.
  const auto expenses = plandecode::parseListItems<std::shared_ptr<const Expense>>(
      &list, "plan.expenses", context,
      [&context](const Json& element, const std::string& path) { return decodePlanExpense(element, path, context); },
      [](const auto& expense) { return std::optional<std::string>(expense->id); });

  // Stops the test on a wrong count, because the lines below index into the list.
  ASSERT_EQ(expenses.size(), 2u);
  EXPECT_EQ(expenses[0]->name, "A");
  EXPECT_EQ(expenses[1]->name, "B");
  // A dropped entry keeps the repairs it recorded and does not take its id.
  EXPECT_EQ(context.warnings(), (Warnings{{"plan.expenses[1].id", "Ignored a duplicate identifier."},
                                          {"plan.expenses[2]", "Ignored an invalid list entry."},
                                          {"plan.expenses[3]", "Ignored an invalid list entry."},
                                          {"plan.expenses[4].name", "Used the entry identifier as its name."},
                                          {"plan.expenses[4]", "Ignored an invalid list entry."}}));
}

}  // namespace
}  // namespace kestrova::engine
