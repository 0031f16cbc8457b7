/*
 * Builds the single AssistantPlansRefresh and ties it to the unsaved-edits state, the plan reload
 * and the error log. The refresh calls back into the holder through weak references, and the
 * listener on planDirtyProvider holds the refresh weakly too, so only the provider's value and the
 * dispose callback own it here. A reload goes through the plans notifier and touches the
 * simulation settings only when new plans were published.
 */
#include "app/state/bridge/assistant_plans_refresh_provider.h"

#include "app/services/app_error_log.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/simulation_settings_provider.h"

namespace kestrova::app {

std::shared_ptr<AssistantPlansRefresh> AssistantPlansRefreshHolder::build(reactive::Ref& ref) {
  ref.keepAlive();
  const std::weak_ptr<AssistantPlansRefreshHolder> weakSelf = weak_from_this();
  auto refresh = std::make_shared<AssistantPlansRefresh>(
      unsavedEditsTest(),
      [weakSelf]() -> QCoro::Task<bool> {
        const auto self = weakSelf.lock();
        if (!self || !self->isLive()) co_return false;
        co_return co_await self->reload();
      },
      [](std::exception_ptr error) { reportUnexpectedError("Show AI assistant edits", error); });
  ref.listen(planDirtyProvider,
             [weakRefresh = std::weak_ptr(refresh)](const auto&, const reactive::AsyncValue<bool>& next) {
               const auto refresh = weakRefresh.lock();
               // Only a true value holds back the call: false, and a next without any value, both
               // count as cleared.
               if (refresh && !(next.hasValue() && next.value())) refresh->editsCleared();
             });
  ref.onDispose([refresh] { refresh->dispose(); });
  return refresh;
}

// A holder that is gone counts as having unsaved edits, so nothing reloads for it.
std::function<bool()> AssistantPlansRefreshHolder::unsavedEditsTest() const {
  return [weakSelf = weak_from_this()] {
    const auto self = weakSelf.lock();
    return !self || !self->isLive() || self->ref().read(planDirtyProvider);
  };
}

QCoro::Task<bool> AssistantPlansRefreshHolder::reload() {
  const auto keepAlive = shared_from_this();
  const std::shared_ptr<PlansNotifier> plans = ref().notifier(plansProvider);
  // Passes the test itself and not its result, so edits that begin after this call can still be
  // noticed.
  QCoro::Task<bool> reloading = plans->reloadFromStorage(unsavedEditsTest());
  const bool published = co_await std::move(reloading);
  // The holder may have been disposed during the await, so isLive is asked again before ref is
  // used; the returned result is the same either way.
  if (published && isLive()) ref().invalidate(simulationSettingsProvider);
  co_return published;
}

const reactive::NotifierProvider<AssistantPlansRefreshHolder> assistantPlansRefreshProvider(
    "assistantPlansRefreshProvider");

}  // namespace kestrova::app
