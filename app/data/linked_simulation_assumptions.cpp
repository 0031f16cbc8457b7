#include "app/data/linked_simulation_assumptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/plan/constant_assumption_generators.h"

namespace kestrova::app {

namespace {

using Kind = engine::AssumptionKind;

// One linked pair: the plan's rate and the setting that follows it.
struct LinkedRate {
  Kind kind;
  double PlanAssumptionsSummary::*planRate;
  std::function<double&(SimulationAssumptionsSettings&)> setting;
};

const std::array<LinkedRate, 6>& linkedRates() {
  static const std::array<LinkedRate, 6> rates{{
      {Kind::inflation, &PlanAssumptionsSummary::inflation,
       [](SimulationAssumptionsSettings& s) -> double& { return s.inflation.mean; }},
      {Kind::capitalGrowthRate, &PlanAssumptionsSummary::capitalGrowth,
       [](SimulationAssumptionsSettings& s) -> double& { return s.capitalGrowthRate.mean; }},
      {Kind::dividendYield, &PlanAssumptionsSummary::dividendYield,
       [](SimulationAssumptionsSettings& s) -> double& { return s.dividendYield; }},
      {Kind::cashInterestRate, &PlanAssumptionsSummary::cashInterest,
       [](SimulationAssumptionsSettings& s) -> double& { return s.cashInterestRate; }},
      {Kind::bondYield, &PlanAssumptionsSummary::bondYield,
       [](SimulationAssumptionsSettings& s) -> double& { return s.bondYield.mean; }},
      {Kind::bondInterestYield, &PlanAssumptionsSummary::bondInterestYield,
       [](SimulationAssumptionsSettings& s) -> double& { return s.bondInterestYield; }},
  }};
  return rates;
}

double settingOf(const SimulationSettings& settings, const LinkedRate& rate) {
  SimulationAssumptionsSettings assumptions = settings.assumptions;
  return rate.setting(assumptions);
}

engine::AssumptionGeneratorPtr constantGenerator(Kind kind, double rate, const engine::DateTime& startDate) {
  switch (kind) {
    case Kind::inflation: return std::make_shared<engine::ConstantInflationGenerator>(rate, startDate);
    case Kind::capitalGrowthRate: return std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(rate);
    case Kind::dividendYield: return std::make_shared<engine::ConstantDividendYieldGenerator>(rate);
    case Kind::cashInterestRate: return std::make_shared<engine::ConstantCashInterestRateGenerator>(rate);
    case Kind::bondYield: return std::make_shared<engine::ConstantBondYieldGenerator>(rate);
    case Kind::bondInterestYield: return std::make_shared<engine::ConstantBondInterestYieldGenerator>(rate);
    default: break;
  }
  throw engine::ArgumentError("Not a linked market rate", "kind");
}

}  // namespace

SimulationSettings syncLinkedSimulationAssumptions(const engine::FinancialPlan& newPlan,
                                                   const engine::FinancialPlan& oldPlan,
                                                   const SimulationSettings& settings) {
  const PlanAssumptionsSummary newRates = summarizePlanAssumptions(newPlan);
  const PlanAssumptionsSummary oldRates = summarizePlanAssumptions(oldPlan);
  SimulationAssumptionsSettings assumptions = settings.assumptions;
  bool changed = false;
  for (const LinkedRate& rate : linkedRates()) {
    const double newRate = newRates.*rate.planRate;
    const double oldRate = oldRates.*rate.planRate;
    double& setting = rate.setting(assumptions);
    if (!(newRate == oldRate) && setting == oldRate) {
      setting = newRate;
      changed = true;
    }
  }
  return changed ? settings.copyWith({.assumptions = assumptions}) : settings;
}

engine::FinancialPlanPtr syncPlanAssumptionsForSimulationSettingsEdit(const SimulationSettings& edited,
                                                                      const engine::FinancialPlanPtr& draft,
                                                                      const SimulationSettings& current) {
  PlanAssumptionsSummary rates = summarizePlanAssumptions(*draft);
  bool changed = false;
  for (const LinkedRate& rate : linkedRates()) {
    const double value = settingOf(edited, rate);
    if (value == settingOf(current, rate)) continue;
    rates.*rate.planRate = value;
    changed = true;
  }
  return changed ? replacePlanAssumptionGenerators(*draft, rates) : draft;
}

engine::FinancialPlanPtr replacePlanAssumptionGenerators(const engine::FinancialPlan& plan,
                                                         const PlanAssumptionsSummary& rates) {
  const auto& linked = linkedRates();
  std::array<bool, 6> placed{};
  std::vector<engine::AssumptionGeneratorPtr> generators;
  for (const auto& generator : plan.assumptionGenerators) {
    const Kind kind = generator->assumptionType();
    const auto found =
        std::find_if(linked.begin(), linked.end(), [&](const LinkedRate& rate) { return rate.kind == kind; });
    if (found == linked.end()) {
      generators.push_back(generator);
      continue;
    }
    const auto index = static_cast<std::size_t>(found - linked.begin());
    if (placed[index]) continue;
    placed[index] = true;
    generators.push_back(constantGenerator(kind, rates.*found->planRate, plan.startDate));
  }
  for (std::size_t index = 0; index < linked.size(); ++index) {
    if (!placed[index])
      generators.push_back(constantGenerator(linked[index].kind, rates.*linked[index].planRate, plan.startDate));
  }
  return std::make_shared<const engine::FinancialPlan>(plan.copyWith({.assumptionGenerators = std::move(generators)}));
}

}  // namespace kestrova::app
