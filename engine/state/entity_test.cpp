/*
 * Pins down how entities are built, copied, compared and described, for plain holdings and for
 * income and expense flows, and checks the table of income tax treatment. Tests call a factory or
 * fill a parameter struct, construct the entity and then look at its fields. Two helpers supply
 * fresh baseline parameters that a test may alter before construction. Entity equality covers the
 * base fields only, so the copy tests check the other fields one by one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/income_meta.h"

namespace kestrova::engine {
namespace {

TEST(BasicEntityTest, FactoriesSetValuesFrequencyAndConstantMeta) {
  const auto source = std::make_shared<const BasicEntity>(BasicEntity::stock("s", "Stock", 10, Frequency::quarterly));
  struct Case {
    // A callable, so that each row can use its own factory, with or without a frequency argument.
    std::function<BasicEntity()> make;
    EntityType type;
    const char* description;
    Frequency frequency;
  };
  // Cash, dividend, interest and capital gain are called without a frequency and so show their
  // defaults; bond and stock are given one.
  const Case cases[] = {
      {[] { return BasicEntity::cash("id", "n", 100); }, EntityType::cash, "Cash", Frequency::monthly},
      {[] { return BasicEntity::bond("id", "n", 100, Frequency::semiAnnual); }, EntityType::bond, "Bond",
       Frequency::semiAnnual},
      {[] { return BasicEntity::stock("id", "n", 100, Frequency::weekly); }, EntityType::stock, "Stock",
       Frequency::weekly},
      {[] { return BasicEntity::dividend("id", "n", 100); }, EntityType::dividend, "Dividend", Frequency::quarterly},
      {[] { return BasicEntity::interest("id", "n", 100); }, EntityType::interest, "Interest", Frequency::monthly},
      {[] { return BasicEntity::capitalGain("id", "n", 100); }, EntityType::capitalGain, "Capital Gain",
       Frequency::annual},
  };
  for (const auto& c : cases) {
    const BasicEntity entity = c.make();
    SCOPED_TRACE(c.description);
    EXPECT_EQ(entity.id, "id");
    EXPECT_EQ(entity.name, "n");
    EXPECT_EQ(entity.value, 100);
    // No adjusted value was passed, so it starts out equal to the value.
    EXPECT_EQ(entity.inflationAdjustedValue, 100);
    EXPECT_EQ(entity.frequency(), c.frequency);
    EXPECT_EQ(entity.eventFrequency, c.frequency);
    EXPECT_EQ(entity.startDate, std::nullopt);
    EXPECT_EQ(entity.endDate, std::nullopt);
    EXPECT_EQ(entity.generatedFrom, nullptr);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(entity.meta(), (EntityMeta{c.type, c.description}));
    EXPECT_EQ(entity.entityType(), c.type);
  }

  // Annual is passed against a quarterly default and a quarterly source, so the result shows that
  // the argument wins over both.
  const auto derived = BasicEntity::dividend("d", "Dividend for Stock", 3, Frequency::annual, source);
  EXPECT_EQ(derived.generatedFrom, source);
  EXPECT_EQ(derived.frequency(), Frequency::annual);
}

TEST(BasicEntityTest, CreateIsAlwaysMonthlyForHoldingKinds) {
  const auto source = std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1));
  for (const EntityType type : {EntityType::cash, EntityType::bond, EntityType::stock, EntityType::dividend,
                                EntityType::interest, EntityType::capitalGain}) {
    // The call takes no frequency. A dividend therefore comes out monthly here, although
    // BasicEntity::dividend without a frequency gives quarterly.
    const auto entity = BasicEntity::create(type, "x", "X", 42, source);
    EXPECT_EQ(entity.meta().type, type) << textForm(type);
    EXPECT_EQ(entity.frequency(), Frequency::monthly) << textForm(type);  // also dividends and capital gains
    EXPECT_EQ(entity.value, 42);
    EXPECT_EQ(entity.inflationAdjustedValue, 42);
    EXPECT_EQ(entity.generatedFrom, source);
  }
}

TEST(BasicEntityTest, CreateRefusesOtherKinds) {
  // These five and the six kinds of the test above make up the whole of EntityType, so a new kind
  // belongs in one of the two lists.
  const std::pair<EntityType, const char*> cases[] = {
      {EntityType::asset, "Unsupported entity type: EntityType.asset"},
      {EntityType::debt, "Unsupported entity type: EntityType.debt"},
      {EntityType::income, "Unsupported entity type: EntityType.income"},
      {EntityType::salary, "Unsupported entity type: EntityType.salary"},
      {EntityType::expense, "Unsupported entity type: EntityType.expense"},
  };
  for (const auto& [type, message] : cases) {
    try {
      BasicEntity::create(type, "x", "X", 1);
      // Reached only when create returns normally; without this line a missing throw would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << message;
    } catch (const ArgumentError& error) {
      // Compares the characters, where EXPECT_EQ on two char pointers would compare addresses.
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(BasicEntityTest, CopyWithReplacesOnlyTheGivenFields) {
  const auto source = std::make_shared<const BasicEntity>(BasicEntity::stock("s", "Stock", 10, Frequency::quarterly));
  // The adjusted value is first moved away from the value, 7 against 9. Were they equal, the copy
  // below could not show whether the adjusted value is kept or derived again.
  const auto holding = BasicEntity::interest("i", "Interest", 9, Frequency::daily, source)
                           .copyWith({.inflationAdjustedValue = 7, .startDate = DateTime::utc(2030, 1, 1)});
  ASSERT_EQ(holding.value, 9);
  ASSERT_EQ(holding.inflationAdjustedValue, 7);

  // One field that was set before is replaced and one that was empty is filled; the checks below
  // confirm that the rest came through.
  const auto copy = holding.copyWith({.value = 5, .endDate = DateTime::utc(2031, 1, 1)});
  EXPECT_EQ(copy.value, 5);
  EXPECT_EQ(copy.inflationAdjustedValue, 7);  // not recomputed from the new value
  EXPECT_EQ(copy.startDate, DateTime::utc(2030, 1, 1));
  EXPECT_EQ(copy.endDate, DateTime::utc(2031, 1, 1));
  EXPECT_EQ(copy.id, "i");
  EXPECT_EQ(copy.name, "Interest");
  EXPECT_EQ(copy.generatedFrom, source);
  EXPECT_EQ(copy.meta(), (EntityMeta{EntityType::interest, "Interest"}));
  EXPECT_EQ(copy.frequency(), Frequency::daily);
  // An empty patch changes nothing that equality compares. The source is not part of equality,
  // which is why it has its own check above.
  EXPECT_EQ(holding.copyWith({}), holding);
}

// Returns a new struct on each call, so a test can change it without affecting others. The
// equality test gives its cash holding and its expense the same id, name and value.
IncomeParams incomeParams() {
  return {.flow = {.id = "e", .name = "Pay", .value = 1200, .annualAmount = 1200}, .type = IncomeType::salary};
}

TEST(EntityEqualityTest, ComparesKindAndBaseFieldsOnly) {
  const auto cash = BasicEntity::cash("e", "Pay", 1200);
  const Income income(incomeParams());
  ExpenseParams expenseParams{.flow = {.id = "e", .name = "Pay", .value = 1200, .annualAmount = 1200}};
  const Expense expense(expenseParams);

  // Same base fields, different concrete kinds.
  EXPECT_FALSE(cash == income);
  // Asked both ways round, since the answer must not depend on which side the flow stands.
  EXPECT_FALSE(income == cash);
  EXPECT_FALSE(income == expense);

  // Fields beyond the base ones and the source take no part.
  IncomeParams other = incomeParams();
  // 99'000 against 1200, pension against salary, an owner and a source against none: all four
  // differ, and the two incomes still have to be equal.
  other.flow.annualAmount = 99'000;
  other.type = IncomeType::pension;
  other.flow.ownerId = "u2";
  other.flow.generatedFrom = std::make_shared<const BasicEntity>(cash);
  EXPECT_EQ(Income(other), income);
  // Equal objects must hash alike or a hashed container would miss them, so the hash has to ignore
  // the same fields as equality.
  EXPECT_EQ(entityHash(Income(other)), entityHash(income));

  // The meta of a holding is not compared either: one concrete kind.
  EXPECT_EQ(BasicEntity::cash("h", "H", 1), BasicEntity::stock("h", "H", 1, Frequency::monthly));
  // One side has a source and the other has none, and they are equal all the same.
  EXPECT_EQ(BasicEntity::cash("h", "H", 1, Frequency::monthly, std::make_shared<const BasicEntity>(cash)),
            BasicEntity::cash("h", "H", 1));
}

TEST(EntityEqualityTest, EachBaseFieldCounts) {
  const Income base(incomeParams());
  // Changing the value to 1201 also moves the adjusted value, which falls back to the value when
  // not given. The next row sets the adjusted value alone, so that field is tested apart.
  const std::function<void(IncomeParams&)> changes[] = {
      [](IncomeParams& p) { p.flow.id = "x"; },
      [](IncomeParams& p) { p.flow.name = "x"; },
      [](IncomeParams& p) { p.flow.value = 1201; },
      [](IncomeParams& p) { p.flow.inflationAdjustedValue = 1000; },
      [](IncomeParams& p) { p.flow.frequency = Frequency::weekly; },
      [](IncomeParams& p) { p.flow.startDate = DateTime::utc(2030, 1, 1); },
      [](IncomeParams& p) { p.flow.endDate = DateTime::utc(2030, 1, 1); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    // Starts from fresh parameters each round, so changes do not pile up. The index printed on
    // failure names the field: 0 is the id, 6 the end date.
    IncomeParams params = incomeParams();
    changes[i](params);
    EXPECT_FALSE(Income(params) == base) << "change " << i;
  }

  // Dates compare as instant and flag: the same instant in local time is another date.
  IncomeParams utcStart = incomeParams();
  utcStart.flow.startDate = DateTime::utc(2030, 1, 1);
  IncomeParams localStart = incomeParams();
  // The flag alone must make the difference, so the test also holds on a machine whose local zone
  // is UTC.
  localStart.flow.startDate = DateTime::utc(2030, 1, 1).toLocal();
  EXPECT_FALSE(Income(utcStart) == Income(localStart));
  // Two separate incomes with the same date are equal, so the inequality above comes from the flag
  // and not from having a date.
  EXPECT_EQ(Income(utcStart), Income(utcStart));
}

TEST(EntityEqualityTest, NanValueEqualsOnlyTheVerySameObject) {
  // NaN is not equal to itself, so comparing field by field would make this entity unequal even to
  // itself. Equality has to accept the same address first.
  const auto entity = BasicEntity::cash("c", "Cash", std::nan(""));
  const Entity& same = entity;
  EXPECT_TRUE(entity == same);
  // The same fields at another address: identity no longer helps and the NaN decides.
  const BasicEntity copy = entity;
  EXPECT_FALSE(entity == copy);
}

TEST(IncomeTest, ConstructorDefaults) {
  IncomeParams params = incomeParams();
  // Set once, it must show both in the event frequency and through frequency(), which reads the
  // same field.
  params.flow.frequency = Frequency::biWeekly;
  const Income income(params);
  EXPECT_EQ(income.inflationAdjustedValue, 1200);
  EXPECT_EQ(income.eventFrequency, Frequency::biWeekly);
  EXPECT_EQ(income.frequency(), Frequency::biWeekly);
  EXPECT_FALSE(income.isInflationAdjusted);
  // Nothing fills it in, so unset stays distinct from false.
  EXPECT_EQ(income.isNetInvestmentIncome, std::nullopt);

  // A given adjusted value wins over the fallback, 900 against a value of 1200.
  params.flow.inflationAdjustedValue = 900;
  EXPECT_EQ(Income(params).inflationAdjustedValue, 900);

  const Expense expense(ExpenseParams{
      .flow = {.id = "x", .name = "Rent", .value = 500, .annualAmount = 6000, .frequency = Frequency::semiMonthly},
      .type = ExpenseType::rent});
  // The fallback is the value of 500, not the yearly 6000.
  EXPECT_EQ(expense.inflationAdjustedValue, 500);
  EXPECT_EQ(expense.eventFrequency, Frequency::semiMonthly);
  EXPECT_FALSE(expense.isReimbursable);
  EXPECT_FALSE(expense.isInflationAdjusted);
}

// Every field is set to something other than its empty or false state, because a field left at its
// default would hide a copy that dropped it. The adjusted value of 90 differs from the value of
// 100, so one derived again would show.
ExpenseParams anchoredExpense() {
  return {
      .flow = {.id = "x1",
               .name = "Travel",
               .value = 100,
               .annualAmount = 2400,
               .frequency = Frequency::quarterly,
               .generatedFrom = std::make_shared<const BasicEntity>(BasicEntity::cash("c", "Cash", 1)),
               .inflationAdjustedValue = 90,
               .startDate = DateTime::utc(2030, 1, 1),
               .endDate = DateTime::utc(2040, 1, 1),
               .ownerId = "u1",
               .annualGrowthRate = 0.02,
               .isInflationAdjusted = true,
               .inflationBaseDate = DateTime::utc(2029, 6, 1),
               .startAnchor = DateAnchor{"u1", 3},
               .endAnchor = DateAnchor{"u2", -2}},
      .type = ExpenseType::travel,
      .paymentDay = 15,
      .vendorName = "Air",
      .isReimbursable = true,
      .notes = "yearly trips",
  };
}

// Every field of an expense but the two anchors, which the caller checks.
void expectSameExpenseFields(const Expense& actual, const Expense& expected) {
  // Equality leaves out the source, the yearly amount, the owner and growth data and the expense's
  // own fields, so each needs its own line here. A field added to Expense or FlowEntity is covered
  // only once it is added below.
  EXPECT_EQ(actual, expected);  // the base fields
  // Compares pointers: a copy shares its source with the original instead of duplicating it.
  EXPECT_EQ(actual.generatedFrom, expected.generatedFrom);
  EXPECT_EQ(actual.type, expected.type);
  EXPECT_EQ(actual.annualAmount, expected.annualAmount);
  EXPECT_EQ(actual.frequency(), expected.frequency());
  EXPECT_EQ(actual.paymentDay, expected.paymentDay);
  EXPECT_EQ(actual.vendorName, expected.vendorName);
  EXPECT_EQ(actual.ownerId, expected.ownerId);
  EXPECT_EQ(actual.isReimbursable, expected.isReimbursable);
  EXPECT_EQ(actual.annualGrowthRate, expected.annualGrowthRate);
  EXPECT_EQ(actual.isInflationAdjusted, expected.isInflationAdjusted);
  EXPECT_EQ(actual.inflationBaseDate, expected.inflationBaseDate);
  EXPECT_EQ(actual.notes, expected.notes);
}

TEST(ExpenseTest, CopyWithClearStartAnchorKeepsEverythingElse) {
  const Expense expense(anchoredExpense());
  const Expense copy = expense.copyWith({.clearStartAnchor = true});
  EXPECT_EQ(copy.startAnchor, std::nullopt);
  EXPECT_EQ(copy.endAnchor, (DateAnchor{"u2", -2}));
  expectSameExpenseFields(copy, expense);

  // The patch both gives an end anchor and asks to clear it. The flag wins, because applyPatch
  // tests it before it looks at the new anchor.
  const Expense noEnd = expense.copyWith({.endAnchor = DateAnchor{"u3", 1}, .clearEndAnchor = true});
  EXPECT_EQ(noEnd.endAnchor, std::nullopt);
  EXPECT_EQ(noEnd.startAnchor, (DateAnchor{"u1", 3}));
  expectSameExpenseFields(noEnd, expense);
}

TEST(ExpenseTest, CopyWithReplacesTheListedFields) {
  const Expense expense(anchoredExpense());
  // Designated initializers must follow the order in which FlowPatch declares its fields, hence
  // frequency before annualAmount.
  const Expense copy = expense.copyWith({.value = 7,
                                         .frequency = Frequency::annual,
                                         .annualAmount = 84,
                                         .endDate = DateTime::utc(2050, 1, 1),
                                         .endAnchor = DateAnchor{"u3", 1},
                                         .inflationBaseDate = DateTime::utc(2031, 1, 1)});
  EXPECT_EQ(copy.value, 7);
  EXPECT_EQ(copy.inflationAdjustedValue, 90);  // kept
  EXPECT_EQ(copy.eventFrequency, Frequency::annual);
  EXPECT_EQ(copy.annualAmount, 84);
  EXPECT_EQ(copy.endDate, DateTime::utc(2050, 1, 1));
  EXPECT_EQ(copy.endAnchor, (DateAnchor{"u3", 1}));
  EXPECT_EQ(copy.startAnchor, (DateAnchor{"u1", 3}));
  EXPECT_EQ(copy.inflationBaseDate, DateTime::utc(2031, 1, 1));
  EXPECT_EQ(copy.startDate, DateTime::utc(2030, 1, 1));
  EXPECT_EQ(copy.ownerId, "u1");
  EXPECT_EQ(copy.notes, "yearly trips");

  // The patch field is an optional around a pointer. A filled optional holding null removes the
  // source, while an empty optional would keep it.
  const Expense noSource = expense.copyWith({.generatedFrom = EntityPtr{}});
  EXPECT_EQ(noSource.generatedFrom, nullptr);
}

TEST(IncomeTest, CopyWithKeepsTypeOwnerRatesAndTexts) {
  IncomeParams params = incomeParams();
  // The withholding rate, the source name and the net investment flag have no place in FlowPatch,
  // so a copy can get them only from the original.
  params.withholdingRate = 0.2;
  params.sourceName = "Acme";
  params.flow.ownerId = "u1";
  params.flow.annualGrowthRate = 0.03;
  params.isNetInvestmentIncome = true;
  // Set so that clearStartAnchor has something to remove.
  params.flow.startAnchor = DateAnchor{"u1", 0};
  const Income income(params);
  const Income copy =
      income.copyWith({.id = "e2", .name = "Pay 2", .inflationAdjustedValue = 5, .clearStartAnchor = true});
  EXPECT_EQ(copy.id, "e2");
  EXPECT_EQ(copy.name, "Pay 2");
  EXPECT_EQ(copy.value, 1200);
  EXPECT_EQ(copy.inflationAdjustedValue, 5);
  EXPECT_EQ(copy.startAnchor, std::nullopt);
  EXPECT_EQ(copy.type, IncomeType::salary);
  EXPECT_EQ(copy.withholdingRate, 0.2);
  EXPECT_EQ(copy.sourceName, "Acme");
  EXPECT_EQ(copy.ownerId, "u1");
  EXPECT_EQ(copy.annualGrowthRate, 0.03);
  EXPECT_EQ(copy.isNetInvestmentIncome, true);
}

TEST(FlowMetaTest, DescriptionsNameTheType) {
  IncomeParams rental = incomeParams();
  rental.type = IncomeType::rentalIncome;
  ExpenseParams health{.flow = {.id = "x", .name = "Doctor"}, .type = ExpenseType::healthCare};
  // The income type shows only in the description, spelled as its enum name; the type in the meta
  // is plain income for both.
  EXPECT_EQ(Income(incomeParams()).meta(), (EntityMeta{EntityType::income, "Income: salary"}));
  EXPECT_EQ(Income(rental).meta(), (EntityMeta{EntityType::income, "Income: rentalIncome"}));
  EXPECT_EQ(Expense(health).meta(), (EntityMeta{EntityType::expense, "Expense: healthCare"}));
  EXPECT_EQ(Expense(health).entityType(), EntityType::expense);
}

TEST(IncomeMetaRegistryTest, RowsGiveTheTaxTreatment) {
  struct Case {
    IncomeType type;
    const char* description;
    // The rows fill these by position, so reordering them would silently shift the expected
    // values.
    bool taxable, socialSecurityEarned, medicareEarned, earned, netInvestment;
  };
  // The flags do not follow from one another: an RSU grant is earned income but in neither the
  // Social Security nor the Medicare column, and rental income is net investment income without
  // being earned.
  const Case cases[] = {
      {IncomeType::salary, "Regular employment salary with benefits", true, true, true, true, false},
      {IncomeType::socialSecurity, "Social Security retirement benefits", true, false, false, false, false},
      {IncomeType::rsuGrant, "Restricted Stock Unit grants from employer", true, false, false, true, false},
      {IncomeType::inheritance, "Inheritance or windfall income", false, false, false, false, false},
      {IncomeType::rentalIncome, "Rental income from real estate", true, false, false, false, true},
      {IncomeType::businessIncome, "Business income from self-employment", true, true, true, true, false},
      {IncomeType::childSupport, "Child support payments", false, false, false, false, false},
      {IncomeType::customIncome, "Custom or other income types", true, false, false, false, false},
  };
  for (const auto& c : cases) {
    const IncomeMeta& meta = IncomeMetaRegistry::getMeta(c.type);
    SCOPED_TRACE(textForm(c.type));
    EXPECT_EQ(meta.type, c.type);
    EXPECT_EQ(meta.description, c.description);
    EXPECT_EQ(meta.isTaxable, c.taxable);
    EXPECT_EQ(meta.isSocialSecurityEarnedIncome, c.socialSecurityEarned);
    EXPECT_EQ(meta.isMedicareEarnedIncome, c.medicareEarned);
    EXPECT_EQ(meta.isEarnedIncome, c.earned);
    EXPECT_EQ(meta.isNetInvestmentIncome, c.netInvestment);
  }
  // Walks the named income types by casting the index and expects each row to carry the type it
  // was asked for, which catches a row in the wrong place.
  for (size_t i = 0; i < incomeTypeNames.names.size(); ++i) {
    const auto type = static_cast<IncomeType>(i);
    EXPECT_EQ(IncomeMetaRegistry::getMeta(type).type, type) << textForm(type);
  }
}

// The adjacent_find call looks for a neighbouring pair that fails to rise. Finding none means the
// list rises strictly, which rules out both a wrong order and a repeated type.
TEST(IncomeTypeTest, UserSelectableTypesLeaveOutSocialSecurity) {
  EXPECT_EQ(userSelectableIncomeTypes.size(), 13u);
  EXPECT_EQ(std::count(userSelectableIncomeTypes.begin(), userSelectableIncomeTypes.end(), IncomeType::socialSecurity),
            0);
  // Declaration order, each type once.
  EXPECT_EQ(
      std::adjacent_find(userSelectableIncomeTypes.begin(), userSelectableIncomeTypes.end(), std::greater_equal<>()),
      userSelectableIncomeTypes.end());
  EXPECT_EQ(userSelectableIncomeTypes.front(), IncomeType::salary);
  EXPECT_EQ(userSelectableIncomeTypes.back(), IncomeType::customIncome);
}

}  // namespace
}  // namespace kestrova::engine
