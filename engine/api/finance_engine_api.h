#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/local_tax_jurisdiction_entry.h"

namespace kestrova::engine {

struct RunPlanOptions {
  // Keep a detailed projection snapshot per year; summaries and year-end financial snapshots
  // are always kept.
  bool emitDetailedSnapshots = false;
  // The moment the run treats as now; the state's own date when absent.
  std::optional<DateTime> runStart;
  // Runs as a simulation run does, to compare the two modes: no snapshots or summaries, and
  // same-time flows merged. The result holds the terminal figures and the stop only; detailed
  // snapshots are refused.
  bool batchMode = false;
};

// The engine's outward door. Holds no state; every operation may be called from any thread.
class FinanceEngineApi {
 public:
  FinanceEngineApi() = delete;

  // Projects the plan once, event by event, in real precision, with the given rule-pack folder,
  // else the default one (TaxRulePackRepository::defaultDirectory), else none. A run that runs
  // out of money comes back with status outOfFunds and the stop's details; errors of anchor
  // resolution, of the runner's set-up and of any handler other than a failed payment are thrown.
  // Batch mode with detailed snapshots, and a plan already over when the run starts
  // (requirePlanEndsAfterRunStart), are ArgumentErrors.
  static PlanProjectionRun runPlan(const FinancialPlan& plan, const CurrentFinancialState& currentFinancialState,
                                   const std::optional<std::string>& taxRulePackBaseDirectory,
                                   const std::optional<UserAccountContext>& userContext,
                                   const RunPlanOptions& options = {});

  // The localities the manifest of the given rule-pack folder, else of the default one, lists,
  // ordered by region code, then by name (byte order); the caller's own copy. Passes on the
  // manifest's errors, and MissingTaxRulePackError when no folder is given and there is no
  // default.
  static std::vector<LocalTaxJurisdictionEntry> listLocalTaxJurisdictions(
      const std::optional<std::string>& taxRulePackBaseDirectory = std::nullopt);
};

}  // namespace kestrova::engine
