/*
 * Collects the household and the current financial state for a run, either as dependencies of the
 * caller or as a plain read.
 */
#include "app/state/projection/run_inputs.h"

#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {

QCoro::Task<RunInputs> watchRunInputs(reactive::Ref& ref) {
  RunInputs inputs;
  inputs.household = co_await ref.selectFuture(globalSettingsProvider,
                                               [](const GlobalSettings& settings) { return settings.userContext; });
  // Watched only once the household has arrived, so a failed settings load ends the call before
  // this point.
  inputs.state = co_await ref.watchFuture(currentFinancialStateProvider);
  co_return inputs;
}

QCoro::Task<RunInputs> readRunInputs(reactive::Ref& ref) {
  RunInputs inputs;
  inputs.state = co_await ref.readFuture(currentFinancialStateProvider);
  inputs.household = (co_await ref.readFuture(globalSettingsProvider)).userContext;
  co_return inputs;
}

}  // namespace kestrova::app
