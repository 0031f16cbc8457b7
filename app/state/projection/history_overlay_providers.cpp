/*
 * Builds the overlay that compares recorded net worth with a projection of the default plan. The
 * user's choices live in a notifier; the history comes from the database, and a family keyed by
 * anchor runs the plan from the first or last recorded day. The final provider joins these into
 * one overlay and starts the projection only while the overlay is visible. Since providers can be
 * disposed during an await, liveness is checked before work continues after several of them.
 */
#include "app/state/projection/history_overlay_providers.h"

#include "app/data/financial_history_repository.h"
#include "app/data/row_time_texts.h"
#include "app/plan/plan_run_preparation.h"
#include "app/reactive/ref.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {

HistoryOverlayView HistoryOverlayViewNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  return {};
}

// Returns what was stored, so a caller sees at once any field that was adjusted along with its
// own.
HistoryOverlayView HistoryOverlayViewNotifier::show(HistoryOverlayView view) {
  setState(view);
  return view;
}

HistoryOverlayView HistoryOverlayViewNotifier::setVisible(bool visible) {
  HistoryOverlayView view = state();
  view.visible = visible;
  return show(view);
}

HistoryOverlayView HistoryOverlayViewNotifier::setHorizon(HistoryOverlayHorizon horizon) {
  HistoryOverlayView view = state();
  view.horizon = horizon;
  return show(view);
}

HistoryOverlayView HistoryOverlayViewNotifier::setAnchor(HistoryOverlayAnchor anchor) {
  HistoryOverlayView view = state();
  view.anchor = anchor;
  // Works in one direction only: going back to the first snapshot keeps five years, and a horizon
  // already at ten years is left alone.
  if (anchor == HistoryOverlayAnchor::latestSnapshot && view.horizon == HistoryOverlayHorizon::now) {
    view.horizon = HistoryOverlayHorizon::fiveYears;
  }
  return show(view);
}

const reactive::NotifierProvider<HistoryOverlayViewNotifier> historyOverlayViewProvider("historyOverlayViewProvider");

const reactive::FutureProvider<std::vector<NetWorthHistoryPoint>> financialHistoryProvider(
    "financialHistoryProvider", [](reactive::Ref& ref) -> QCoro::Task<std::vector<NetWorthHistoryPoint>> {
      // The database is the sole dependency, so replacing it loads the history again.
      const std::shared_ptr<TavorinDatabase> database = ref.watch(tavorinDatabaseProvider);
      co_return FinancialHistoryRepository(database.get()).loadNetWorthHistory();
    });

const reactive::Family<reactive::FutureProvider<PlanProjectionRunPtr>, HistoryOverlayAnchor>
    historyOverlayProjectionProvider(
        "historyOverlayProjectionProvider",
        [](reactive::Ref& ref, const HistoryOverlayAnchor& anchor) -> QCoro::Task<PlanProjectionRunPtr> {
          const engine::FinancialPlanPtr plan = ref.watch(defaultPlanProvider);
          // Without a plan the history is not even requested.
          if (!plan) co_return PlanProjectionRunPtr();
          const std::vector<NetWorthHistoryPoint> history = co_await ref.watchFuture(financialHistoryProvider);
          if (history.empty() || !ref.isLive()) co_return PlanProjectionRunPtr();
          // Refers into the local history, which has to live as long as day is used, down to the
          // runner call. With a single recorded day both anchors give the same run.
          const std::string& day =
              anchor == HistoryOverlayAnchor::firstSnapshot ? history.front().day : history.back().day;
          std::optional<engine::CurrentFinancialState> recorded =
              ref.watch(currentFinancialStateServiceProvider)->loadAsOfDay(day);
          if (!recorded) co_return PlanProjectionRunPtr();
          // Selects the household alone, so that changes to other settings do not start the
          // projection again.
          const HouseholdPtr household = co_await ref.selectFuture(
              globalSettingsProvider, [](const GlobalSettings& settings) { return settings.userContext; });
          if (!ref.isLive()) co_return PlanProjectionRunPtr();
          const auto state = std::make_shared<const engine::CurrentFinancialState>(std::move(*recorded));
          // Held in a local for the whole await: if the runner is a coroutine lambda, its captures
          // live in this object and not in the coroutine's frame.
          const ProjectionRunner runner = ref.read(projectionRunnerProvider);
          // The run starts on the recorded day rather than today: a day of 2024-01-01 starts it at
          // that date in UTC.
          co_return co_await runner(preparePlanForRun(plan, *state, household.get()), state, household,
                                    parseDayText(day));
        });

const reactive::FutureProvider<HistoryOverlay> historyOverlayProvider(
    "historyOverlayProvider", [](reactive::Ref& ref) -> QCoro::Task<HistoryOverlay> {
      const HistoryOverlayView view = ref.watch(historyOverlayViewProvider);
      // Read and not watched, so passing time alone does not rebuild the overlay.
      const engine::DateTime now = ref.read(clockProvider)().toUtc();
      const std::vector<NetWorthHistoryPoint> history = co_await ref.watchFuture(financialHistoryProvider);
      std::vector<HistoryActualPoint> actual;
      for (const NetWorthHistoryPoint& point : history) actual.push_back({parseDayText(point.day), point.netWorth});
      // Leaves before the projection is watched, so a hidden overlay costs no run. The settings
      // are not loaded at this point, which is why a fixed money mode is passed.
      if (!view.visible || !ref.isLive()) {
        co_return buildHistoryOverlay(actual, view.anchor, MoneyDisplayMode::futureMoney, view.horizon, "", nullptr,
                                      now);
      }
      const engine::FinancialPlanPtr plan = ref.watch(defaultPlanProvider);
      // Null when there is no plan or no recorded state; the overlay is still built, with an empty
      // plan name.
      const PlanProjectionRunPtr projection = co_await ref.watchFuture(historyOverlayProjectionProvider(view.anchor));
      if (!ref.isLive()) co_return HistoryOverlay{};
      const GlobalSettings settings = co_await ref.watchFuture(globalSettingsProvider);
      // Without a household the retirement day is worked out from an empty list of users.
      const std::vector<engine::UserProfile> users =
          settings.userContext ? settings.userContext->users : std::vector<engine::UserProfile>{};
      co_return buildHistoryOverlay(actual, view.anchor, settings.moneyDisplayMode, view.horizon,
                                    plan ? plan->name : "", projection.get(), now,
                                    planRetirementDay(plan.get(), users));
    });

}  // namespace kestrova::app
