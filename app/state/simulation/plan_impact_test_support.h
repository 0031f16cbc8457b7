/*
 * Supplies the two runners the impact providers call, with fixed results that depend on a few
 * inputs, and records each call. Both returned functions hold a pointer to the struct that made
 * them, so it must outlive them and must not be moved or copied away while they are in use.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/state/simulation/plan_impact_providers.h"
#include "engine/base/errors.h"

namespace kestrova::app::testing {

// Runs the test can count. A plan with incomes ends 1,150,000 in today's money (1,440,000 in
// future money), one without 1,200,000 (1,500,000); a plan named "Broken" fails. A simulation
// with more than 300 runs succeeds 87 % of the time, else 82 %.
struct CountingImpactRunners {
  // Plan names in the order the projections were started.
  std::vector<std::string> projections;
  // Run counts from the settings, in the order the simulations were started.
  std::vector<int64_t> simulations;

  ProjectionRunner projection() {
    return [this](engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState>, HouseholdPtr,
                  engine::DateTime) -> QCoro::Task<PlanProjectionRunPtr> {
      // Recorded before the name is checked, so a run that fails is counted too.
      projections.push_back(plan->name);
      // Thrown inside a coroutine, so the failure reaches the caller when it awaits the task.
      if (plan->name == "Broken") throw engine::StateError("refused");
      engine::PlanProjectionRun run{.baseSnapshot = engine::FinancialSnapshot{.date = plan->startDate},
                                    .startDate = plan->startDate,
                                    .endDate = plan->endDate,
                                    .runDate = plan->startDate};
      const bool withIncome = !plan->incomes.empty();
      run.terminalNetWorth = withIncome ? 1'440'000 : 1'500'000;
      run.terminalNetWorthInflationAdjusted = withIncome ? 1'150'000 : 1'200'000;
      run.terminalSnapshotTime = plan->endDate;
      co_return std::make_shared<const engine::PlanProjectionRun>(std::move(run));
    };
  }

  ImpactSimulationRunner simulation() {
    return [this](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState>,
                  SimulationSettings settings, HouseholdPtr) -> QCoro::Task<SimulationResultPtr> {
      simulations.push_back(settings.runCount);
      engine::SimulationResult result{.scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
      // The comparison is strict: exactly 300 runs still give 0.82.
      result.metrics.successRate = settings.runCount > 300 ? 0.87 : 0.82;
      // Only the nominal median is filled in, the same for both sides; the inflation-adjusted
      // percentiles stay unset.
      result.metrics.finalNetWorthPercentiles.insertOrAssign("50", 900'000.0);
      co_return std::make_shared<const engine::SimulationResult>(std::move(result));
    };
  }
};

}  // namespace kestrova::app::testing
