/*
 * Turns a solver draft, together with what the caller gathered about the household, plan and
 * machine, into one engine request. A draft either names a source plan or carries quick inputs,
 * and that choice decides which ids, rates and incomes the helpers read. The question is checked
 * first; then come the plan source, the variable with its search range, one constraint and the
 * simulator settings. Input that fails a check ends in a thrown UserInputValidationError. For
 * savings into an account with no rule chosen, withSynthesizedSavingsRule has to prepare the plan
 * beforehand, since the request refers to that rule by id.
 */
#include "app/state/solver/solver_request_builder.h"

#include <algorithm>

#include "app/data/terminal_net_worth_criteria.h"
#include "app/data/us_state_selection.h"
#include "app/services/app_error_log.h"
#include "app/shaping/user_input_validation_error.h"
#include "engine/plan/auto_investment.h"
#include "engine/solver/monthly_spending_variable.h"
#include "engine/solver/retirement_date_variable.h"
#include "engine/solver/savings_rate_variable.h"
#include "engine/solver/total_stock_return_variable.h"
#include "engine/state/date_anchor.h"

namespace kestrova::app {

namespace {

using engine::Json;

// Both the spending question and the quick savings question reach the quick plan's spending
// through this id, so it has to match the id the engine gives that expense.
constexpr const char* quickLivingExpense = "quick-living-expense";

std::vector<std::string> listOf(const SolverKeySet& keys) {
  return {keys.begin(), keys.end()};
}

// Marked noreturn because callers rely on it: after a failed check they dereference optionals
// without testing them again.
[[noreturn]] void refuse(const std::string& message) {
  throw UserInputValidationError(message);
}

// The app's own checks run first because their messages name the faulty field; the engine's
// validation then covers the rest under one general message.
engine::QuickPlanInputs quickPlanInputs(const SolverDraft& draft) {
  const QuickSolverInputs& quick = draft.quickInputs;
  engine::QuickPlanInputs inputs;
  inputs.primary = {.currentAge = quick.currentAge,
                    .annualIncome = quick.annualIncome,
                    .annualSavings = quick.annualSavings,
                    .retirementAge = quick.retirementAge,
                    .longevityAge = quick.longevityAge,
                    .socialSecurityClaimAge = quick.socialSecurityClaimAge,
                    .annualSocialSecurity = quick.annualSocialSecurity};
  // Spouse figures left in the draft are ignored while includeSpouse is off.
  if (quick.includeSpouse) {
    inputs.spouse = engine::QuickPlanPersonInputs{.currentAge = quick.spouseCurrentAge,
                                                  .annualIncome = quick.spouseAnnualIncome,
                                                  .annualSavings = quick.spouseAnnualSavings};
  }
  inputs.totalSavings = quick.totalSavings;
  inputs.annualSpending = quick.annualSpending;
  inputs.stateCode = quick.stateCode;
  inputs.localityCode = quick.localityCode.value_or("NONE");
  inputs.taxSplit = quick.taxSplit;
  inputs.cashManagementPolicy = draft.cashPolicyOverride.value_or(engine::CashManagementPolicy{});
  inputs.usePreTaxBefore59AndPayPenalty = quick.usePreTaxBefore59AndPayPenalty;
  inputs.taxableCostBasisFraction = quick.taxableCostBasisFraction;
  inputs.allocation = quick.allocation;
  inputs.assumptions = quick.assumptions;
  inputs.planId = "solver-quick-plan-session";
  inputs.planName = "Plan from Solve";
  // All three results are worked out before the loop starts, and the first message found is
  // thrown, so several bad rates are reported one at a time.
  for (const auto& error : {quick.taxableCostBasisValidationError(), quick.bondYieldValidationError(),
                            quick.bondInterestYieldValidationError()}) {
    if (error) refuse(*error);
  }
  try {
    inputs.validate();
  } catch (const engine::ArgumentError&) {
    // The details go to the error log, not to the user. current_exception has to be called inside
    // the handler, while the exception is still active.
    reportUnexpectedError("Validate quick-plan inputs", std::current_exception());
    refuse("Check the household ages, income, spending, savings, and assumptions before trying again.");
  }
  return inputs;
}

// A required return counts as random even when the market model says resampled history. The
// request and the saved plan's settings both ask here, so they agree.
bool usesRandomAnnualRate(const SolverDraft& draft) {
  return draft.question == SolverQuestion::requiredReturn || draft.marketModel == SolverMarketModel::randomAnnualRate;
}

engine::SolverSimulator simulatorOf(const SolverDraft& draft) {
  // This test comes first, so without a success rate to meet the market model has no say.
  if (!draft.requireSuccessRate) return engine::SolverSimulator::deterministic;
  return usesRandomAnnualRate(draft) ? engine::SolverSimulator::randomAnnualRate
                                     : engine::SolverSimulator::historicalBlockBootstrap;
}

Json combosJson(const std::vector<HistoricalInvestmentComboSetting>& combos) {
  Json list = Json::array();
  for (const auto& combo : combos) list.push_back(combo.toJson());
  return list;
}

Json simulatorParams(engine::SolverSimulator simulator, const std::optional<SimulationSettings>& settings) {
  if (simulator == engine::SolverSimulator::historicalBlockBootstrap) {
    // Without settings, the defaults' combos: the S&P 500 and ten-year bonds.
    const SimulationSettings defaults;
    // Binds to one or the other without a copy; the local defaults live until the returned object
    // is built.
    const SimulationSettings& source = settings ? *settings : defaults;
    return {{"includeInflation", true},
            {"includeCapitalGrowth", true},
            {"includeBondYield", true},
            {"stockInvestmentCombos", combosJson(source.stockInvestmentCombos)},
            {"bondInvestmentCombos", combosJson(source.bondInvestmentCombos)}};
  }
  if (simulator == engine::SolverSimulator::randomAnnualRate && settings) {
    return {{"assumptions", settings->assumptions.toEngineOverrides()}};
  }
  return Json::object();
}

// A plan question takes the member picked in the draft, else the primary member, and is refused
// when there is neither. A quick question falls back to quick-primary. An empty id is refused in
// both cases.
engine::SolverVariablePtr retirementVariable(const SolverDraft& draft, const SolverRequestSources& sources) {
  const std::optional<std::string> userId =
      draft.sourcePlanId ? (draft.retirementUserId ? draft.retirementUserId : sources.primaryUserId)
                         : std::optional<std::string>(sources.primaryUserId.value_or("quick-primary"));
  if (!userId || userId->empty()) refuse("Add your details in Settings before solving a retirement date.");
  // In December this passes month 13, which rolls over to January. The indexes are taken from the
  // rolled date, so 31 December 2026 gives January 2027 to January 2047.
  const engine::DateTime nextMonth = engine::DateTime::utc(sources.today.year(), sources.today.month() + 1, 1);
  const int64_t first = engine::calendarMonthIndex(nextMonth.year(), nextMonth.month());
  const int64_t last = engine::calendarMonthIndex(nextMonth.year() + 20, nextMonth.month());
  return std::make_shared<const engine::RetirementDateVariable>(
      *userId, engine::SolverDomain{static_cast<double>(first), static_cast<double>(last), 1, "calendarMonth"});
}

// Searches total returns from 0% to 15% in steps of 0.1%. The standard deviation stays empty
// unless a success rate is required.
engine::SolverVariablePtr requiredReturnVariable(const SolverDraft& draft, const SolverRequestSources& sources) {
  const bool quick = !draft.sourcePlanId;
  const std::optional<SimulationSettings>& settings = sources.simulationSettings;
  double dividendYield = 0.035;
  double growth = 0.065;
  std::optional<double> standardDeviation;
  if (quick) {
    dividendYield = draft.quickInputs.assumptions.dividendYield.value_or(0.035);
    growth = draft.quickInputs.assumptions.capitalGrowthRate.value_or(0.065);
    if (draft.requireSuccessRate) standardDeviation = draft.returnStandardDeviation;
  } else if (!draft.requireSuccessRate) {
    dividendYield = sources.dividendYield.value_or(0.035);
    growth = sources.capitalGrowthRate.value_or(0.065);
  } else {
    // With a success rate the rates come from the plan's simulation settings, not its current
    // rates. Without settings they fall back to 3.5% and 6.5%, and the deviation to the draft's.
    dividendYield = settings ? settings->assumptions.dividendYield : 0.035;
    growth = settings ? settings->assumptions.capitalGrowthRate.mean : 0.065;
    standardDeviation = settings ? settings->assumptions.capitalGrowthRate.stdDev : draft.returnStandardDeviation;
  }
  return std::make_shared<const engine::TotalStockReturnVariable>(
      dividendYield, growth, standardDeviation, engine::SolverDomain{0.0, 0.15, 0.001, "annual total stock return"});
}

// Brings together the rules to scale, the spending rows that pay for them and the income the rate
// is a share of. One step is half a percent: 500 a year on an income of 100000.
engine::SolverVariablePtr savingsVariable(const SolverDraft& draft, const SolverRequestSources& sources) {
  const bool quick = !draft.sourcePlanId;
  std::vector<std::string> targets =
      quick ? quickContributionRuleIds(draft.quickInputs) : listOf(draft.targetSavingsRuleIds);
  // Rules the user chose win over an account. The plan must already hold the rule with this id, so
  // withSynthesizedSavingsRule has to run before the solve.
  if (!quick && targets.empty() && draft.synthesizedSavingsAccountId) targets = {synthesizedSavingsRuleId};
  const std::vector<std::string> offsets =
      quick ? std::vector<std::string>{quickLivingExpense} : listOf(draft.offsetExpenseIds);
  if (offsets.empty()) refuse("Choose at least one spending row for the savings to come out of.");
  if (targets.empty() && !draft.synthesizedSavingsAccountId) {
    refuse("Choose a savings rule to solve, or an account to save into.");
  }
  const QuickSolverInputs& inputs = draft.quickInputs;
  const double income = quick ? inputs.annualIncome + (inputs.includeSpouse ? inputs.spouseAnnualIncome : 0.0)
                              : (sources.plan ? earnedIncomeInFirstFullYear(*sources.plan) : 0.0);
  // The negated comparison refuses NaN as well as zero and negative income; a missing plan arrives
  // here as zero.
  if (!(income > 0)) {
    refuse(
        "Enter your income to solve a savings rate. The answer is a percentage of earned income, so there has "
        "to be some.");
  }
  return std::make_shared<const engine::SavingsRateVariable>(targets, offsets, income,
                                                             engine::SolverDomain{0.0, 0.5, 0.005, "rate"});
}

// Needs a draft whose question is set, which buildSolverRequest checks first. Savings leaves the
// switch for the final return, so the function always ends with a value.
engine::SolverVariablePtr variableOf(const SolverDraft& draft, const SolverRequestSources& sources) {
  switch (*draft.question) {
    case SolverQuestion::spending:
      return std::make_shared<const engine::MonthlySpendingVariable>(
          draft.sourcePlanId ? listOf(draft.targetExpenseIds) : std::vector<std::string>{quickLivingExpense},
          engine::SolverDomain{0, 15000, 100, "$/month"});
    case SolverQuestion::retirement: return retirementVariable(draft, sources);
    case SolverQuestion::requiredReturn: return requiredReturnVariable(draft, sources);
    case SolverQuestion::savings: break;
  }
  return savingsVariable(draft, sources);
}

}  // namespace

std::optional<std::string> solverStateValidationMessage(const SolverDraft& draft,
                                                        const engine::UserAccountContext* household) {
  if (draft.sourcePlanId) return std::nullopt;
  // The household's state fills in when the quick inputs have none; it doesn't replace one that is
  // set but not recognised.
  const std::optional<std::string> code =
      draft.quickInputs.stateCode ? draft.quickInputs.stateCode : (household ? household->stateCode : std::nullopt);
  if (normalizeUsStateSelection(code)) return std::nullopt;
  return "Select your state in Your starting point before solving so state taxes can be calculated.";
}

// Quick inputs are validated before the variable is built from them. The state isn't checked here:
// solverStateValidationMessage is a separate call for the caller.
engine::SolverRequest buildSolverRequest(const SolverDraft& draft, const SolverRequestSources& sources) {
  if (!draft.question) refuse("Choose a question before running the solver.");
  engine::SolverRequest request;
  if (draft.sourcePlanId) {
    request.planSource = engine::ExistingPlanSource{};
  } else {
    request.planSource = engine::QuickInputsPlanSource{quickPlanInputs(draft)};
  }
  // Spending looks for the highest amount that still meets the constraint; the other questions
  // look for the earliest month, the lowest return or the smallest savings rate.
  request.objective = draft.question == SolverQuestion::spending ? engine::SolverObjective::maxFeasible
                                                                 : engine::SolverObjective::minFeasible;
  request.variable = variableOf(draft, sources);
  if (draft.requireSuccessRate) {
    request.constraints = {engine::MinSuccessRate{.id = "minSuccessRate", .threshold = draft.minSuccessRate}};
  } else {
    request.constraints = {engine::ProjectionNeverDepletes{.id = "projectionNeverDepletes"}};
  }
  const engine::SolverSimulator simulator = simulatorOf(draft);
  request.evaluation.simulator = simulator;
  request.evaluation.simulatorParams = simulatorParams(simulator, sources.simulationSettings);
  request.evaluation.runCount =
      simulator == engine::SolverSimulator::deterministic ? std::nullopt : std::optional<int64_t>(500);
  // Passing a value is what adds the floor, whatever its size: 0 still counts, while an amount
  // that is set but not required is dropped.
  request.evaluation.criteria =
      terminalNetWorthCriteria(draft.requireTerminalNetWorth ? std::optional(draft.terminalNetWorth) : std::nullopt);
  request.evaluation.percentiles = {10, 25, 50, 75, 90};
  request.evaluation.precision = engine::PlanExecutionPrecision::interval(12);
  request.evaluation.parallelism = solverParallelism(sources.processorCount);
  request.evaluation.measureAchievedSuccessRate = true;
  request.evaluation.enablePerPathPruning = false;
  // The fixed seed lets repeated solves start from the same random state. The cap of 24
  // evaluations is far below the 151 amounts from 0 to 15000 by hundreds, so the search can't
  // simply try each one.
  request.options = engine::SolverSearchOptions{.determineDomainAutomatically = true,
                                                .useDeterministicPreSolve = true,
                                                .maxEvaluations = 24,
                                                .wallClockBudget = std::chrono::milliseconds(120'000),
                                                .baseSeed = 42,
                                                .verifyNeighbour = true,
                                                .neighbourReportRadius = 2};
  return request;
}

// Whether a success rate was required plays no part here: a question solved on one deterministic
// projection still saves a random or resampled mode.
SimulationSettings simulationSettingsForSolverDraft(const SolverDraft& draft, const std::string& planId) {
  SimulationSettings settings;
  settings.planId = planId;
  settings.mode = usesRandomAnnualRate(draft) ? SimulationMode::random : SimulationMode::resampled;
  if (draft.requireTerminalNetWorth) settings.terminalNetWorthFloor = draft.terminalNetWorth;
  return settings;
}

// Counts the start year even if the plan begins late in it. For a plan from 2025, a salary
// starting in December 2025 counts in full and one starting on 1 January 2026 not at all.
double earnedIncomeInFirstFullYear(const engine::FinancialPlan& plan) {
  const int64_t year = plan.startDate.toUtc().year();
  const engine::DateTime yearStart = engine::DateTime::utc(year);
  const engine::DateTime nextYearStart = engine::DateTime::utc(year + 1);
  double total = 0;
  for (const engine::IncomePtr& income : plan.incomes) {
    switch (income->type) {
      case engine::IncomeType::salary:
      case engine::IncomeType::sideHustle:
      case engine::IncomeType::rsuGrant:
      case engine::IncomeType::hourlyWage:
      case engine::IncomeType::businessIncome: break;
      // This goes on to the next income, while the break above just leaves the switch and reaches
      // the date test.
      default: continue;
    }
    const engine::DateTime start = income->startDate.value_or(plan.startDate);
    const engine::DateTime end = income->endDate.value_or(plan.endDate);
    if (start.isBefore(nextYearStart) && end.isAfter(yearStart)) total += income->annualAmount;
  }
  return total;
}

// Makes one id per person and bucket with a share above zero; both people use the same split. The
// ids must be spelled as the engine names its quick plan's rules, or the savings rate would have
// nothing to scale.
std::vector<std::string> quickContributionRuleIds(const QuickSolverInputs& inputs) {
  const engine::SavingsTaxSplit split = inputs.taxSplit.value_or(engine::SavingsTaxSplit{});
  std::vector<std::string> people{"primary"};
  if (inputs.includeSpouse) people.push_back("spouse");
  std::vector<std::string> ids;
  for (const std::string& person : people) {
    for (const auto& [bucket, share] : {std::pair{"pretax", split.taxDeferred}, std::pair{"roth", split.taxFree},
                                        std::pair{"taxable", split.taxable}}) {
      if (share > 0) ids.push_back("quick-contribution-" + person + "-" + bucket);
    }
  }
  return ids;
}

// The given plan isn't changed; a copy carries the new rule. The test looks at the draft, not at
// the plan's rules, so a second call on the result would add the same id again.
engine::FinancialPlanPtr withSynthesizedSavingsRule(const engine::FinancialPlanPtr& plan, const SolverDraft& draft,
                                                    const engine::CurrentFinancialState& state,
                                                    const std::optional<std::string>& primaryUserId) {
  // These exits come before the cash check, so a question that needs no new rule isn't refused for
  // want of a cash account. A null plan comes back as null.
  if (!plan || draft.question != SolverQuestion::savings || !draft.targetSavingsRuleIds.empty() ||
      !draft.synthesizedSavingsAccountId) {
    return plan;
  }
  if (state.cashAccounts.empty()) refuse("Add a cash account in Current Financials for the savings to come from.");
  std::optional<engine::DateAnchor> untilRetirement;
  if (primaryUserId) {
    const std::optional<engine::PlanUserMilestone> milestone = plan->milestones.forUser(*primaryUserId);
    if (milestone && milestone->retirementYear) untilRetirement = engine::RetirementAnchor{.userId = *primaryUserId};
  }
  auto rule = std::make_shared<const engine::FixedAmountAutoInvestment>(
      engine::AutoInvestmentParams{.id = synthesizedSavingsRuleId,
                                   .name = "Savings from Find Answers",
                                   .sourceCashEntityId = state.cashAccounts.front()->id,
                                   .targetInvestmentAccountId = *draft.synthesizedSavingsAccountId,
                                   .frequency = engine::Frequency::monthly,
                                   .endAnchor = untilRetirement},
      engine::FixedAmountAutoInvestment::Params{
          .amount = 0, .inflationAdjusted = true, .inflationBaseDate = plan->startDate});
  std::vector<engine::AutoInvestmentPtr> rules = plan->autoInvestments;
  rules.push_back(std::move(rule));
  return std::make_shared<const engine::FinancialPlan>(plan->copyWith({.autoInvestments = std::move(rules)}));
}

// The division drops the remainder, so 7 processors give 3 less 1, which is 2. With one processor
// the result is -1, and the lower bound raises it to 1.
int64_t solverParallelism(int processorCount) {
  return std::max(1, processorCount / 2 - 1);
}

}  // namespace kestrova::app
