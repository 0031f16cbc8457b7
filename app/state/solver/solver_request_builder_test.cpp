/*
 * Checks how drafts become engine requests, without running a solve. Most tests start from a quick
 * draft and fixed sources that build as they are, change the part under test, and then read the
 * request or catch the refusal. Table tests name their cases through SCOPED_TRACE, so a failure
 * shows which row broke. The last test follows a savings question through both steps: the rule is
 * added to the plan first, and the request is then built from the plan that comes back.
 */
#include "app/state/solver/solver_request_builder.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "app/shaping/user_input_validation_error.h"
#include "engine/plan/auto_investment.h"
#include "engine/solver/monthly_spending_variable.h"
#include "engine/solver/retirement_date_variable.h"
#include "engine/solver/savings_rate_variable.h"
#include "engine/state/date_anchor.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::share;

// Other fields keep the SolverDraft defaults, and the tests lean on them: a success rate is
// required, history is resampled, and the default income is high enough for a savings question.
SolverDraft quickDraft(SolverQuestion question) {
  SolverDraft draft;
  draft.question = question;
  draft.quickInputs.stateCode = "CA";
  return draft;
}

// The fixed date keeps the retirement range the same on whatever day the tests run. There is no
// primary member, plan or simulation settings, so the builder's fallbacks are what these sources
// exercise.
SolverRequestSources quickSources() {
  return {.today = DateTime::local(2026, 6, 15), .processorCount = 8};
}

// Just the refusal type is caught; another exception escapes and fails the test instead of passing
// as a message.
std::string refusalOf(const SolverDraft& draft, const SolverRequestSources& sources) {
  try {
    buildSolverRequest(draft, sources);
  } catch (const UserInputValidationError& refusal) {
    return refusal.what();
  }
  return "";
}

// Without a start the income runs from the plan's own start, and it has no end date. Each one adds
// 50000 to an earned total when it counts.
engine::IncomePtr incomeOf(engine::IncomeType type, std::optional<DateTime> start = std::nullopt) {
  return std::make_shared<const engine::Income>(engine::IncomeParams{
      .flow = {.id = "i", .name = "Income", .annualAmount = 50000, .startDate = start}, .type = type});
}

// Covers the whole path for plain quick inputs: variable, plan source, simulator and search
// options.
TEST(SolverRequestBuilderTest, ASpendingQuestionOnQuickInputsSearchesTheLivingExpenseByHundredsUpTo15000) {
  const engine::SolverRequest request = buildSolverRequest(quickDraft(SolverQuestion::spending), quickSources());
  EXPECT_EQ(request.objective, engine::SolverObjective::maxFeasible);
  const auto variable = std::dynamic_pointer_cast<const engine::MonthlySpendingVariable>(request.variable);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->targetExpenseIds(), std::vector<std::string>{"quick-living-expense"});
  EXPECT_EQ(variable->domain(), (engine::SolverDomain{0, 15000, 100, "$/month"}));
  const auto& source = std::get<engine::QuickInputsPlanSource>(request.planSource);
  EXPECT_EQ(source.inputs.localityCode, "NONE");
  EXPECT_EQ(source.inputs.planId, "solver-quick-plan-session");
  EXPECT_EQ(source.inputs.planName, "Plan from Solve");
  EXPECT_FALSE(source.inputs.spouse.has_value());
  // A success-rate question on resampled history, 500 runs, half the 8 processors less one.
  EXPECT_EQ(request.evaluation.simulator, engine::SolverSimulator::historicalBlockBootstrap);
  EXPECT_EQ(request.evaluation.runCount, 500);
  EXPECT_EQ(request.evaluation.parallelism, 3);
  // Comparing the dumped text fixes the key order as well as the values. The sources have no
  // settings, so both combos come from the SimulationSettings defaults.
  EXPECT_EQ(request.evaluation.simulatorParams.dump(),
            R"({"includeInflation":true,"includeCapitalGrowth":true,"includeBondYield":true,)"
            R"("stockInvestmentCombos":[{"columnName":"sp500","weight":1.0}],)"
            R"("bondInvestmentCombos":[{"columnName":"bond_10y","weight":1.0}]})");
  EXPECT_EQ(request.options.baseSeed, 42);
  EXPECT_TRUE(request.options.determineDomainAutomatically);
}

TEST(SolverRequestBuilderTest, TheConditionDecidesTheSimulator) {
  struct Case {
    const char* name;
    SolverQuestion question;
    bool requireSuccessRate;
    SolverMarketModel model;
    engine::SolverSimulator simulator;
    std::optional<int64_t> runCount;
  };
  // The first and last rows show that a draft without a success rate is deterministic whatever the
  // question or market model. The third shows a required return moving from resampled history to
  // random rates. Only the deterministic rows have no run count.
  const std::vector<Case> cases{
      {"never runs dry", SolverQuestion::spending, false, SolverMarketModel::resampledHistory,
       engine::SolverSimulator::deterministic, std::nullopt},
      {"random rates", SolverQuestion::spending, true, SolverMarketModel::randomAnnualRate,
       engine::SolverSimulator::randomAnnualRate, 500},
      {"required return on history", SolverQuestion::requiredReturn, true, SolverMarketModel::resampledHistory,
       engine::SolverSimulator::randomAnnualRate, 500},
      {"required return, never runs dry", SolverQuestion::requiredReturn, false, SolverMarketModel::randomAnnualRate,
       engine::SolverSimulator::deterministic, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolverDraft draft = quickDraft(c.question);
    draft.requireSuccessRate = c.requireSuccessRate;
    draft.marketModel = c.model;
    const engine::SolverRequest request = buildSolverRequest(draft, quickSources());
    EXPECT_EQ(request.evaluation.simulator, c.simulator);
    EXPECT_EQ(request.evaluation.runCount, c.runCount);
    // Holds for each row because none ends on resampled history and the sources carry no settings
    // to pass on.
    EXPECT_TRUE(request.evaluation.simulatorParams.empty());
    // Checked with ASSERT so that the index on the next line can't reach past an empty list.
    ASSERT_EQ(request.constraints.size(), 1u);
    EXPECT_EQ(std::holds_alternative<engine::MinSuccessRate>(request.constraints[0]), c.requireSuccessRate);
  }
}

TEST(SolverRequestBuilderTest, ARetirementAskedInDecemberIsSearchedFromJanuaryForTwentyYears) {
  SolverRequestSources sources = quickSources();
  // The last day of the year tests both edges: the month after 12 has to roll into the next year,
  // and the day must not carry over into the start of the range.
  sources.today = DateTime::local(2026, 12, 31);
  const engine::SolverRequest request = buildSolverRequest(quickDraft(SolverQuestion::retirement), sources);
  const auto variable = std::dynamic_pointer_cast<const engine::RetirementDateVariable>(request.variable);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->domain(),
            (engine::SolverDomain{static_cast<double>(engine::calendarMonthIndex(2027, 1)),
                                  static_cast<double>(engine::calendarMonthIndex(2047, 1)), 1, "calendarMonth"}));
  EXPECT_EQ(request.objective, engine::SolverObjective::minFeasible);
}

TEST(SolverRequestBuilderTest, AQuickSavingsQuestionScalesTheContributionRulesOfTheSplit) {
  QuickSolverInputs inputs;
  // The default split has no roth share, so that bucket yields no id, and no spouse is included by
  // default.
  EXPECT_EQ(quickContributionRuleIds(inputs),
            (std::vector<std::string>{"quick-contribution-primary-pretax", "quick-contribution-primary-taxable"}));
  inputs.includeSpouse = true;
  // A taxable share of 0 drops that bucket for both people. The expected list also fixes the
  // order: primary before spouse, and pretax before roth.
  inputs.taxSplit = engine::SavingsTaxSplit{.taxDeferred = 0.5, .taxFree = 0.5, .taxable = 0};
  EXPECT_EQ(quickContributionRuleIds(inputs),
            (std::vector<std::string>{"quick-contribution-primary-pretax", "quick-contribution-primary-roth",
                                      "quick-contribution-spouse-pretax", "quick-contribution-spouse-roth"}));

  // A fresh draft, so the split set on the inputs above doesn't apply and the default one is back:
  // two buckets for each of two people.
  SolverDraft draft = quickDraft(SolverQuestion::savings);
  draft.quickInputs.includeSpouse = true;
  const auto variable =
      std::dynamic_pointer_cast<const engine::SavingsRateVariable>(buildSolverRequest(draft, quickSources()).variable);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->offsetExpenseIds(), std::vector<std::string>{"quick-living-expense"});
  EXPECT_EQ(variable->targetRuleIds().size(), 4u);  // pretax and taxable of each person
}

TEST(SolverRequestBuilderTest, EarnedIncomeCountsWorkIncomesPayingInThePlansFirstYear) {
  struct Case {
    const char* name;
    std::vector<engine::IncomePtr> incomes;
    double earned;
  };
  // The pension is left out by its type and the later salary by its date: 1 January 2026 is
  // exactly where the counted year ends, and an income has to start before that. The last row
  // shows that different kinds of work income are added together.
  const std::vector<Case> cases{
      {"a salary", {incomeOf(engine::IncomeType::salary)}, 50000},
      {"a pension only", {incomeOf(engine::IncomeType::pension)}, 0},
      {"a salary from the second year", {incomeOf(engine::IncomeType::salary, DateTime::utc(2026, 1, 1))}, 0},
      {"wages and a business",
       {incomeOf(engine::IncomeType::hourlyWage), incomeOf(engine::IncomeType::businessIncome)},
       100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plan runs from 2025.
    EXPECT_EQ(earnedIncomeInFirstFullYear(emptyPlan().copyWith({.incomes = c.incomes})), c.earned);
  }
}

// The base draft passes each savings check but the last, because its one income is a pension. The
// rows that remove something expect an earlier message, so they also fix the order of the checks:
// question, spending rows, rules, then income.
TEST(SolverRequestBuilderTest, RefusalsCarryTheMessagesThePageShows) {
  SolverDraft onPlan;
  onPlan.sourcePlanId = "plan-1";
  onPlan.targetSavingsRuleIds.insert("rule");
  onPlan.offsetExpenseIds.insert("rent");
  SolverRequestSources planSources = quickSources();
  planSources.plan = share(emptyPlan().copyWith({.incomes = std::vector{incomeOf(engine::IncomeType::pension)}}));

  struct Case {
    const char* name;
    std::function<void(SolverDraft&, SolverRequestSources&)> change;
    std::string refusal;
  };
  // The retirement row is refused because the draft is on a plan and neither it nor the sources
  // name a member; quick inputs would have fallen back to quick-primary.
  const std::vector<Case> cases{
      {"no question", [](auto& draft, auto&) { draft.question.reset(); },
       "Choose a question before running the solver."},
      {"savings without spending rows", [](auto& draft, auto&) { draft.offsetExpenseIds = {}; },
       "Choose at least one spending row for the savings to come out of."},
      {"savings without rules or account", [](auto& draft, auto&) { draft.targetSavingsRuleIds = {}; },
       "Choose a savings rule to solve, or an account to save into."},
      {"savings on a pension only", [](auto&, auto&) {},
       "Enter your income to solve a savings rate. The answer is a percentage of earned income, so there has to be "
       "some."},
      {"retirement without a member", [](auto& draft, auto&) { draft.question = SolverQuestion::retirement; },
       "Add your details in Settings before solving a retirement date."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own copies, and the question is set before the change runs, so a row can
    // clear or replace it.
    SolverDraft draft = onPlan;
    draft.question = SolverQuestion::savings;
    SolverRequestSources sources = planSources;
    c.change(draft, sources);
    EXPECT_EQ(refusalOf(draft, sources), c.refusal);
  }

  // 1.5 means 150% of the balance. The message is the one for this field, which shows that the
  // app's check answers before the engine's general one.
  SolverDraft quick = quickDraft(SolverQuestion::spending);
  quick.quickInputs.taxableCostBasisFraction = 1.5;
  EXPECT_EQ(refusalOf(quick, quickSources()), "Enter a percentage from 0% to 100%.");
}

// A bond cannot lose more than all of itself, nor pay negative interest: such quick rates are
// refused before the engine sees them, and the rates just inside the limits pass.
TEST(SolverRequestBuilderTest, QuickBondRatesOutsideWhatABondCanDoAreRefused) {
  struct Case {
    const char* name;
    std::optional<double> bondYield;
    std::optional<double> bondInterestYield;
    std::optional<std::string> refusal;
  };
  // Each limit is tested on both sides. A return of exactly -100% is refused and -99% passes; an
  // interest yield of exactly 0 passes and anything below it doesn't.
  const std::vector<Case> cases = {
      {"a total loss", -1.0, std::nullopt, "Bond total return must be greater than -100%."},
      {"worse than a total loss", -1.5, std::nullopt, "Bond total return must be greater than -100%."},
      {"almost a total loss", -0.99, std::nullopt, std::nullopt},
      {"negative interest", std::nullopt, -0.001, "Bond interest yield cannot be negative."},
      {"no interest", std::nullopt, 0.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolverDraft quick = quickDraft(SolverQuestion::spending);
    quick.quickInputs.assumptions.bondYield = c.bondYield;
    quick.quickInputs.assumptions.bondInterestYield = c.bondInterestYield;
    // Asks the inputs directly as well as through the request, so a check that exists but isn't
    // called by the builder would show up below.
    EXPECT_EQ(quick.quickInputs.bondYieldValidationError().has_value() ||
                  quick.quickInputs.bondInterestYieldValidationError().has_value(),
              c.refusal.has_value());
    if (c.refusal) {
      EXPECT_EQ(refusalOf(quick, quickSources()), *c.refusal);
    } else {
      // Passing here also means that the engine's own validation accepts the rate.
      EXPECT_NO_THROW(buildSolverRequest(quick, quickSources()));
    }
  }
}

TEST(SolverRequestBuilderTest, AQuickQuestionNeedsARecognisedState) {
  const std::string message =
      "Select your state in Your starting point before solving so state taxes can be calculated.";
  SolverDraft quick;
  const engine::UserAccountContext inCalifornia{.stateCode = "CA"};
  // The steps build on one draft. With no state of its own it needs the household's; once it holds
  // ZZ, the household's valid state no longer helps; and once it names a source plan, the same ZZ
  // is not looked at.
  EXPECT_EQ(solverStateValidationMessage(quick, nullptr), message);
  EXPECT_EQ(solverStateValidationMessage(quick, &inCalifornia), std::nullopt);
  quick.quickInputs.stateCode = "ZZ";
  EXPECT_EQ(solverStateValidationMessage(quick, &inCalifornia), message);
  quick.sourcePlanId = "plan-1";
  EXPECT_EQ(solverStateValidationMessage(quick, nullptr), std::nullopt);
}

TEST(SolverRequestBuilderTest, AFloorOfZeroStillAddsTheFinalNetWorthCriterion) {
  SolverDraft draft = quickDraft(SolverQuestion::spending);
  // The count without a floor is the baseline, so the test doesn't depend on how many criteria a
  // plain question has.
  const std::size_t survivalOnly = buildSolverRequest(draft, quickSources()).evaluation.criteria.size();
  draft.requireTerminalNetWorth = true;
  draft.terminalNetWorth = 0;
  EXPECT_EQ(buildSolverRequest(draft, quickSources()).evaluation.criteria.size(), survivalOnly + 1);
  // Six processors give 3 less 1, and a single one would give -1 without the lower bound.
  for (const auto& [processors, parallelism] : {std::pair{8, 3}, std::pair{6, 2}, std::pair{4, 1}, std::pair{1, 1}}) {
    EXPECT_EQ(solverParallelism(processors), parallelism);
  }
}

TEST(SolverRequestBuilderTest, SettingsOfAPlanSavedFromAnAnswer) {
  struct Case {
    SolverQuestion question;
    SolverMarketModel marketModel;
    bool requireTerminalNetWorth;
    SimulationMode mode;
    std::optional<double> floor;
  };
  const std::vector<Case> cases = {
      {SolverQuestion::spending, SolverMarketModel::resampledHistory, false, SimulationMode::resampled, std::nullopt},
      {SolverQuestion::spending, SolverMarketModel::randomAnnualRate, true, SimulationMode::random, 250000.0},
      {SolverQuestion::requiredReturn, SolverMarketModel::resampledHistory, false, SimulationMode::random,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(jsonName(c.question));
    SolverDraft draft = quickDraft(c.question);
    draft.marketModel = c.marketModel;
    draft.requireTerminalNetWorth = c.requireTerminalNetWorth;
    // The amount is set in each row but required in one, so the rows without a floor show that an
    // unrequired amount isn't saved.
    draft.terminalNetWorth = 250000;

    const SimulationSettings settings = simulationSettingsForSolverDraft(draft, "new-plan");

    EXPECT_EQ(settings.planId, "new-plan");
    EXPECT_EQ(settings.mode, c.mode);
    EXPECT_EQ(settings.terminalNetWorthFloor, c.floor);
    // From here on the values are the SimulationSettings defaults. The 250 runs and parallelism of
    // 4 belong to the saved plan and are separate from the solver's 500 runs and processor-based
    // figure.
    EXPECT_EQ(settings.runCount, 250);
    EXPECT_EQ(settings.randomSeed, 42);
    EXPECT_EQ(settings.parallelismMode, SimulationParallelismMode::recommended);
    EXPECT_EQ(settings.parallelism, 4);
    EXPECT_EQ(settings.executionPrecision.intervalMonths, 12);
    EXPECT_EQ(settings.investmentAllocationMode, SimulationInvestmentAllocationMode::accountSettings);
    EXPECT_EQ(settings.assumptions.cashInterestRate, 0.03);
    // This yield and the growth mean below equal the fallbacks of a required-return question, 3.5%
    // and 6.5%, so a change to one calls for a look at the other.
    EXPECT_EQ(settings.assumptions.dividendYield, 0.035);
    EXPECT_EQ(settings.assumptions.capitalGrowthRate.mean, 0.065);
    EXPECT_EQ(settings.assumptions.capitalGrowthRate.stdDev, 0.19);
    EXPECT_EQ(settings.assumptions.bondYield.mean, 0.05);
    EXPECT_EQ(settings.assumptions.bondYield.stdDev, 0.095);
    EXPECT_EQ(settings.assumptions.bondInterestYield, 0.035);
    EXPECT_EQ(settings.assumptions.inflation.mean, 0.03);
    EXPECT_EQ(settings.assumptions.inflation.stdDev, 0.04);
    ASSERT_EQ(settings.stockInvestmentCombos.size(), 1u);
    EXPECT_EQ(settings.stockInvestmentCombos[0].columnName, "sp500");
    EXPECT_EQ(settings.stockInvestmentCombos[0].weight, 1.0);
    ASSERT_EQ(settings.bondInvestmentCombos.size(), 1u);
    EXPECT_EQ(settings.bondInvestmentCombos[0].columnName, "bond_10y");
    EXPECT_EQ(settings.bondInvestmentCombos[0].weight, 1.0);
  }
}

}  // namespace
}  // namespace kestrova::app

namespace kestrova::app {
namespace {

// A plan without a savings rule of its own saves into the chosen account through one rule the
// solve adds: monthly, from the first cash account, until the primary member's retirement.
TEST(SynthesizedSavingsRuleTest, APlanWithoutASavingsRuleSavesMonthlyIntoTheChosenAccountUntilRetirement) {
  SolverDraft draft;
  draft.question = SolverQuestion::savings;
  draft.sourcePlanId = "p";
  draft.offsetExpenseIds.insert("living");
  draft.synthesizedSavingsAccountId = "brokerage";
  engine::FinancialPlan retiring = emptyPlan("p");
  retiring.milestones.users.push_back({.userId = "me", .retirementYear = 2040, .retirementMonth = 6});
  // The income matters for the request built further down, which would be refused if the plan had
  // no earned income.
  const engine::FinancialPlanPtr plan = share(retiring.copyWith({.incomes = std::vector{testing::income("salary")}}));
  const auto cash = [](std::vector<std::string> ids) {
    engine::CurrentFinancialState state = engine::CurrentFinancialState::empty(DateTime::utc(2026, 6, 15));
    for (const auto& id : ids)
      state.cashAccounts.push_back(std::make_shared<const engine::SavingAccount>(id, id, 100.0));
    return state;
  };

  // Two cash accounts, so that the source id below proves the first one is taken.
  const engine::FinancialPlanPtr withRule = withSynthesizedSavingsRule(plan, draft, cash({"checking", "spare"}), "me");

  ASSERT_EQ(withRule->autoInvestments.size(), 1u);
  // A cast to a reference throws when the type is wrong, so a different kind of rule fails the
  // test here.
  const auto& rule = dynamic_cast<const engine::FixedAmountAutoInvestment&>(*withRule->autoInvestments[0]);
  EXPECT_EQ(rule.id, synthesizedSavingsRuleId);
  EXPECT_EQ(rule.sourceCashEntityId, "checking");
  EXPECT_EQ(rule.targetInvestmentAccountId, "brokerage");
  EXPECT_EQ(rule.frequency, engine::Frequency::monthly);
  EXPECT_EQ(rule.endAnchor, (engine::RetirementAnchor{.userId = "me"}));
  EXPECT_TRUE(rule.inflationAdjusted);
  SolverRequestSources sources = quickSources();
  // The plan with the added rule goes into the sources. The draft still has no chosen rule, and
  // that is why the request targets the synthesized id.
  sources.plan = withRule;
  const engine::SolverRequest request = buildSolverRequest(draft, sources);
  const auto& variable = dynamic_cast<const engine::SavingsRateVariable&>(*request.variable);
  EXPECT_EQ(variable.targetRuleIds(), std::vector<std::string>{synthesizedSavingsRuleId});

  // No retirement recorded: the rule runs to the plan's end.
  const auto unretired = withSynthesizedSavingsRule(plan, draft, cash({"checking"}), "partner");
  EXPECT_FALSE(unretired->autoInvestments[0]->endAnchor);
  // A chosen rule of the plan's own, or another question, leaves the plan as it is.
  SolverDraft chosen = draft;
  chosen.targetSavingsRuleIds.insert("monthly-id");
  // Compares pointers: the very same plan comes back, not an equal copy.
  EXPECT_EQ(withSynthesizedSavingsRule(plan, chosen, cash({"checking"}), "me"), plan);
  SolverDraft spending = draft;
  spending.question = SolverQuestion::spending;
  // The state has no cash account, yet a spending question isn't refused; the next line shows the
  // same state refused for savings.
  EXPECT_EQ(withSynthesizedSavingsRule(plan, spending, cash({}), "me"), plan);
  EXPECT_THROW(withSynthesizedSavingsRule(plan, draft, cash({}), "me"), UserInputValidationError);
}

}  // namespace
}  // namespace kestrova::app
