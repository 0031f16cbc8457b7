#include "tools/solver_request_reader.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_fields.h"
#include "engine/solver/monthly_spending_variable.h"
#include "engine/solver/retirement_date_variable.h"
#include "engine/solver/savings_rate_variable.h"
#include "engine/solver/total_stock_return_variable.h"

namespace kestrova::tools {

using namespace kestrova::engine;

namespace {

std::vector<std::string> textList(const JsonFields& fields, std::string_view key) {
  std::vector<std::string> texts;
  const Json& list = fields.requiredList(key);
  for (size_t index = 0; index < list.size(); ++index) {
    if (!list[index].is_string()) throw TypeError(fields.pathOf(key, index) + " must be a string");
    texts.push_back(list[index].get<std::string>());
  }
  return texts;
}

SolverDomain readDomain(const JsonFields& fields) {
  fields.allowOnly({"min", "max", "step", "unitLabel"});
  return SolverDomain{fields.requiredNumber("min"), fields.requiredNumber("max"), fields.requiredNumber("step"),
                      fields.optionalText("unitLabel").value_or("")};
}

SolverVariablePtr readVariable(const JsonFields& fields) {
  const auto type = fields.requiredEnum("type", solverVariableTypeNames);
  const SolverDomain domain = readDomain(fields.requiredObject("domain"));
  switch (type) {
    case SolverVariableType::monthlySpending:
      fields.allowOnly({"type", "targetExpenseIds", "mode", "domain"});
      return std::make_shared<MonthlySpendingVariable>(textList(fields, "targetExpenseIds"), domain);
    case SolverVariableType::retirementDate:
      fields.allowOnly({"type", "userId", "domain"});
      return std::make_shared<RetirementDateVariable>(fields.requiredText("userId"), domain);
    case SolverVariableType::totalStockReturn:
      fields.allowOnly({"type", "fixedDividendYield", "currentCapitalGrowthRate", "annualStandardDeviation", "domain"});
      return std::make_shared<TotalStockReturnVariable>(fields.requiredNumber("fixedDividendYield"),
                                                        fields.requiredNumber("currentCapitalGrowthRate"),
                                                        fields.optionalNumber("annualStandardDeviation"), domain);
    case SolverVariableType::savingsRate:
      fields.allowOnly(
          {"type", "targetRuleIds", "offsetExpenseIds", "cashRetainedFraction", "referenceAnnualIncome", "domain"});
      return std::make_shared<SavingsRateVariable>(textList(fields, "targetRuleIds"),
                                                   textList(fields, "offsetExpenseIds"),
                                                   fields.requiredNumber("referenceAnnualIncome"), domain);
    case SolverVariableType::assumptionRate: break;
  }
  throw ArgumentError(fields.pathOf("type") + " assumptionRate is not a variable a request can search");
}

SolverConstraint readConstraint(const JsonFields& fields) {
  const auto type = fields.requiredEnum("type", solverConstraintTypeNames);
  if (type == SolverConstraintType::minSuccessRate) {
    fields.allowOnly({"id", "type", "threshold"});
    return MinSuccessRate{fields.requiredText("id"), fields.requiredNumber("threshold")};
  }
  if (type == SolverConstraintType::projectionNeverDepletes) {
    fields.allowOnly({"id", "type"});
    return ProjectionNeverDepletes{fields.requiredText("id")};
  }
  throw ArgumentError(fields.pathOf("type") + " minTerminalNetWorth is a simulation criterion, not a constraint");
}

QuickPlanPersonInputs readPerson(const JsonFields& fields) {
  fields.allowOnly({"currentAge", "annualIncome", "annualSavings", "retirementAge", "longevityAge",
                    "socialSecurityClaimAge", "annualSocialSecurity"});
  return QuickPlanPersonInputs{
      fields.requiredWholeNumber("currentAge"),     fields.requiredNumber("annualIncome"),
      fields.requiredNumber("annualSavings"),       fields.optionalWholeNumber("retirementAge"),
      fields.optionalWholeNumber("longevityAge"),   fields.optionalWholeNumber("socialSecurityClaimAge"),
      fields.optionalNumber("annualSocialSecurity")};
}

template <typename Fractions>
std::optional<Fractions> readFractions(const JsonFields& fields, std::string_view key,
                                       std::initializer_list<std::string_view> names) {
  if (!fields.has(key)) return std::nullopt;
  const JsonFields part = fields.requiredObject(key);
  part.allowOnly(names);
  std::vector<double> values;
  for (const auto name : names) values.push_back(part.requiredNumber(name));
  return Fractions{values[0], values[1], values[2]};
}

QuickPlanAssumptions readAssumptions(const JsonFields& fields) {
  fields.allowOnly({"inflationRate", "capitalGrowthRate", "dividendYield", "cashInterestRate", "bondYield",
                    "bondInterestYield", "capitalGrowthStandardDeviation", "bondYieldStandardDeviation",
                    "inflationStandardDeviation"});
  return QuickPlanAssumptions{fields.optionalNumber("inflationRate"),
                              fields.optionalNumber("capitalGrowthRate"),
                              fields.optionalNumber("dividendYield"),
                              fields.optionalNumber("cashInterestRate"),
                              fields.optionalNumber("bondYield"),
                              fields.optionalNumber("bondInterestYield"),
                              fields.optionalNumber("capitalGrowthStandardDeviation"),
                              fields.optionalNumber("bondYieldStandardDeviation"),
                              fields.optionalNumber("inflationStandardDeviation")};
}

QuickPlanInputs readQuickInputs(const JsonFields& fields) {
  fields.allowOnly({"primary", "spouse", "totalSavings", "annualSpending", "stateCode", "localityCode", "taxSplit",
                    "cashManagementPolicy", "usePreTaxBefore59AndPayPenalty", "taxableCostBasisFraction", "allocation",
                    "assumptions", "planId", "planName"});
  QuickPlanInputs inputs;
  inputs.primary = readPerson(fields.requiredObject("primary"));
  if (fields.has("spouse")) inputs.spouse = readPerson(fields.requiredObject("spouse"));
  inputs.totalSavings = fields.requiredNumber("totalSavings");
  inputs.annualSpending = fields.requiredNumber("annualSpending");
  inputs.stateCode = fields.optionalText("stateCode");
  inputs.localityCode = fields.optionalText("localityCode").value_or("NONE");
  inputs.taxSplit = readFractions<SavingsTaxSplit>(fields, "taxSplit", {"taxDeferred", "taxFree", "taxable"});
  if (fields.has("cashManagementPolicy")) {
    inputs.cashManagementPolicy = CashRangePolicy::fromJson(fields.requiredObject("cashManagementPolicy").value());
  }
  inputs.usePreTaxBefore59AndPayPenalty = fields.optionalBool("usePreTaxBefore59AndPayPenalty").value_or(false);
  inputs.taxableCostBasisFraction = fields.optionalNumber("taxableCostBasisFraction");
  inputs.allocation = readFractions<QuickPlanAllocation>(fields, "allocation", {"stock", "bond", "cash"});
  if (fields.has("assumptions")) inputs.assumptions = readAssumptions(fields.requiredObject("assumptions"));
  inputs.planId = fields.optionalText("planId").value_or("solver-quick-plan-session");
  inputs.planName = fields.optionalText("planName").value_or("Plan from Solve");
  return inputs;
}

SolverPlanSource readPlanSource(const JsonFields& fields) {
  const std::string type = fields.requiredText("type");
  if (type == "existingPlan") {
    fields.allowOnly({"type"});
    return ExistingPlanSource{};
  }
  if (type == "quickInputs") {
    fields.allowOnly({"type", "inputs"});
    return QuickInputsPlanSource{readQuickInputs(fields.requiredObject("inputs"))};
  }
  throw ArgumentError(fields.pathOf("type") + " \"" + type + "\" is not one of existingPlan, quickInputs");
}

SolverEvaluationSettings readEvaluation(const JsonFields& fields) {
  fields.allowOnly({"simulator", "simulatorParams", "runCount", "criteria", "percentiles", "precision", "parallelism",
                    "measureAchievedSuccessRate", "enablePerPathPruning"});
  SolverEvaluationSettings evaluation;
  evaluation.simulator = fields.requiredEnum("simulator", solverSimulatorNames);
  if (fields.has("simulatorParams")) evaluation.simulatorParams = fields.requiredObject("simulatorParams").value();
  evaluation.runCount = fields.optionalWholeNumber("runCount");
  const Json& criteria = fields.requiredList("criteria");
  for (const Json& criterion : criteria) evaluation.criteria.push_back(SimulationCriterionConfig::fromJson(criterion));
  if (fields.has("precision")) {
    evaluation.precision = PlanExecutionPrecision::fromJson(fields.requiredObject("precision").value());
  }
  if (fields.has("percentiles")) {
    evaluation.percentiles.clear();
    const Json& percentiles = fields.requiredList("percentiles");
    for (size_t index = 0; index < percentiles.size(); ++index) {
      evaluation.percentiles.push_back(numberAt(percentiles[index], fields.pathOf("percentiles", index)));
    }
  }
  evaluation.parallelism = fields.optionalWholeNumber("parallelism").value_or(evaluation.parallelism);
  evaluation.measureAchievedSuccessRate =
      fields.optionalBool("measureAchievedSuccessRate").value_or(evaluation.measureAchievedSuccessRate);
  evaluation.enablePerPathPruning = fields.optionalBool("enablePerPathPruning").value_or(false);
  return evaluation;
}

SolverSearchOptions readOptions(const JsonFields& fields) {
  fields.allowOnly({"determineDomainAutomatically", "useDeterministicPreSolve", "maxEvaluations", "wallClockBudgetMs",
                    "baseSeed", "verifyNeighbour", "neighbourReportRadius"});
  SolverSearchOptions options;
  options.determineDomainAutomatically = fields.optionalBool("determineDomainAutomatically").value_or(false);
  options.useDeterministicPreSolve =
      fields.optionalBool("useDeterministicPreSolve").value_or(options.useDeterministicPreSolve);
  options.maxEvaluations = fields.optionalWholeNumber("maxEvaluations").value_or(options.maxEvaluations);
  options.wallClockBudget = std::chrono::milliseconds(
      fields.optionalWholeNumber("wallClockBudgetMs").value_or(options.wallClockBudget.count()));
  options.baseSeed = fields.optionalWholeNumber("baseSeed");
  options.verifyNeighbour = fields.optionalBool("verifyNeighbour").value_or(options.verifyNeighbour);
  options.neighbourReportRadius =
      fields.optionalWholeNumber("neighbourReportRadius").value_or(options.neighbourReportRadius);
  return options;
}

}  // namespace

SolverRequest readSolverRequest(const Json& document) {
  requireJsonNestingWithinLimit(document);
  const JsonFields fields(document, "");
  fields.allowOnly({"planSource", "objective", "variable", "constraints", "evaluation", "options"});
  SolverRequest request;
  request.planSource = readPlanSource(fields.requiredObject("planSource"));
  request.objective = fields.requiredEnum("objective", solverObjectiveNames);
  request.variable = readVariable(fields.requiredObject("variable"));
  const Json& constraints = fields.requiredList("constraints");
  for (size_t index = 0; index < constraints.size(); ++index) {
    request.constraints.push_back(readConstraint(JsonFields(constraints[index], fields.pathOf("constraints", index))));
  }
  request.evaluation = readEvaluation(fields.requiredObject("evaluation"));
  if (fields.has("options")) request.options = readOptions(fields.requiredObject("options"));
  return request;
}

}  // namespace kestrova::tools
