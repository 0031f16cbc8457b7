/*
 * Keeps a projection together with a text key of the inputs it was made from. A reader can compare
 * a freshly built key with the stored one to tell whether the run still matches.
 */
#include "app/state/projection/projection_baseline_cache.h"

#include <fmt/format.h>

#include "app/plan/plan_canonical_json.h"
#include "app/plan/projection_run_anchor.h"

namespace kestrova::app {

std::optional<BaselineProjectionEntry> ProjectionBaselineCache::build(reactive::Ref& ref) {
  // Keeps the stored entry while nobody listens; a fresh build would start again from no entry.
  ref.keepAlive();
  return std::nullopt;
}

const reactive::Family<reactive::NotifierProvider<ProjectionBaselineCache>, std::string>
    projectionBaselineCacheProvider("projectionBaselineCacheProvider");

std::string baselineProjectionKey(const engine::CurrentFinancialState& state, const engine::FinancialPlanPtr& plan,
                                  const engine::UserAccountContext* household) {
  const engine::DateTime anchor = projectionRunAnchor(state);
  // Month and day are padded to two digits: an anchor on 5 March 2031 ends the key with
  // 2031-03-05. The household's "null" keeps the number of parts the same without one.
  return fmt::format("{}|{}|{}|{}-{:02}-{:02}", *financialPlanCalculationSignature(plan), state.toJson().dump(),
                     household ? household->toJson().dump() : "null", anchor.year(), anchor.month(), anchor.day());
}

}  // namespace kestrova::app
