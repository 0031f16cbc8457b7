/*
 * Checks that plans survive a round trip through JSON, that damaged documents are repaired with
 * the expected warnings, and that the writer, copies and derived values keep their rules. Tests
 * feed a document to the decoder and compare the written form of the plan and the full list of
 * warnings, so an extra, missing or reordered warning fails too. A rich plan read from the test
 * data folder serves as the undamaged document, which some tests then spoil in one place at a
 * time. Small plans built in code serve the writer's tests.
 */
#include "engine/plan/financial_plan.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_document_test_support.h"
#include "engine/base/shared_random_source.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"
#include "source_paths.h"

namespace kestrova::engine {
namespace {

using Warnings = std::vector<PlanDecodeWarning>;

// Reads the fixture afresh at each call, so a test may change its copy. If the file can't be read
// the text stays empty and the parse throws.
Json richPlanDocument() {
  std::ifstream file(std::string(KESTROVA_ENGINE_TESTDATA) + "/rich_plan.json");
  std::stringstream text;
  text << file.rdbuf();
  return Json::parse(text.str());
}

// Parses with the plain parser, so the text must be valid JSON; the damage under test lies in the
// values.
FinancialPlanDecodeResult decodeText(const char* text, const PlanDecodeRecovery& recovery = {}) {
  return FinancialPlan::decode(Json::parse(text), recovery);
}

// Reading and writing must settle at once: the first write equals the fixture, and a second round
// changes nothing and warns of nothing.
TEST(FinancialPlanTest, CanonicalJsonIsAFixedPointOfTheDecoder) {
  const Json document = richPlanDocument();
  const auto first = FinancialPlan::decode(document);
  EXPECT_EQ(first.warnings, Warnings{});
  const Json written = first.plan.toJson();
  // Comparing dumps, not values, also holds the order of keys and the form of numbers in place.
  EXPECT_EQ(written.dump(), document.dump());  // the fixture is canonical
  const auto second = FinancialPlan::decode(written);
  EXPECT_EQ(second.warnings, Warnings{});
  EXPECT_EQ(second.plan.toJson().dump(), written.dump());
}

TEST(FinancialPlanTest, EmptyDocumentDecodesToTheRecoveredPlan) {
  const Json document = Json::object();
  const auto result = FinancialPlan::decode(document);
  const int64_t year = DateTime::now().toUtc().year();
  EXPECT_EQ(result.plan.id, "recovered-plan");
  EXPECT_EQ(result.plan.name, "Recovered Plan");
  EXPECT_EQ(result.plan.startDate, DateTime::utc(year, 1, 1));
  EXPECT_EQ(result.plan.endDate, DateTime::utc(year + 30, 12, 31));
  // With no assumptions at all the decoder still adds a bond interest yield. The size is asserted
  // because the next statement reads element 0.
  ASSERT_EQ(result.plan.assumptionGenerators.size(), 1u);
  const auto* legacy =
      dynamic_cast<const ConstantBondInterestYieldGenerator*>(result.plan.assumptionGenerators[0].get());
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(legacy->rate(), 0.035);
  EXPECT_EQ(result.plan.precision, PlanExecutionPrecision::real());
  EXPECT_TRUE(result.plan.incomes.empty() && result.plan.milestones.users.empty());
  EXPECT_FALSE(result.plan.projectionViewSettings.has_value());
  // The four fields a plan can't do without are warned about, in the order they are read. Absent
  // sections and the added bond interest yield are not.
  EXPECT_EQ(result.warnings, (Warnings{{"plan.id", "Used the recovered plan identifier."},
                                       {"plan.name", "Used the recovered plan name."},
                                       {"plan.startDate", "Used a recovery date."},
                                       {"plan.endDate", "Used a recovery date."}}));
  // A second decode must agree and the document must be unchanged, so decoding leaves nothing
  // behind in its input.
  EXPECT_EQ(FinancialPlan::decode(document).warnings, result.warnings);
  EXPECT_EQ(document, Json::object());
}

TEST(FinancialPlanTest, RecoveryValuesAndTheHorizon) {
  // The numeric id is unusable, so the caller's id is taken and trimmed. The name is only trimmed,
  // which is no repair and gives no warning.
  const auto ids = decodeText(R"({"id": 42, "name": "  n  "})", {.id = "  row-7 "});
  EXPECT_EQ(ids.plan.id, "row-7");
  EXPECT_EQ(ids.plan.name, "n");
  // Only the first warning is compared, because the missing dates add their own after it.
  EXPECT_EQ(ids.warnings.front(), (PlanDecodeWarning{"plan.id", "Used the recovered plan identifier."}));

  // An end equal to the start counts as unusable: from 2030-05-01 the horizon runs to the last day
  // of 2060.
  const auto same = decodeText(R"({"id": " p1 ", "name": "x", "startDate": "2030-05-01", "endDate": "2030-05-01"})");
  EXPECT_EQ(same.plan.id, "p1");
  EXPECT_EQ(same.plan.endDate, DateTime::utc(2060, 12, 31));
  EXPECT_EQ(same.warnings, (Warnings{{"plan.endDate", "Used a thirty-year recovery horizon."}}));

  // The recovery end is used first and then found to lie before the start, so both repairs are
  // recorded on the same path.
  const auto early =
      decodeText(R"({"id": "p", "name": "x", "startDate": "2025-01-01"})", {.endDate = DateTime::utc(2020, 1, 1)});
  EXPECT_EQ(early.plan.endDate, DateTime::utc(2055, 12, 31));
  EXPECT_EQ(early.warnings, (Warnings{{"plan.endDate", "Used a recovery date."},
                                      {"plan.endDate", "Used a thirty-year recovery horizon."}}));
}

// Returns the whole written assumptions section, values included, which shows the kind, order and
// parameters of the generators in one string.
std::string assumptionKeys(const FinancialPlan& plan) {
  return plan.toJson()["assumptions"].dump();
}

TEST(FinancialPlanTest, AssumptionRepairs) {
  // A sound id, name and period, 2026-01-01 to 2056-12-31 in milliseconds, so that the warnings
  // can come from the assumptions alone.
  constexpr const char* head = R"({"id": "p", "name": "x", "startDate": 1767225600000, "endDate": 2745446400000, )";
  struct Case {
    std::string assumptions;
    std::string written;
    Warnings warnings;
  };
  // The rows cover an unreadable value with a default (a rate written as "3%"), the reinvestment
  // flag, which is dropped quietly as true and with a warning as 1, and the bond interest yield
  // taken from a bond yield: -0.02 gives 0.0 and a random mean of 0.04 gives 0.04. In the last row
  // the key differs in case, so it is ignored without a warning.
  const Case cases[] = {
      {R"({"inflation": "3%"})",
       R"({"inflation":{"type":"constant","params":{"value":0.03}},"bondInterestYield":{"type":"constant","params":{"value":0.035}}})",
       {{"plan.assumptions.inflation", "Used the product-default assumption."}}},
      {R"({"dividendReinvest": true})", R"({"bondInterestYield":{"type":"constant","params":{"value":0.035}}})", {}},
      {R"({"dividendReinvest": 1})",
       R"({"bondInterestYield":{"type":"constant","params":{"value":0.035}}})",
       {{"plan.assumptions.dividendReinvest", "Ignored an unsupported assumption."}}},
      {R"({"salaryRaiseRate": []})",
       R"({"salaryRaiseRate":{"type":"constant","params":{"value":0.0}},"bondInterestYield":{"type":"constant","params":{"value":0.035}}})",
       {{"plan.assumptions.salaryRaiseRate", "Used the product-default assumption."}}},
      {R"({"bondYield": -0.02})",
       R"({"bondYield":{"type":"constant","params":{"value":-0.02}},"bondInterestYield":{"type":"constant","params":{"value":0.0}}})",
       {}},
      {R"({"bondYield": {"type": "random", "params": {"mean": 0.04, "stdDev": 0.1}}})",
       R"({"bondYield":{"type":"random","params":{"mean":0.04,"stdDev":0.1}},"bondInterestYield":{"type":"constant","params":{"value":0.04}}})",
       {}},
      {R"({"bondInterestYield": 0.02, "bondYield": 0.05})",
       R"({"bondInterestYield":{"type":"constant","params":{"value":0.02}},"bondYield":{"type":"constant","params":{"value":0.05}}})",
       {}},
      {R"({"Inflation": 0.03})", R"({"bondInterestYield":{"type":"constant","params":{"value":0.035}}})", {}},
  };
  for (const auto& c : cases) {
    const auto result =
        FinancialPlan::decode(Json::parse(head + std::string(R"("assumptions": )") + c.assumptions + "}"));
    EXPECT_EQ(assumptionKeys(result.plan), c.written) << c.assumptions;
    EXPECT_EQ(result.warnings, c.warnings) << c.assumptions;
  }
}

TEST(FinancialPlanTest, SectionsReadInOnePieceRecoverAsAWhole) {
  constexpr const char* head = R"({"id": "p", "name": "x", "startDate": 1767225600000, "endDate": 2745446400000, )";
  struct Case {
    const char* tail;
    Warnings warnings;
  };
  // The first two rows hold data that the section's reader refuses, which warns. The last two have
  // a section of the wrong shape, which counts as absent and does not.
  const Case cases[] = {
      {R"("cashManagementPolicy": "none"})", {{"plan.cashManagementPolicy", "Ignored invalid plan data."}}},
      {R"("execution": {"precision": {"mode": "interval", "intervalMonths": 5}}})",
       {{"plan.execution.precision", "Ignored invalid plan data."}}},
      {R"("execution": 7})", {}},
      {R"("projectionView": []})", {}},
  };
  for (const auto& c : cases) {
    const auto result = FinancialPlan::decode(Json::parse(std::string(head) + c.tail));
    EXPECT_EQ(result.warnings, c.warnings) << c.tail;
    // All rows end with the same defaults, whichever section was damaged.
    EXPECT_EQ(result.plan.precision, PlanExecutionPrecision::real());
    EXPECT_FALSE(result.plan.projectionViewSettings.has_value());
    EXPECT_EQ(result.plan.cashManagementPolicy->toJson(), CashManagementPolicy().toJson());
  }
}

// The policies are set but lists and generators are empty, so a test adds just what it is about.
FinancialPlan simplePlan() {
  return FinancialPlan::empty("p", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2056, 12, 31));
}

TEST(FinancialPlanTest, WriterChecksRothIdsAndOmitsEmptySections) {
  const auto strategy = [](const std::string& id) -> RothConversionStrategyPtr {
    return std::make_shared<const FillBracketRothConversion>(RothConversionParams{.strategyId = id, .name = id}, 0.22);
  };
  struct Case {
    std::vector<std::string> ids;
    const char* error;
  };
  // The first row differs by a trailing space, which makes two distinct ids; the last is blank
  // once trimmed.
  const Case cases[] = {
      {{"a", "a "}, nullptr},
      {{"a", "a"}, "Duplicate Roth conversion strategy id \"a\"."},
      {{"   "}, "Roth conversion strategy ids must not be empty."},
  };
  for (const auto& c : cases) {
    std::vector<RothConversionStrategyPtr> strategies;
    for (const auto& id : c.ids) strategies.push_back(strategy(id));
    const auto plan = simplePlan().copyWith({.rothConversionStrategies = strategies});
    if (c.error == nullptr) {
      // Both strategies must be written, so neither was taken for a repeat of the other.
      EXPECT_EQ(plan.toJson()["rothConversions"].size(), 2u);
    } else {
      try {
        plan.toJson();
        // Reached when the writer accepts ids it should refuse; the test would otherwise pass in
        // silence.
        ADD_FAILURE() << c.error;
      } catch (const StateError& error) {
        EXPECT_STREQ(error.what(), c.error);
      }
    }
  }
  // Optional sections are left out when empty, whereas a list such as incomes is still written, as
  // [].
  const Json json = simplePlan().toJson();
  for (const char* key : {"socialSecurity", "milestones", "irmaaMagiHistory", "projectionView", "rmdWithdrawalRule"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  EXPECT_EQ(json["incomes"], Json::array());
}

TEST(FinancialPlanTest, AssumptionKeysKeepTheirFirstPlaceAndDatesFloor) {
  auto plan = simplePlan();
  // Half a millisecond before the epoch tells rounding down, which gives -1, from cutting off,
  // which would give 0.
  plan.startDate = DateTime::fromMicrosecondsSinceEpoch(-500, true);
  // Inflation appears twice around growth: the later 0.04 must win but stay in first place. The
  // reinvestment flag has no key and must leave no trace.
  plan.assumptionGenerators = {std::make_shared<ConstantInflationGenerator>(0.02, plan.startDate),
                               std::make_shared<ConstantCapitalGrowthRateGenerator>(0.06),
                               std::make_shared<ConstantInflationGenerator>(0.04, plan.startDate),
                               std::make_shared<ConstantDividendReinvestFlagGenerator>(true)};
  const Json json = plan.toJson();
  EXPECT_EQ(json["startDate"], -1);
  EXPECT_EQ(json["assumptions"].dump(), R"({"inflation":{"type":"constant","params":{"value":0.04}},)"
                                        R"("capitalGrowthRate":{"type":"constant","params":{"value":0.06}}})");
}

TEST(FinancialPlanTest, WritingJsonDoesNotMoveTheRandomStream) {
  auto plan = simplePlan();
  const auto random = std::make_shared<SharedRandomSource>();
  plan.assumptionGenerators = {std::make_shared<RandomCapitalGrowthRateGenerator>(random, 0.07, 0.15)};
  auto& global = *random;
  global.setSeed(7);
  // The first number drawn after seeding with 7. After the same seed and a write, the next draw
  // must be this number again; a draw made while writing would have used it up.
  const double expected = global.random().nextDouble();
  global.setSeed(7);
  plan.toJson();
  EXPECT_EQ(global.random().nextDouble(), expected);
  global.reset();
}

TEST(FinancialPlanTest, CopyEqualityAndEffectiveIncomes) {
  // The settings are patched in so that the rename below can show that an omitted field is kept.
  const auto plan = simplePlan().copyWith({.projectionViewSettings = ProjectionViewSettings{}});
  const auto renamed = plan.copyWith({.name = "Other"});
  EXPECT_EQ(renamed, plan);  // equality is by id
  EXPECT_TRUE(renamed.projectionViewSettings.has_value());
  // Compares pointers: the copy holds the very same policy object, which a patch has no field to
  // replace.
  EXPECT_EQ(renamed.incomePolicy, plan.incomePolicy);
  EXPECT_EQ(plan.toString(), "FinancialPlan(id: p, name: Plan, period: 2026-2056)");

  const auto income =
      std::make_shared<const Income>(IncomeParams{.flow = {.id = "i", .name = "Job", .annualAmount = 10}});
  const auto withBenefit = plan.copyWith({.incomes = std::vector<IncomePtr>{income},
                                          .socialSecurityBenefits = SocialSecurityBenefits{{SocialSecurityBenefit{
                                              .userId = "u", .startYear = 2040, .annualAmount = 20000}}}});
  // The plan's own income must come first, as the same shared object, followed by the one made
  // from the benefit.
  const auto effective = withBenefit.effectiveIncomes();
  ASSERT_EQ(effective.size(), 2u);
  EXPECT_EQ(effective[0], income);
  EXPECT_EQ(effective[1]->type, IncomeType::socialSecurity);
  // No snapshot was given to this plan, so the start snapshot is an empty one with the plan's
  // start date.
  EXPECT_EQ(plan.startSnapshot().date, plan.startDate);
}

// Every number of the rich plan, in turn.
std::vector<Json::json_pointer> numberPointers(const Json& value, const Json::json_pointer& at) {
  // Walks the tree depth first and collects the path of each number, such as
  // /incomes/0/annualAmount.
  std::vector<Json::json_pointer> pointers;
  if (value.is_number()) pointers.push_back(at);
  if (!value.is_structured()) return pointers;
  // Counted alongside the iterator because array elements have no key; for objects it goes unused.
  std::size_t index = 0;
  for (auto child = value.begin(); child != value.end(); ++child, ++index) {
    const Json::json_pointer childAt = value.is_object() ? at / child.key() : at / index;
    for (auto& pointer : numberPointers(*child, childAt)) pointers.push_back(std::move(pointer));
  }
  return pointers;
}

// Text cannot hold NaN or an infinity, but a plan built in code can. Wherever the rich plan holds
// a number, an infinite or NaN one is repaired or dropped exactly as a text there is: the same
// warnings, the same plan.
TEST(FinancialPlanTest, NonFiniteNumbersAreRepairedLikeNonNumbers) {
  const Json rich = richPlanDocument();
  // The written plan together with its warnings, so that two documents compare equal only if both
  // agree.
  const auto decoded = [](const Json& document) {
    const auto result = FinancialPlan::decode(document);
    return std::make_pair(result.plan.toJson().dump(), result.warnings);
  };
  const std::vector<Json::json_pointer> pointers = numberPointers(rich, Json::json_pointer());
  // Guards against a fixture that shrank or failed to yield numbers, with which the loop below
  // would check little or nothing.
  ASSERT_GT(pointers.size(), 50U);
  for (const auto& pointer : pointers) {
    Json withText = rich;
    withText[pointer] = "x";
    const auto expected = decoded(withText);
    // Without this, a number that the decoder ignores would pass the comparison below whatever
    // happened to it.
    ASSERT_NE(expected, decoded(rich)) << pointer;  // the text is repaired somehow
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
      Json withBad = rich;
      withBad[pointer] = bad;
      EXPECT_EQ(decoded(withBad), expected) << pointer << " = " << bad;
    }
  }
  // The loop shows just that two kinds of damage end alike; this case pins down what the repair is
  // for one field.
  Json infiniteAmount = rich;
  infiniteAmount["incomes"][0]["annualAmount"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FinancialPlan::decode(infiniteAmount).warnings,
            (Warnings{{"plan.incomes[0].annualAmount", "Used the default numeric value."}}));
}

// The legacy bond interest yield takes a bond yield written as a bare number, when it is one.
TEST(FinancialPlanTest, NonFiniteLegacyBondYieldFallsBack) {
  Json document = Json::parse(R"({"id": "p", "name": "x", "startDate": 1767225600000, "endDate": 2745446400000})");
  // Set in code because the JSON text has no form for infinity.
  document["assumptions"] = {{"bondYield", std::numeric_limits<double>::infinity()}};
  const auto result = FinancialPlan::decode(document);
  // The two repairs are independent: the bond yield gets its default of 0.05, while the interest
  // yield falls back to 0.035 and is not taken from that 0.05.
  EXPECT_EQ(assumptionKeys(result.plan), R"({"bondYield":{"type":"constant","params":{"value":0.05}},)"
                                         R"("bondInterestYield":{"type":"constant","params":{"value":0.035}}})");
  EXPECT_EQ(result.warnings, (Warnings{{"plan.assumptions.bondYield", "Used the product-default assumption."}}));
}

// On the stack of a small worker: a plan at the nesting limit decodes, with a deep value both
// where nothing reads it and where a list entry should be; the same plan built in code far
// deeper decodes the same way, and as text it is refused before the decoder sees it.
TEST(FinancialPlanTest, DeepDocumentsOnAWorkerSizedStack) {
  // The small stack is the point: recursion that goes too deep would crash here, though it might
  // pass on a larger stack.
  testing::runOnWorkerStack([] {
    Json atLimit = richPlanDocument();
    // The document, the list and the entry take three levels, the note the other 509.
    atLimit["incomes"][0]["note"] = parseJsonDocument(testing::nestedArraysText(509));
    // The document and the list take two levels, the entry the other 510.
    atLimit["expenses"][1] = parseJsonDocument(testing::nestedArraysText(510));
    // Written out and parsed again, so the limit of 512 levels is shown to hold for text as well:
    // 3 + 509 for the note and 2 + 510 for the entry.
    const auto read = FinancialPlan::decode(parseJsonDocument(atLimit.dump()));
    // The deep note gives no warning because nothing reads it, while the deep entry is dropped
    // from the expenses and leaves one of the two.
    EXPECT_EQ(read.warnings, (Warnings{{"plan.expenses[1]", "Ignored an invalid list entry."}}));
    EXPECT_EQ(read.plan.incomes.size(), 2U);
    EXPECT_EQ(read.plan.expenses.size(), 1U);

    // The same two places, now 100,000 levels deep and built without the parser, so the decoder
    // itself has to cut them.
    Json deep = richPlanDocument();
    deep["incomes"][0]["note"] = testing::nestedArrays(100'000);
    deep["expenses"][1] = testing::nestedArrays(100'000);
    const auto cut = FinancialPlan::decode(deep);
    // Cutting must not show: warnings and plan are the same as for the document that kept within
    // the limit.
    EXPECT_EQ(cut.warnings, read.warnings);
    EXPECT_EQ(cut.plan.toJson(), read.plan.toJson());

    // About 20 KB of text, which used to overflow this stack inside the decoder.
    const std::string tooDeep = R"({"id": "p", "incomes": )" + testing::nestedArraysText(10'000) + "}";
    // The parser refuses the text with an error and does not run out of stack on the way.
    EXPECT_THROW(parseJsonDocument(tooDeep), FormatError);
  });
}

}  // namespace
}  // namespace kestrova::engine
