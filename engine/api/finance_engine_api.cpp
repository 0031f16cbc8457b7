/*
 * Turns a plan and a financial state into one projection, and lists a rule-pack folder's
 * localities in a fixed order. An ordinary run makes a single pass with summaries and financial
 * snapshots; a batch run makes two over the same prepared plan and returns the second's result.
 */
#include "engine/api/finance_engine_api.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/api/prepared_plan_run.h"
#include "engine/base/errors.h"
#include "engine/runner/run_scratch.h"
#include "engine/simulation/simulation_worker.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

PlanProjectionRun FinanceEngineApi::runPlan(const FinancialPlan& plan,
                                            const CurrentFinancialState& currentFinancialState,
                                            const std::optional<std::string>& taxRulePackBaseDirectory,
                                            const std::optional<UserAccountContext>& userContext,
                                            const RunPlanOptions& options) {
  if (options.batchMode && options.emitDetailedSnapshots) {
    throw ArgumentError("A batch-mode run keeps no detailed snapshots.");
  }
  const PreparedPlanRun prepared(plan, currentFinancialState, taxRulePackBaseDirectory, userContext, options.runStart);
  if (!options.batchMode) {
    return prepared.run(
        {.emitSnapshots = options.emitDetailedSnapshots, .emitSummaries = true, .emitFinancialSnapshots = true});
  }
  std::optional<PlanProjectionRun> replayed;
  // The first run drains the schedule into the cache and the second replays it on the storage the
  // first grew, as a simulation's later runs do.
  RunScratch scratch;
  // Both passes need the same shared schedule and the same scratch, so they stay inside one
  // callback. The first pass's result is dropped; an error in either leaves before the dereference
  // below.
  withSharedEventSchedule([&] {
    prepared.run({}, &scratch);
    replayed = prepared.replayBatchRun(&scratch);
  });
  return std::move(*replayed);
}

std::vector<LocalTaxJurisdictionEntry> FinanceEngineApi::listLocalTaxJurisdictions(
    const std::optional<std::string>& taxRulePackBaseDirectory) {
  const TaxRulePackRepository repository(taxRulePackBaseDirectory);
  std::vector<LocalTaxJurisdictionEntry> entries = repository.manifest()->localJurisdictions;
  // Sorts the caller's copy, not the manifest's list; entries equal in both region and name keep
  // the manifest's order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::tie(a.key.region(), a.name) < std::tie(b.key.region(), b.name);
  });
  return entries;
}

}  // namespace kestrova::engine
