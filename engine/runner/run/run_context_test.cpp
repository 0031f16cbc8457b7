#include "engine/runner/run/run_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/plan/financial_assumption_generator.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/basic_entity.h"
#include "engine/tax/temp_rule_pack_folder.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

using testing::checkingOnly;
using testing::planOf;
using testing::stateOf;

const DateTime midJuly = DateTime::utc(2026, 7, 15);

FinancialPlanRunner runnerWith(const FinancialPlan& plan, std::optional<UserAccountContext> household = std::nullopt,
                               const std::optional<std::string>& rulePacks = std::nullopt) {
  return FinancialPlanRunner(plan, stateOf(checkingOnly, midJuly), {}, rulePacks, std::move(household));
}

TEST(RunContextTest, RunByOneEventAdvancesOnlyWhatLiesBetween) {
  const FinancialPlanRunner setup =
      runnerWith(planOf(2026, 2030, {{"assumptions", testing::constantAssumptions(0.03, 0.06, 0.03)}}));
  RunContext run(setup, setup.plan().assumptionGenerators);
  const auto cash = std::make_shared<BasicEntity>(BasicEntity::cash("c", "Cash", 1000.0));
  const DateTime june = DateTime::utc(2026, 6, 30);
  EXPECT_TRUE(run.runByOneEvent(cash, june, june, true).empty());

  auto later = std::make_shared<BasicEntity>(cash->copyWith({.startDate = DateTime::utc(2027, 1, 1)}));
  EXPECT_TRUE(run.runByOneEvent(later, DateTime::utc(2026, 1, 1), june, true).empty());

  const auto income =
      std::make_shared<Income>(IncomeParams{.flow = {.id = "i", .name = "Income", .annualAmount = 100.0}});
  const auto unchanged = run.runByOneEvent(income, DateTime::utc(2026, 1, 1), june, true);
  ASSERT_EQ(unchanged.size(), 1u);
  EXPECT_EQ(unchanged[0], income);

  const auto advanced = run.runByOneEvent(cash, DateTime::utc(2026, 1, 1), june, true);
  ASSERT_EQ(advanced.size(), 2u);
  EXPECT_GT(advanced[0]->value, 1000.0);
  EXPECT_EQ(advanced[1]->id, "c_interest");
}

TEST(RunContextTest, AccruesByOneEventExactlyWhenTheCalculatorWouldRun) {
  // The plan starts on 2026-01-01; a cash holding at 3 % has a calculator, an income none.
  const FinancialPlanRunner setup =
      runnerWith(planOf(2026, 2030, {{"assumptions", testing::constantAssumptions(0.03, 0.06, 0.03)}}));
  RunContext run(setup, setup.plan().assumptionGenerators);
  const auto cash = std::make_shared<BasicEntity>(BasicEntity::cash("c", "Cash", 1000.0));
  const auto later = std::make_shared<BasicEntity>(cash->copyWith({.startDate = DateTime::utc(2027, 1, 1)}));
  const auto income =
      std::make_shared<Income>(IncomeParams{.flow = {.id = "i", .name = "Income", .annualAmount = 100.0}});
  struct Case {
    const char* name;
    EntityPtr entity;
    DateTime from;
    DateTime to;
    bool accrues;
  };
  const std::vector<Case> cases = {
      {"half a year of cash", cash, DateTime::utc(2026, 1, 1), DateTime::utc(2026, 6, 30), true},
      {"the same instant", cash, DateTime::utc(2026, 6, 30), DateTime::utc(2026, 6, 30), false},
      // Past midnight the first accrual day is the next one, so the rest of the day holds none.
      {"later the same day", cash, DateTime::utc(2026, 6, 30, 12), DateTime::utc(2026, 6, 30, 18), false},
      {"into the next day", cash, DateTime::utc(2026, 6, 29, 12), DateTime::utc(2026, 6, 30, 18), true},
      {"up to the plan's start", cash, DateTime::utc(2025, 1, 1), DateTime::utc(2026, 1, 1), false},
      {"from before the plan's start", cash, DateTime::utc(2025, 1, 1), DateTime::utc(2026, 6, 30), true},
      {"before the holding's start", later, DateTime::utc(2026, 1, 1), DateTime::utc(2026, 6, 30), false},
      {"no calculator", income, DateTime::utc(2026, 1, 1), DateTime::utc(2026, 6, 30), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.accruesByOneEvent(*c.entity, c.from, c.to), c.accrues);
    // Without an accrual the run hands back nothing new: no derived entity, no advanced copy.
    const std::vector<EntityPtr> results = run.runByOneEvent(c.entity, c.from, c.to, true);
    EXPECT_EQ(results.size() > 1 || (results.size() == 1 && results[0] != c.entity), c.accrues);
  }
}

UserAccountContext couple() {
  return UserAccountContext::fromJson(Json::parse(R"({"users": [{"id": "alex", "birthYear": 1940},
                                                                {"id": "sam", "birthYear": 1945}],
                                                      "primaryUserId": "alex"})"));
}

TEST(RunContextTest, YearlyTaxContextCarriesTheRunsMemory) {
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2026, "jurisdictions": [], "local_jurisdictions": []})");
  // Alex lives through 2031 (longevity 91), so from 2032 the household files alone.
  Json sections = Json::parse(R"({
    "irmaaMagiHistory": [{"year": 2024, "magi": 210000.0, "filingStatus": "married_filing_jointly"}],
    "milestones": {"users": [{"userId": "alex", "longevityAge": 91}]}})");
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040, sections), couple(), packs.path());
  RunContext run(setup, setup.plan().assumptionGenerators);
  SettledTaxYears& settled = run.settledTaxYears();
  const TaxContext base = TaxContext::fromUserAccountContext(couple());
  ASSERT_EQ(base.filingStatus, TaxFilingStatus::marriedFilingJointly);

  const TaxContext year2026 = run.buildYearSpecificTaxContext(base, 2026);
  ASSERT_TRUE(year2026.irmaaLookback);
  EXPECT_EQ(year2026.irmaaLookback->year, 2024);
  EXPECT_DOUBLE_EQ(year2026.irmaaLookback->magi, 210000.0);
  EXPECT_EQ(year2026.taxYear, 2026);
  EXPECT_EQ(year2026.taxInflationBaseYear, 2026);
  EXPECT_FALSE(run.buildYearSpecificTaxContext(base, 2027).irmaaLookback);

  settled.recordFederalMagi(2026, 150000.0, TaxFilingStatus::marriedFilingJointly);
  settled.recordCapitalLossCarryforward(2026, {.longTerm = 1200.0, .shortTerm = -50.0});
  settled.recordTaxInflationIndex(2026, 1.0);
  settled.recordTaxInflationIndex(2027, 1.25);
  settled.recordTaxInflationIndex(2027, 1.5);  // the first index of a year counts
  const TaxContext year2027 = run.buildYearSpecificTaxContext(base, 2027);
  ASSERT_TRUE(year2027.capitalLossCarryforward);
  EXPECT_DOUBLE_EQ(year2027.capitalLossCarryforward->longTerm, 1200.0);
  EXPECT_DOUBLE_EQ(year2027.capitalLossCarryforward->shortTerm, 0.0);
  EXPECT_EQ(year2027.taxInflationFactor, 1.25);
  EXPECT_EQ(run.buildYearSpecificTaxContext(base, 2028).irmaaLookback->magi, 150000.0);

  settled.recordCapitalLossCarryforward(2027, {.longTerm = 0.0, .shortTerm = 0.0});
  const auto zero = run.buildYearSpecificTaxContext(base, 2028).capitalLossCarryforward;
  ASSERT_TRUE(zero);
  EXPECT_DOUBLE_EQ(zero->longTerm + zero->shortTerm, 0.0);

  EXPECT_EQ(run.buildYearSpecificTaxContext(base, 2031).filingStatus, TaxFilingStatus::marriedFilingJointly);
  EXPECT_EQ(run.buildYearSpecificTaxContext(base, 2032).filingStatus, TaxFilingStatus::single);
  EXPECT_EQ(run.buildYearSpecificTaxContext(base.copyWith({.filingStatus = TaxFilingStatus::headOfHousehold}), 2032)
                .filingStatus,
            TaxFilingStatus::headOfHousehold);
}

const TaxContext& contextOf(const TaxCalculatorPtr& calculator) {
  return calculator->contributionLimits()->context();
}

TEST(RunContextTest, AYearsCalculatorIsReusedOnlyWhileItsFactsStayTheSame) {
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2026, "jurisdictions": [], "local_jurisdictions": []})");
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040), couple(), packs.path());
  RunContext run(setup, setup.plan().assumptionGenerators);
  const TaxCalculatorPtr first = run.resolveTaxCalculatorForYear(2027);
  ASSERT_NE(first, setup.defaultTaxCalculator()) << "the year has a calculator of its own";
  EXPECT_EQ(run.resolveTaxCalculatorForYear(2027), first);
  EXPECT_EQ(contextOf(first).taxYear, 2027);
  EXPECT_NE(run.resolveTaxCalculatorForYear(2028), first) << "another year";
  EXPECT_EQ(run.resolveTaxCalculatorForYear(2027), first) << "each year keeps its own";

  // A contribution recorded in the year.
  run.retirementContributionsByYear()[2027]["sam"][RetirementContributionType::traditional401k] += 5000.0;
  const TaxCalculatorPtr contributed = run.resolveTaxCalculatorForYear(2027);
  ASSERT_NE(contributed, first);
  EXPECT_EQ(contributionOf(contextOf(contributed).perUserRetirementContributions.at("sam"),
                           RetirementContributionType::traditional401k),
            5000.0);
  EXPECT_EQ(run.resolveTaxCalculatorForYear(2027), contributed);

  // The year before settles.
  run.settledTaxYears().recordCapitalLossCarryforward(2026, {.longTerm = 800.0, .shortTerm = 0.0});
  const TaxCalculatorPtr settled = run.resolveTaxCalculatorForYear(2027);
  ASSERT_NE(settled, contributed);
  ASSERT_TRUE(contextOf(settled).capitalLossCarryforward);
  EXPECT_EQ(contextOf(settled).capitalLossCarryforward->longTerm, 800.0);
  EXPECT_EQ(contributionOf(contextOf(settled).perUserRetirementContributions.at("sam"),
                           RetirementContributionType::traditional401k),
            5000.0);
}

// A year's calculator is checked against the run's contributions of the year without making
// its facts: any change of an amount or of who contributed makes a new one, and nothing else.
TEST(RunContextTest, AYearsCalculatorFollowsEachChangeOfTheYearsContributions) {
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2026, "jurisdictions": [], "local_jurisdictions": []})");
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040), couple(), packs.path());
  RunContext run(setup, setup.plan().assumptionGenerators);
  YearContributions& year = run.retirementContributionsByYear()[2027];
  using enum RetirementContributionType;
  struct Step {
    const char* name;
    const char* userId;  // null: no contribution
    RetirementContributionType type;
    double amount;
    bool anew;
    double samTraditional401k;
    double alexTraditionalIra;
  };
  const Step steps[] = {
      {"a first contribution", "sam", traditional401k, 5000, true, 5000, 0},
      {"nothing more", nullptr, traditional401k, 0, false, 5000, 0},
      {"more of the same kind", "sam", traditional401k, 1000, true, 6000, 0},
      {"another member's", "alex", traditionalIra, 2000, true, 6000, 2000},
      {"still nothing more", nullptr, traditional401k, 0, false, 6000, 2000},
  };
  // The run's entry of the year is there but empty: the facts of a year without contributions.
  TaxCalculatorPtr last = run.resolveTaxCalculatorForYear(2027);
  EXPECT_TRUE(contextOf(last).perUserRetirementContributions.empty());
  for (const Step& step : steps) {
    if (step.userId) year[step.userId][step.type] += step.amount;
    const TaxCalculatorPtr calculator = run.resolveTaxCalculatorForYear(2027);
    EXPECT_EQ(calculator != last, step.anew) << step.name;
    const RetirementContributions& contributions = contextOf(calculator).perUserRetirementContributions;
    EXPECT_EQ(contributionOf(contributions.at("sam"), traditional401k), step.samTraditional401k) << step.name;
    const auto* alex = contributions.find("alex");
    EXPECT_EQ(alex ? contributionOf(*alex, traditionalIra) : 0.0, step.alexTraditionalIra) << step.name;
    last = calculator;
  }
}

// The set-up's own calculator, shared by every worker's runs, is handed out without writing its
// reference count.
TEST(RunContextTest, TheSetUpsCalculatorIsHandedOutWithoutCountingItsHolders) {
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040));
  RunContext run(setup, setup.plan().assumptionGenerators);
  const long holders = setup.defaultTaxCalculator().use_count();
  const TaxCalculatorPtr first = run.resolveTaxCalculatorForYear(2027);
  const TaxCalculatorPtr second = run.resolveTaxCalculatorForYear(2028);
  EXPECT_EQ(first, setup.defaultTaxCalculator());
  EXPECT_EQ(second, setup.defaultTaxCalculator());
  EXPECT_EQ(setup.defaultTaxCalculator().use_count(), holders);
}

// A year's facts leave the household out: each calculator must still carry its own year's
// household, also when a later run takes it from the set-up's memo.
TEST(RunContextTest, AYearsCalculatorCarriesTheHouseholdOfItsYear) {
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2026, "jurisdictions": [], "local_jurisdictions": []})");
  // Alex lives through 2031; 2025 lies before the plan, where the set-up kept no household.
  const Json sections = Json::parse(R"({"milestones": {"users": [{"userId": "alex", "longevityAge": 91}]}})");
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040, sections), couple(), packs.path());
  struct Case {
    int64_t year;
    size_t members;
    TaxFilingStatus status;
  };
  const Case cases[] = {{2031, 2, TaxFilingStatus::marriedFilingJointly},
                        {2032, 1, TaxFilingStatus::single},
                        {2025, 2, TaxFilingStatus::marriedFilingJointly}};
  for (const char* run : {"first run", "later run"}) {
    RunContext context(setup, setup.plan().assumptionGenerators);
    for (const Case& c : cases) {
      const TaxContext& year = contextOf(context.resolveTaxCalculatorForYear(c.year));
      ASSERT_TRUE(year.userAccountContext) << run << " " << c.year;
      EXPECT_EQ(year.userAccountContext->users.size(), c.members) << run << " " << c.year;
      EXPECT_EQ(year.filingStatus, c.status) << run << " " << c.year;
    }
  }
}

// A 401(k) limit of 20,000 plus 5,000 from age 50 in the packs' year 2025, carried into each
// later year at the run's 10 % inflation, for the owner's age in the year's household.
TEST(RunContextTest, EachOwnersYearHasTheLimitOfItsOwnFactorAndAge) {
  Json federal =
      testing::federalPackJson(2025, {{"retirement", {{"traditional_401k", {{"limit", 20000}, {"catch_up", 5000}}}}}});
  federal["future_year_projection"] = {{"retirement_contribution_limits", true}};
  const testing::UsCalculatorFixture packs(std::vector<Json>{federal});
  // Bob (born 1970) lives through 2027, the year he turns 57.
  const UserAccountContext household = UserAccountContext::fromJson(Json::parse(
      R"({"users": [{"id": "ann", "birthYear": 1980}, {"id": "bob", "birthYear": 1970}], "primaryUserId": "ann"})"));
  Json sections = Json::parse(R"({"milestones": {"users": [{"userId": "bob", "longevityAge": 57}]}})");
  sections["assumptions"] = testing::constantAssumptions(0.1, 0.0, 0.0);
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2030, sections), household, packs.path());
  RunContext run(setup, setup.plan().assumptionGenerators);
  struct Case {
    const char* owner;
    int64_t year;
    std::optional<double> limit;
  };
  const Case cases[] = {
      {"ann", 2026, 22000},         // 20,000 x 1.1
      {"bob", 2026, 27500},         // 25,000 x 1.1, at 56
      {"ann", 2027, 24200},         // 20,000 x 1.1^2
      {"bob", 2027, 30250},         // 25,000 x 1.1^2
      {"ann", 2028, 26620},         // 20,000 x 1.1^3
      {"bob", 2028, std::nullopt},  // no longer in the household
      {"cat", 2026, std::nullopt},  // never in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + " " + std::to_string(c.year));
    const std::optional<double> limit = run.retirementContributionLimitFor(c.owner, c.year);
    ASSERT_EQ(limit.has_value(), c.limit.has_value());
    if (c.limit) {
      EXPECT_NEAR(*limit, *c.limit, 1e-6);
    }
  }
}

// An inflation rate for whatever instant is asked, which keeps the instants and spans asked.
class RecordingInflationGenerator final : public FinancialAssumptionGenerator {
 public:
  FinancialAssumption generate(const DateTime& date, const TimeSpan& span) override {
    asked.emplace_back(date, span);
    return FinancialAssumption::ofRate(AssumptionKind::inflation, 0.025);
  }
  AssumptionKind assumptionType() const override { return AssumptionKind::inflation; }

  std::vector<std::pair<DateTime, TimeSpan>> asked;
};

TEST(RunContextTest, AYearsTaxInflationRateIsTheRateOfTheYearsLastDay) {
  // A folder of its own: a plain build looks for no rule packs beside the working directory.
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2026, "jurisdictions": [], "local_jurisdictions": []})");
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040), couple(), packs.path());
  const TaxContext base = TaxContext::fromUserAccountContext(couple());
  // 2028 has a leap day and 2100 has none: a year's last day lies no fixed number of days after
  // its first.
  for (const int64_t year : {2026, 2028, 2100}) {
    const auto inflation = std::make_shared<RecordingInflationGenerator>();
    RunContext run(setup, {inflation});
    EXPECT_EQ(run.buildYearSpecificTaxContext(base, year).taxInflationRate, 0.025) << year;
    ASSERT_EQ(inflation->asked.size(), 1u) << year;
    EXPECT_EQ(inflation->asked[0].first, DateTime::utc(year, 12, 31)) << year;
    EXPECT_TRUE(inflation->asked[0].second == TimeSpan::year()) << year;
  }
}

// A year's factor is the run's index in the year over its index in the rule packs' current year,
// from the first year the run has settled both.
TEST(RunContextTest, AYearsTaxInflationFactorWaitsForBothIndices) {
  const TempRulePackFolder packs;
  packs.writeManifest(R"({"current_year": 2027, "jurisdictions": [], "local_jurisdictions": []})");
  const FinancialPlanRunner setup = runnerWith(planOf(2026, 2040), couple(), packs.path());
  const TaxContext base = TaxContext::fromUserAccountContext(couple());
  RunContext run(setup, setup.plan().assumptionGenerators);
  struct Case {
    int64_t settledYear;
    double index;
    int64_t askedYear;
    std::optional<double> factor;
  };
  // Over the index of 2027, 1.0, each index is its own factor.
  const Case cases[] = {{2026, 0.5, 2026, std::nullopt},
                        {2027, 1.0, 2027, 1.0},
                        {2028, 1.03, 2028, 1.03},
                        {2029, 1.0609, 2029, 1.0609},
                        {2030, 1.092727, 2028, 1.03}};
  for (const Case& c : cases) {
    run.settledTaxYears().recordTaxInflationIndex(c.settledYear, c.index);
    EXPECT_EQ(run.buildYearSpecificTaxContext(base, c.askedYear).taxInflationFactor, c.factor) << c.askedYear;
  }
}

}  // namespace
}  // namespace kestrova::engine
