/*
 * Checks what a plan's set-up settles when it is built, and that runs made on it neither change it
 * nor see each other. Plans, states and households are parsed from small JSON sections; each test
 * builds one or more set-ups from them and either questions a set-up directly or drives whole
 * runs. The tests that compare runs turn everything a run keeps into one JSON value and compare
 * the dumped text.
 */
#include "engine/runner/setup/financial_plan_runner.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "source_paths.h"

namespace kestrova::engine {
namespace {

using testing::checkingOnly;
using testing::planOf;
using testing::stateOf;

// Mid-year on purpose: a runtime plan that starts on January 1 can then be told apart from one
// that starts on the state's date.
const DateTime midJuly = DateTime::utc(2026, 7, 15);

// The state is fixed, one checking account on July 15, 2026, so tests through here vary only the
// plan, precision, household, rule packs and options. Without a household no country is given.
FinancialPlanRunner runnerWith(const FinancialPlan& plan, PlanExecutionPrecision precision = {},
                               std::optional<UserAccountContext> household = std::nullopt,
                               const std::optional<std::string>& rulePacks = std::nullopt,
                               FinancialPlanRunnerOptions options = {}) {
  // A runner can be neither copied nor moved, so it has to be returned as a fresh temporary, which
  // is built directly in the caller's variable. Naming it first and returning the name would not
  // compile.
  return FinancialPlanRunner(plan, stateOf(checkingOnly, midJuly), precision, rulePacks, std::move(household), options);
}

// The plan asks for 2020, six years before the state's date. The set-up moves the start to January
// 1 of 2026, not to July 15, and leaves the end at December 31, 2040.
TEST(FinancialPlanRunnerTest, RuntimePlanStartsOnJanuaryFirstOfTheStatesYear) {
  const auto runner = runnerWith(planOf(2020, 2040));
  EXPECT_EQ(runner.plan().startDate, DateTime::utc(2026, 1, 1));
  EXPECT_EQ(runner.plan().endDate, DateTime::utc(2040, 12, 31));
}

// The bucket comes from the larger of the flow's own months and the interval. With an interval of
// 3, a monthly flow (1) becomes quarterly while a semiannual one (6) keeps its frequency; with 12,
// the semiannual one becomes annual as well. A one-time flow has no period to widen and stays as
// it is.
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
    // Without interval precision a frequency comes back unchanged, weekly included.
    EXPECT_EQ(real.scheduledFrequencyFor(c.frequency), c.frequency);
    EXPECT_EQ(quarterly.scheduledFrequencyFor(c.frequency), c.quarterlyBucket) << jsonName(c.frequency);
    EXPECT_EQ(yearly.scheduledFrequencyFor(c.frequency), c.yearlyBucket) << jsonName(c.frequency);
  }
}

// The constructor validates the withdrawal policy, so building the set-up is enough to get the
// error and no run is started. The exact message is compared, since it has to point to the
// offending id, amount or rule.
TEST(FinancialPlanRunnerTest, WithdrawalPolicyMustNameKnownAccounts) {
  const char* brokerage = R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}],
    "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 1000.0,
                            "allocation": {"stock": 1.0}}]})";
  struct Case {
    const char* policy;
    const char* message;
  };
  for (
      const Case& c : {
          // Cash floors are keyed by account id. "checking_cash" names the cash held in the
          // account "checking", so it is refused here although other parts of a plan accept it. In
          // the last case the message names "x" and not "brokerage_stock_0" before it: a
          // withdrawal order may name a holding.
          Case{R"({"minimumCashByAccountId": {"checking_cash": 10.0}})",
               "Unknown cash floor account id: checking_cash"},
          Case{R"({"minimumCashByAccountId": {"checking": -5.0}})",
               "minimumCashByAccountId contains negative floor for account checking: -5.0"},
          Case{R"({"minimumTotalCash": -1.0})", "minimumTotalCash cannot be negative: -1.0"},
          Case{
              R"({"perExpenseRules": {"customExpense": {"withdrawStrategy": {"type": "byAccountOrder", "orderedIds": ["gone"]}}}})",
              "Unknown id \"gone\" in withdraw strategy for default rule"},
          Case{
              R"({"perExpenseRules": {"travel": {"withdrawStrategy": {"type": "byAccountOrder", "orderedIds": ["brokerage_stock_0", "x"]}}}})",
              "Unknown id \"x\" in withdraw strategy for expenseType travel"},
      }) {
    // Parsed outside the try block, so that an error in building the plan cannot pass for the
    // refusal under test.
    const FinancialPlan plan = planOf(2026, 2030, {{"expensePolicy", Json::parse(c.policy)}});
    try {
      FinancialPlanRunner(plan, stateOf(brokerage, midJuly), {}, std::nullopt, std::nullopt);
      // Reached only when the constructor did not throw. The failure is not fatal, so the
      // remaining policies are still tried.
      ADD_FAILURE() << "accepted " << c.policy;
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Everything a run writes down as it goes: its tax years, their settled figures and the reserve
// rate they leave, contributions counted against the year's limit, the income pool it opens, the
// owners a death leaves and the holdings bought into accounts. A second run on the same set-up
// must start from none of it.
Json outputsOfRun(const FinancialPlanRunner& runner,
                  std::optional<std::vector<AssumptionGeneratorPtr>> generators = std::nullopt) {
  // Every output is switched on, so a difference in any of them shows in the comparison. No
  // scratch is passed, which gives each run fresh storage of its own; what two runs can share is
  // then the set-up.
  const auto execution = runner.createExecution(
      {.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true, .emitYearlyNetWorth = true},
      std::move(generators));
  execution->processAll();
  Json outputs = Json::object();
  // A section is created by its first entry, so an output without entries leaves no key behind.
  for (const ProjectionPeriodSummary& summary : execution->summaries()) {
    outputs["summaries"].push_back(summary.toJson());
  }
  for (const PlanProjectionSnapshot& snapshot : execution->snapshots()) {
    outputs["snapshots"].push_back(snapshot.toJson());
  }
  for (const YearlyNetWorthPoint& point : execution->yearlyNetWorth()) outputs["netWorth"].push_back(point.toJson());
  // Keyed by entity id, so a holding that one run bought and the other did not shows up as a
  // differing key and not only as a differing value.
  for (const auto& [id, entity] : execution->currentEntities()) outputs["final"][id] = entity->value;
  return outputs;
}

TEST(FinancialPlanRunnerTest, ARunOnAUsedSetUpEqualsARunOnAFreshOne) {
  const char* state = R"json({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 20000.0,
                      "owners": ["alex", "sam"]}],
    "investmentAccounts": [
      {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 600000.0, "costBasis": 650000.0,
       "allocation": {"stock": 0.8, "bond": 0.2}, "owners": ["alex", "sam"]},
      {"id": "alex_401k", "name": "Alex 401(k)", "type": "traditional401k", "balance": 200000.0,
       "allocation": {"stock": 0.6, "bond": 0.4}, "owners": ["alex"]}]})json";
  // Alex dies at the end of 2028 and Sam inherits the 401(k); the plan ends with Sam in 2033.
  const Json sections = Json::parse(R"json({
    "incomes": [{"id": "salary", "name": "Salary", "type": "salary", "annualAmount": 90000.0, "frequency": "monthly",
                 "withholdingRate": 0.1, "ownerId": "alex", "endDate": "2028-12-31T00:00:00Z"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 70000.0,
                  "frequency": "monthly", "inflationAdjusted": true}],
    "autoInvestments": [
      {"id": "to-401k", "name": "401(k)", "strategy": "fixedAmount", "amount": 800.0, "frequency": "monthly",
       "sourceCashEntityId": "checking_cash", "targetInvestmentAccountId": "alex_401k"},
      {"id": "tenth", "name": "Tenth", "strategy": "incomePercentage", "incomePercentage": 0.1, "frequency": "monthly",
       "sourceCashEntityId": "checking_cash", "targetInvestmentAccountId": "brokerage"}],
    "cashManagementPolicy": {"type": "cashRange", "minimum": 5000.0, "maximum": 40000.0,
                             "shortfallAction": "sellInvestments", "surplusAction": "invest",
                             "sellAccountIds": ["brokerage"], "cashEntityId": "checking_cash",
                             "investmentAccountId": "brokerage"},
    "milestones": {"users": [{"userId": "alex", "longevityAge": 68}, {"userId": "sam", "longevityAge": 71}]}})json");
  // With the plan's longevity ages these birth years give the deaths: 1960 + 68 = 2028 for Alex
  // and 1962 + 71 = 2033 for Sam, the plan's last year.
  const UserAccountContext household = UserAccountContext::fromJson(Json::parse(R"json({
    "users": [{"id": "alex", "birthYear": 1960, "birthMonth": 5}, {"id": "sam", "birthYear": 1962, "birthMonth": 9}],
    "primaryUserId": "alex"})json"));
  const FinancialPlan plan = planOf(2026, 2033, sections);
  // Each call builds the state and the set-up anew. The state's date of March 15 lies after the
  // plan's start on January 1, so every run also goes through the replayed days and the balance
  // reset that ends them.
  const auto makeRunner = [&] {
    return std::make_unique<FinancialPlanRunner>(plan, stateOf(state, DateTime::utc(2026, 3, 15)),
                                                 PlanExecutionPrecision{}, KESTROVA_RULE_PACKS, household);
  };

  const auto used = makeRunner();
  const Json first = outputsOfRun(*used);
  // The run that matters most: it follows a complete run on the same set-up, so anything the first
  // one wrote into shared data would change its figures.
  const Json second = outputsOfRun(*used);
  const Json fresh = outputsOfRun(*makeRunner());

  // One summary for each year from 2026 to 2033. Without this check, runs that produced nothing
  // would compare equal.
  ASSERT_EQ(fresh["summaries"].size(), 8u);
  // Dumped text leaves no tolerance: a sum taken in another order may already differ in its last
  // digits and fail here.
  EXPECT_EQ(first.dump(), fresh.dump());
  EXPECT_EQ(second.dump(), fresh.dump());
}

// The plan runs 2026 to 2040; Alex (primary) lives through 2035, Sam through 2057. Inside the plan
// the set-up lends out the household it keeps for the year; outside it the household is made.
TEST(FinancialPlanRunnerTest, HouseholdOfAYearFollowsTheDeathsInsideAndOutsideThePlan) {
  // The plan gives neither of them a longevity age, and the expected years correspond to 95: 1940
  // + 95 = 2035 and 1962 + 95 = 2057.
  const UserAccountContext couple = UserAccountContext::fromJson(Json::parse(R"json({
    "users": [{"id": "alex", "birthYear": 1940, "birthMonth": 5}, {"id": "sam", "birthYear": 1962, "birthMonth": 9}],
    "primaryUserId": "alex"})json"));
  const auto runner = runnerWith(planOf(2026, 2040), {}, couple);
  // A death takes effect in the year after it: Alex is still a member in 2035, and from 2036 Sam
  // is alone and primary. In 2058 nobody is left, yet the answer is a household without members,
  // not an absent one.
  const struct {
    int64_t year;
    std::vector<std::string> members;
    std::optional<std::string> primary;
    bool kept;
  } cases[] = {
      {2024, {"alex", "sam"}, "alex", false}, {2026, {"alex", "sam"}, "alex", true},
      {2035, {"alex", "sam"}, "alex", true},  {2036, {"sam"}, "sam", true},
      {2040, {"sam"}, "sam", true},           {2041, {"sam"}, "sam", false},
      {2058, {}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Declared anew for each year, because a household left from an earlier one would make the
    // check on `made` meaningless. It also has to outlive `household`, which may refer to it.
    std::optional<UserAccountContext> made;
    const std::optional<UserAccountContext>& household = runner.householdForYear(c.year, made);
    ASSERT_TRUE(household) << c.year;
    std::vector<std::string> members;
    for (const UserProfile& user : household->users) members.push_back(user.id);
    EXPECT_EQ(members, c.members) << c.year;
    EXPECT_EQ(household->primaryUserId, c.primary) << c.year;
    EXPECT_EQ(household->countryCode, couple.countryCode) << c.year;
    EXPECT_EQ(made.has_value(), !c.kept) << c.year;
    // Compares addresses, not contents: a kept household must be lent from the set-up, and a made
    // one must be the caller's own object.
    EXPECT_EQ(&household == &made, !c.kept) << c.year;
    // A kept year lends the same household to every caller.
    std::optional<UserAccountContext> again;
    EXPECT_EQ(&runner.householdForYear(c.year, again) == &household, c.kept) << c.year;
  }

  std::optional<UserAccountContext> made;
  // The runner is a temporary, so the answer is tested within the same expression and no reference
  // to it is kept.
  EXPECT_FALSE(runnerWith(planOf(2026, 2040)).householdForYear(2030, made));
  EXPECT_FALSE(made);
}

// A Social Security benefit's income is made once, by the set-up: the set-up numbers that very
// income and works out what it pays each year, and hands it to every run to schedule. Alex claims
// in 2028; the benefit follows the plan's 3 % inflation from its start on January 1, 2026.
TEST(FinancialPlanRunnerTest, TheSetUpNumbersAndPreparesTheIncomeOfASocialSecurityBenefit) {
  const UserAccountContext alex = UserAccountContext::fromJson(Json::parse(
      R"json({"users": [{"id": "alex", "birthYear": 1960, "birthMonth": 5}], "primaryUserId": "alex"})json"));
  const Json sections = Json::parse(R"json({
    "socialSecurity": {"users": [{"userId": "alex", "startYear": 2028, "annualAmount": 24000.0}]}})json");
  const auto runner = runnerWith(planOf(2026, 2040, sections), {}, alex);

  ASSERT_EQ(runner.effectiveIncomes().size(), 1u);
  const IncomePtr benefit = runner.effectiveIncomes().front();
  EXPECT_EQ(benefit->id, "socialSecurity_alex");
  // Looked up by the income object itself, not by its id, so an equal copy made elsewhere would
  // not do. This is why runs have to schedule these very incomes.
  const std::optional<EntityHandle> handle = runner.entityHandles()->findEntity(benefit.get());
  ASSERT_TRUE(handle);
  ASSERT_NE(runner.setUpIncomes().find(*handle, *benefit), nullptr);
  // 2040 is the plan's last year; the benefit has a start year but no end.
  EXPECT_TRUE(runner.setUpIncomes().find(*handle, *benefit)->paysIn(2040));
  const FlowAnnualAmounts::Amounts* amounts = runner.flowAnnualAmounts().find(*benefit);
  ASSERT_NE(amounts, nullptr);
  // Growth counts from the plan's start, not from the claim in 2028: 2027 gives 24,720, and 2030
  // has four steps of 3 %, about 27,012.21. Amounts are prepared for the years before the claim
  // too.
  const struct {
    int64_t year;
    double expected;
  } cases[] = {{2026, 24000}, {2027, 24000 * 1.03}, {2030, 24000 * 1.03 * 1.03 * 1.03 * 1.03}};
  for (const auto& c : cases) {
    const double* prepared = amounts->preparedIn(c.year, true);
    ASSERT_NE(prepared, nullptr) << c.year;
    EXPECT_NEAR(*prepared, c.expected, 1e-6) << c.year;
  }
}

// The year's filing status (the one a settled year's income-related premium lookback keeps):
// married filing jointly under the rule-pack calculator while both members live, single once Alex
// has died at the end of 2035; the flat calculator of a household outside the United States
// keeps no status of its own and reads single.
TEST(FinancialPlanRunnerTest, FilingStatusOfAYearFollowsTheCalculatorAndTheDeaths) {
  // Both households are alike except for the country, so a difference in status can come only from
  // the calculator the country leads to.
  const auto coupleIn = [](const char* country) {
    Json json = Json::parse(R"json({
      "users": [{"id": "alex", "birthYear": 1940, "birthMonth": 5}, {"id": "sam", "birthYear": 1962, "birthMonth": 9}],
      "primaryUserId": "alex", "stateCode": "CA"})json");
    json["countryCode"] = country;
    return UserAccountContext::fromJson(json);
  };
  const auto inUnitedStates = runnerWith(planOf(2026, 2040), {}, coupleIn("USA"), KESTROVA_RULE_PACKS);
  const auto inCanada = runnerWith(planOf(2026, 2040), {}, coupleIn("CAN"), KESTROVA_RULE_PACKS);
  // Holds references because a runner cannot be copied; both set-ups must therefore be named
  // variables that outlive the table. The year 2041 lies beyond the plan and still reads the
  // survivor's status.
  const struct {
    const FinancialPlanRunner& runner;
    int64_t year;
    TaxFilingStatus status;
  } cases[] = {
      {inUnitedStates, 2026, TaxFilingStatus::marriedFilingJointly},
      {inUnitedStates, 2035, TaxFilingStatus::marriedFilingJointly},
      {inUnitedStates, 2036, TaxFilingStatus::single},
      {inUnitedStates, 2041, TaxFilingStatus::single},
      {inCanada, 2026, TaxFilingStatus::single},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.runner.filingStatusForYear(c.year), c.status) << c.year << (&c.runner == &inCanada ? " CAN" : " USA");
  }
  // With no household at all the status is single as well.
  EXPECT_EQ(runnerWith(planOf(2026, 2040)).filingStatusForYear(2030), TaxFilingStatus::single);
}

// A simulation run brings its own market: its generators, not the set-up plan's, price every
// period, the tax inflation included.
TEST(FinancialPlanRunnerTest, ARunsOwnGeneratorsReplaceThePlans) {
  const char* state = R"json({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 20000.0}],
    "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment",
                            "balance": 300000.0, "allocation": {"stock": 0.7, "bond": 0.3}}]})json";
  // The expense follows inflation and the brokerage account follows growth, so both assumptions
  // reach the figures compared below.
  const Json expenses = Json::parse(R"json({"expenses": [{"id": "living", "name": "Living", "type": "livingExpense",
    "annualAmount": 30000.0, "frequency": "monthly", "inflationAdjusted": true}]})json");
  // Copies the shared sections before adding the assumptions, so the plans differ in inflation and
  // growth alone.
  const auto planWith = [&](double inflation, double growth) {
    Json sections = expenses;
    sections["assumptions"] = testing::constantAssumptions(inflation, growth);
    return planOf(2026, 2031, sections);
  };
  const FinancialPlan calm = planWith(0.02, 0.03);
  const FinancialPlan hot = planWith(0.05, 0.09);
  // The state's date is the plan's first day, so there are no past days to replay.
  const auto runnerOf = [&](const FinancialPlan& plan) {
    return std::make_unique<FinancialPlanRunner>(plan, stateOf(state, DateTime::utc(2026, 1, 1)),
                                                 PlanExecutionPrecision{}, std::nullopt, std::nullopt);
  };
  const auto calmSetUp = runnerOf(calm);

  const Json hotOnCalmSetUp = outputsOfRun(*calmSetUp, hot.assumptionGenerators);

  // Equality over all outputs means that nothing in the run still asked the calm plan's
  // generators, neither the prices nor the inflation.
  EXPECT_EQ(hotOnCalmSetUp.dump(), outputsOfRun(*runnerOf(hot)).dump());
  // Guards the check above: if both markets led to the same final values, it would pass even with
  // the passed generators ignored. It also runs the calm set-up again, now on its own generators,
  // after the hot run.
  EXPECT_NE(hotOnCalmSetUp["final"].dump(), outputsOfRun(*calmSetUp)["final"].dump());
}

}  // namespace
}  // namespace kestrova::engine
