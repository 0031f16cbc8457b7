/*
 * Pins down how a FinancialPlanRunner sets itself up from a plan and a starting state, and what it
 * remembers between calls. Most tests build their runner through runnerWith on a cash-only state
 * dated mid-2026, then query it directly, without running a whole projection. The tax tests depend
 * on call order: figures are recorded for one year, then read back through the context or
 * carryforward of a later year.
 */
#include "engine/runner/financial_plan_runner.h"

#include <gtest/gtest.h>

#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/runner_test_support.h"
#include "engine/state/basic_entity.h"
#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

using testing::checkingOnly;
using testing::planOf;
using testing::stateOf;

// A date well inside the year, so that a plan start moved to January 1 can be told apart from the
// state's own date.
const DateTime midJuly = DateTime::utc(2026, 7, 15);

// The household comes before the rule packs here, while the constructor takes them the other way
// round. The state is fixed, so a test that needs other accounts has to call the constructor
// itself.
FinancialPlanRunner runnerWith(const FinancialPlan& plan, PlanExecutionPrecision precision = {},
                               std::optional<UserAccountContext> household = std::nullopt,
                               const std::optional<std::string>& rulePacks = std::nullopt,
                               FinancialPlanRunnerOptions options = {}) {
  return FinancialPlanRunner(plan, stateOf(checkingOnly, midJuly), precision, rulePacks, std::move(household), options);
}

// The plan asks for 2020 to 2040 but the state is dated 2026-07-15: the start moves to 2026-01-01,
// and the end stays at the last day of 2040.
TEST(FinancialPlanRunnerTest, RuntimePlanStartsOnJanuaryFirstOfTheStatesYear) {
  const auto runner = runnerWith(planOf(2020, 2040));
  EXPECT_EQ(runner.plan().startDate, DateTime::utc(2026, 1, 1));
  EXPECT_EQ(runner.plan().endDate, DateTime::utc(2040, 12, 31));
}

// An interval coarsens frequencies finer than itself and leaves the others alone. With three-month
// steps weekly and monthly become quarterly while semiAnnual stays; with twelve-month steps all
// the recurring ones here become annual. oneTime is never moved into a bucket.
TEST(FinancialPlanRunnerTest, ScheduledFrequencyFollowsTheIntervalBucket) {
  const auto real = runnerWith(planOf(2026, 2030));
  const auto quarterly = runnerWith(planOf(2026, 2030), PlanExecutionPrecision::interval(3));
  const auto yearly = runnerWith(planOf(2026, 2030), PlanExecutionPrecision::interval(12));
  struct Case {
    Frequency frequency, quarterlyBucket, yearlyBucket;
  };
  for (const Case& c : {Case{Frequency::weekly, Frequency::quarterly, Frequency::annual},
                        Case{Frequency::monthly, Frequency::quarterly, Frequency::annual},
                        Case{Frequency::quarterly, Frequency::quarterly, Frequency::annual},
                        Case{Frequency::semiAnnual, Frequency::semiAnnual, Frequency::annual},
                        Case{Frequency::annual, Frequency::annual, Frequency::annual},
                        Case{Frequency::oneTime, Frequency::oneTime, Frequency::oneTime}}) {
    // Without an interval each frequency comes back as it went in.
    EXPECT_EQ(real.scheduledFrequencyFor(c.frequency), c.frequency);
    EXPECT_EQ(quarterly.scheduledFrequencyFor(c.frequency), c.quarterlyBucket) << jsonName(c.frequency);
    EXPECT_EQ(yearly.scheduledFrequencyFor(c.frequency), c.yearlyBucket) << jsonName(c.frequency);
  }
}

// The policy is checked while the runner is constructed, so no run is needed to see the error.
// Messages are compared in full, including which rule and which id they name.
TEST(FinancialPlanRunnerTest, WithdrawalPolicyMustNameKnownAccounts) {
  const char* brokerage = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}],
    "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 1000.0,
                            "allocation": {"stock": 1.0}}]})";
  struct Case {
    const char* policy;
    const char* message;
  };
  for (const Case& c : {
           // Cash floors are keyed by account id, here "checking". Withdraw strategies also take
           // holding ids: in the last case brokerage_stock_0 passes and only "x" is reported. A
           // bad id under customExpense is reported as belonging to the default rule.
           Case{R"({"minimumCashByAccountId": {"checking_cash": 10.0}})", "Unknown cash floor account id: checking_cash"},
           Case{R"({"minimumCashByAccountId": {"checking": -5.0}})",
                "minimumCashByAccountId contains negative floor for account checking: -5.0"},
           Case{R"({"minimumTotalCash": -1.0})", "minimumTotalCash cannot be negative: -1.0"},
           Case{R"({"perExpenseRules": {"customExpense": {"withdrawStrategy": {"type": "byAccountOrder", "orderedIds": ["gone"]}}}})",
                "Unknown id \"gone\" in withdraw strategy for default rule"},
           Case{R"({"perExpenseRules": {"travel": {"withdrawStrategy": {"type": "byAccountOrder", "orderedIds": ["brokerage_stock_0", "x"]}}}})",
                "Unknown id \"x\" in withdraw strategy for expenseType travel"},
       }) {
    const FinancialPlan plan = planOf(2026, 2030, {{"expensePolicy", Json::parse(c.policy)}});
    try {
      FinancialPlanRunner(plan, stateOf(brokerage, midJuly), {}, std::nullopt, std::nullopt);
      // Records the failure without leaving the loop, so the remaining policies are still tried.
      ADD_FAILURE() << "accepted " << c.policy;
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Covers the outcomes of a single step: nothing for an empty interval or an entity that starts
// after it, the same object for an income, and a grown balance plus its interest for cash.
TEST(FinancialPlanRunnerTest, RunByOneEventAdvancesOnlyWhatLiesBetween) {
  auto runner = runnerWith(planOf(2026, 2030, {{"assumptions", testing::constantAssumptions(0.03, 0.06, 0.03)}}));
  const auto cash = std::make_shared<BasicEntity>(BasicEntity::cash("c", "Cash", 1000.0));
  const DateTime june = DateTime::utc(2026, 6, 30);
  EXPECT_TRUE(runner.runByOneEvent(cash, june, june).empty());

  // The start date lies after the interval's end of 2026-06-30, so there is nothing to advance.
  // copyWith leaves the original cash entity as it was for the last step below.
  auto later = std::make_shared<BasicEntity>(cash->copyWith({.startDate = DateTime::utc(2027, 1, 1)}));
  EXPECT_TRUE(runner.runByOneEvent(later, DateTime::utc(2026, 1, 1), june).empty());

  const auto income =
      std::make_shared<Income>(IncomeParams{.flow = {.id = "i", .name = "Income", .annualAmount = 100.0}});
  const auto unchanged = runner.runByOneEvent(income, DateTime::utc(2026, 1, 1), june);
  ASSERT_EQ(unchanged.size(), 1u);
  // Compares pointers, not contents: the income must be handed back as the very same object.
  EXPECT_EQ(unchanged[0], income);

  const auto advanced = runner.runByOneEvent(cash, DateTime::utc(2026, 1, 1), june);
  // Order matters to the checks below: the advanced holding comes first and the interest it earned
  // second, under the holding's id with "_interest" appended.
  ASSERT_EQ(advanced.size(), 2u);
  EXPECT_GT(advanced[0]->value, 1000.0);
  EXPECT_EQ(advanced[1]->id, "c_interest");
}

// Both generators answer for the cash interest rate, 0.01 first and 0.02 second. The later one
// must win, and turning the cache on must not change that.
TEST(FinancialPlanRunnerTest, AssumptionByTypeTakesTheLaterGeneratorWithOrWithoutTheCache) {
  const FinancialPlan plan = FinancialPlan::empty("p", "P", DateTime::utc(2026, 1, 1), DateTime::utc(2030, 12, 31))
                                 .copyWith({.assumptionGenerators = std::vector<AssumptionGeneratorPtr>{
                                                std::make_shared<ConstantCashInterestRateGenerator>(0.01),
                                                std::make_shared<ConstantCashInterestRateGenerator>(0.02)}});
  const DateTime june = DateTime::utc(2026, 6, 30);
  for (const bool cache : {false, true}) {
    auto runner = runnerWith(plan, {}, std::nullopt, std::nullopt, {.enableAssumptionCache = cache});
    EXPECT_DOUBLE_EQ(runner.generateAssumptionByType(AssumptionKind::cashInterestRate, june, TimeSpan::year())->annualRate,
                     0.02);
  }
  // A cached list answers for its date and span, also when it lacks the kind.
  auto cached = runnerWith(plan, {}, std::nullopt, std::nullopt, {.enableAssumptionCache = true});
  // Fills the cache for this date and a one-month span, and the query below uses the same pair.
  // The plan has only cash rate generators, so the list holds no inflation.
  cached.generateAssumptions(june, TimeSpan::month());
  EXPECT_FALSE(cached.generateAssumptionByType(AssumptionKind::inflation, june, TimeSpan::month()));
}

UserAccountContext couple() {
  return UserAccountContext::fromJson(Json::parse(R"({"users": [{"id": "alex", "birthYear": 1940},
                                                                {"id": "sam", "birthYear": 1945}],
                                                      "primaryUserId": "alex"})"));
}

// Walks one runner through several tax years in sequence. Later expectations rely on what was
// recorded earlier, so the record calls cannot be reordered freely.
TEST(FinancialPlanRunnerTest, YearlyTaxContextCarriesTheRunsMemory) {
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2026, "jurisdictions": [], "local_jurisdictions": []})");
  // Alex lives through 2031 (longevity 91), so from 2032 the household files alone.
  Json sections = Json::parse(R"({
    "irmaaMagiHistory": [{"year": 2024, "magi": 210000.0, "filingStatus": "married_filing_jointly"}],
    "milestones": {"users": [{"userId": "alex", "longevityAge": 91}]}})");
  auto runner = runnerWith(planOf(2026, 2040, sections), {}, couple(), packs.path());
  const TaxContext base = TaxContext::fromUserAccountContext(couple());
  // The later switch to single proves something only if the household starts out filing jointly,
  // hence the fatal check.
  ASSERT_EQ(base.filingStatus, TaxFilingStatus::marriedFilingJointly);

  // The lookback reaches two years back: 2026 finds the 2024 entry of the plan's history. For 2027
  // it would need 2025, which nobody supplied, so it is absent.
  const TaxContext year2026 = runner.buildYearSpecificTaxContext(base, 2026);
  ASSERT_TRUE(year2026.irmaaLookback);
  EXPECT_EQ(year2026.irmaaLookback->year, 2024);
  EXPECT_DOUBLE_EQ(year2026.irmaaLookback->magi, 210000.0);
  EXPECT_EQ(year2026.taxYear, 2026);
  EXPECT_EQ(year2026.taxInflationBaseYear, 2026);
  EXPECT_FALSE(runner.buildYearSpecificTaxContext(base, 2027).irmaaLookback);

  runner.recordFederalMagi(2026, 150000.0, TaxFilingStatus::marriedFilingJointly);
  // A negative loss is stored as zero, so 2027 sees 0 short-term and 1200 long-term.
  runner.recordCapitalLossCarryforward(2026, -50.0, 1200.0);
  runner.recordTaxInflationIndex(2026, 1.0);
  runner.recordTaxInflationIndex(2027, 1.25);
  runner.recordTaxInflationIndex(2027, 1.5);  // the first index of a year counts
  const TaxContext year2027 = runner.buildYearSpecificTaxContext(base, 2027);
  ASSERT_TRUE(year2027.capitalLossCarryforward);
  EXPECT_DOUBLE_EQ(year2027.capitalLossCarryforward->longTerm, 1200.0);
  EXPECT_DOUBLE_EQ(year2027.capitalLossCarryforward->shortTerm, 0.0);
  EXPECT_EQ(year2027.taxInflationFactor, 1.25);
  // The income recorded for 2026 now serves as the lookback for 2028, just as the plan's history
  // did for 2026.
  EXPECT_EQ(runner.buildYearSpecificTaxContext(base, 2028).irmaaLookback->magi, 150000.0);

  // A recorded zero is still a record: 2028 gets a carryforward that is present and empty, not a
  // missing one.
  runner.recordCapitalLossCarryforward(2027, 0.0, 0.0);
  const auto zero = runner.buildYearSpecificTaxContext(base, 2028).capitalLossCarryforward;
  ASSERT_TRUE(zero);
  EXPECT_DOUBLE_EQ(zero->longTerm + zero->shortTerm, 0.0);

  // Born in 1940 with longevity 91, Alex's last year is 1940 + 91 = 2031, which still files
  // jointly; the change comes in 2032.
  EXPECT_EQ(runner.buildYearSpecificTaxContext(base, 2031).filingStatus, TaxFilingStatus::marriedFilingJointly);
  EXPECT_EQ(runner.buildYearSpecificTaxContext(base, 2032).filingStatus, TaxFilingStatus::single);
  // Only a joint status gives way to single here; a head of household keeps that status in the
  // same year.
  EXPECT_EQ(runner.buildYearSpecificTaxContext(base.copyWith({.filingStatus = TaxFilingStatus::headOfHousehold}), 2032)
                .filingStatus,
            TaxFilingStatus::headOfHousehold);
}

// The state carryforward is read for the year after the one it was recorded in, and its negative
// short-term part becomes zero as well.
TEST(FinancialPlanRunnerTest, StateCarryforwardNeedsARegion) {
  auto runner = runnerWith(planOf(2026, 2030));
  runner.recordStateCapitalLossCarryforward(2026, "CA", -10.0, 300.0);
  const auto carried = runner.stateCapitalLossCarryforwardFor(2027);
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->regionCode, "CA");
  EXPECT_DOUBLE_EQ(carried->shortTerm, 0.0);
  // Recording 2026 again without a region drops the earlier CA entry, so 2027 finds nothing.
  runner.recordStateCapitalLossCarryforward(2026, std::nullopt, 0.0, 0.0);
  EXPECT_FALSE(runner.stateCapitalLossCarryforwardFor(2027));
}

}  // namespace
}  // namespace kestrova::engine
