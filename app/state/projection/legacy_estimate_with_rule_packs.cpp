/*
 * Waits for the watched rule-pack folder, then runs the given estimate there or ends with none.
 */
#include "app/state/projection/legacy_estimate_with_rule_packs.h"

#include "app/services/built_in_data_folders.h"

namespace kestrova::app {

QCoro::Task<std::optional<engine::LegacyValueEstimate>> estimateWithRulePacks(reactive::Ref& ref,
                                                                              LegacyEstimateInFolder estimate) {
  // ref is used only before the first suspension; afterwards the coroutine needs just its own
  // estimate and folder.
  const std::optional<std::string> folder = co_await ref.watchFuture(taxRulePackBaseDirectoryProvider);
  if (!folder) co_return std::nullopt;
  QCoro::Task<engine::LegacyValueEstimate> estimating = estimate(*folder);
  co_return co_await std::move(estimating);
}

}  // namespace kestrova::app
