/*
 * Links one plan's state containers to its results panel, in both directions. The small selector
 * functions reduce a container's value to what the panel needs; the constructor hands them to
 * watchers, and a change in a selected part queues a refresh. The refresh reads the containers
 * again through the same selectors, builds a complete new input and hands it over, so nothing is
 * patched piece by piece. Choices made in the panel are written to the containers, not to the
 * panel, and come back to it through that same refresh. Legacy estimates are watched separately,
 * because their provider depends on the run that is current.
 */
#include "ui/results/results_panel_binding.h"

#include <algorithm>

#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/legacy_value_estimate_provider.h"
#include "app/state/projection/projection_view_state.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "ui/controls/reporting_failure.h"
#include "ui/results/ask_find_answers.h"
#include "ui/results/stored_plan_facts.h"

namespace kestrova::ui {
namespace {

// Key of the table's entry in the plan's expanded ids. Reading the state and toggling it must use
// the same key, or a click would change an entry that the refresh never looks at.
const std::string tableSection = "projection-table";
const std::string viewAction = "update the projection view";

// Loading and error are tested as well as the value, so a value held during a reload or beside an
// error does not count. Callers rely on this before they call value().
template <typename T>
bool settled(const app::reactive::AsyncValue<T>& value) {
  return !value.isLoading() && !value.hasError() && value.hasValue();
}

// What the panel takes of each container: the same reading chooses what to watch and fills the input.

struct ProjectionOutcome {
  // The default matters: projectionIn returns an empty outcome to say "loading".
  ResultsPanelInputs::Projection projection = ResultsPanelInputs::Projection::loading;
  PlanProjectionRunPtr run;
  std::exception_ptr error;
  bool operator==(const ProjectionOutcome&) const = default;
};

// The error is tested first, so a container that reports an error and loading together shows as
// failed. A run is handed out only when neither applies.
ProjectionOutcome projectionIn(const app::reactive::AsyncValue<PlanProjectionRunPtr>& projection) {
  if (projection.hasError()) return {ResultsPanelInputs::Projection::failed, nullptr, projection.error()};
  if (projection.isLoading() || !projection.hasValue()) return {};
  return {ResultsPanelInputs::Projection::done, projection.value(), nullptr};
}

// Equality compares the run by pointer, so a new run object counts as a change even if its figures
// are the same.
struct BaselineOutcome {
  PlanProjectionRunPtr run;
  bool loading = false;
  bool failed = false;
  bool operator==(const BaselineOutcome&) const = default;
};

// The flags are passed on as they are, while the run is given only once settled; a null run with
// both flags false means there is simply no baseline value.
BaselineOutcome baselineIn(const app::reactive::AsyncValue<PlanProjectionRunPtr>& baseline) {
  return {settled(baseline) ? baseline.value() : nullptr, baseline.isLoading(), baseline.hasError()};
}

// False while the review state is loading or failed.
bool calculationChangesIn(const app::reactive::AsyncValue<app::PlanReviewState>& review) {
  return settled(review) && review.value().hasCalculationChanges();
}

// Null stands for loading, failed and absent alike; the panel's input has no separate field for a
// failed simulation.
app::SimulationResultPtr simulationIn(const app::reactive::AsyncValue<app::SimulationResultPtr>& simulation) {
  return settled(simulation) ? simulation.value() : nullptr;
}

bool tableExpandedIn(const app::ExpandedIds& expanded) {
  return expanded.contains(tableSection);
}

// Where a run's estimate stands; each estimate is worked out anew, so a new one passes through
// loading on its way.
enum class LegacyStage { loading, failed, settled };

LegacyStage legacyStageIn(const app::reactive::AsyncValue<std::optional<engine::LegacyValueEstimate>>& estimate) {
  if (estimate.hasError()) return LegacyStage::failed;
  return estimate.isLoading() ? LegacyStage::loading : LegacyStage::settled;
}

// Selector for containers whose value the panel takes in full, so any change of that value counts.
template <typename T>
T whole(const T& value) {
  return value;
}

}  // namespace

// The caller owns the watcher, and destroying it also ends its connection. That is how
// legacyEstimate stops listening to a run that has been replaced.
template <typename P, typename Select>
std::unique_ptr<app::reactive::StateWatcher> ResultsPanelBinding::watcherOf(const P& provider, Select select) {
  auto watcher = std::make_unique<app::reactive::StateWatcher>(container_, provider, std::move(select));
  connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &ResultsPanelBinding::scheduleRefresh);
  return watcher;
}

template <typename P, typename Select>
void ResultsPanelBinding::watch(const P& provider, Select select) {
  watchers_.push_back(watcherOf(provider, std::move(select)));
}

// The panel becomes the Qt parent and so deletes the binding with itself. The container is held by
// reference and must outlive the binding. Watchers are set up before the first refresh, which runs
// directly so that the panel has its input when the constructor returns.
ResultsPanelBinding::ResultsPanelBinding(app::reactive::ProviderContainer& container, std::string planId,
                                         ResultsPanel* panel)
    : QObject(panel), container_(container), planId_(std::move(planId)), panel_(panel) {
  watch(app::simulationProvider(planId_), projectionIn);
  // Watched even while no comparison is shown; refresh decides whether the baseline is read.
  watch(app::baselineProjectionProvider(planId_), baselineIn);
  watch(app::moneyDisplayModeProvider, whole<app::MoneyDisplayMode>);
  watch(app::currentUserContextProvider, whole<std::shared_ptr<const engine::UserAccountContext>>);
  // storedPlanFacts(planId_) yields a selector bound to this plan; refresh applies the same one to
  // the full plans value.
  watch(app::plansProvider, storedPlanFacts(planId_));
  watch(app::planReviewProvider(planId_), calculationChangesIn);
  watch(app::planSimulationProvider(planId_), simulationIn);
  watch(app::projectionVisibleColumnsProvider(planId_), whole<app::ProjectionColumnSelection>);
  watch(app::projectionVisibleUserIdsProvider(planId_), whole<std::vector<std::string>>);
  watch(app::projectionChartFieldProvider, whole<app::ProjectionColumn>);
  watch(app::projectionCompareBaselineProvider, whole<bool>);
  watch(app::projectionShowEmptyColumnsProvider(planId_), whole<bool>);
  watch(app::assumptionsExpansionProvider(planId_), tableExpandedIn);

  connect(panel, &ResultsPanel::compareToggled, this, [this](bool compare) {
    act([&] { container_.notifier(app::projectionCompareBaselineProvider)->set(compare); });
  });
  connect(panel, &ResultsPanel::chartColumnChosen, this, [this](app::ProjectionColumn column) {
    act([&] { container_.notifier(app::projectionChartFieldProvider)->set(column); });
  });
  connect(panel, &ResultsPanel::tableToggled, this, [this] {
    act([&] { container_.notifier(app::assumptionsExpansionProvider(planId_))->toggle(tableSection); });
  });
  connect(panel, &ResultsPanel::showEmptyColumnsToggled, this,
          [this] { act([&] { container_.notifier(app::projectionShowEmptyColumnsProvider(planId_))->toggle(); }); });
  connect(panel, &ResultsPanel::columnPresetChosen, this, [this](app::ProjectionColumnPreset preset) {
    act([&] { container_.notifier(app::projectionVisibleColumnsProvider(planId_))->applyPreset(preset); });
  });
  connect(panel, &ResultsPanel::columnToggled, this, [this](app::ProjectionColumn column) {
    act([&] { container_.notifier(app::projectionVisibleColumnsProvider(planId_))->toggle(column); });
  });
  connect(panel, &ResultsPanel::allColumnsRequested, this,
          [this] { act([&] { container_.notifier(app::projectionVisibleColumnsProvider(planId_))->showAll(); }); });
  connect(panel, &ResultsPanel::ageColumnToggled, this, [this](const std::string& userId) {
    act([&] { container_.notifier(app::projectionVisibleUserIdsProvider(planId_))->toggle(userId); });
  });
  connect(panel, &ResultsPanel::solverPromptPressed, this, [this](app::SolverQuestion question) {
    // This work is asynchronous and can fail after the handler has returned, where the try block
    // in act would no longer catch it. The failure callback therefore gets its own copy of the
    // guarded panel pointer and does not touch the binding.
    startReportingFailure(askFindAnswersAboutPlan(container_, planId_, question),
                          [panel = panel_](const std::exception_ptr& error) {
                            if (panel) panel->reportUnexpected(viewAction, error);
                          });
  });
  refresh();
}

void ResultsPanelBinding::act(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception&) {
    if (panel_) panel_->reportUnexpected(viewAction, std::current_exception());
  }
}

void ResultsPanelBinding::scheduleRefresh() {
  nextRefresh_.request();
}

// Returns the estimate to show for the run and moves the watch to that run when it has changed.
// Example: with run A's estimate shown, run B arrives and is loading, so A's estimate is returned;
// once B settles, its watcher queues a refresh and B's estimate replaces it.
std::optional<engine::LegacyValueEstimate> ResultsPanelBinding::legacyEstimate(LegacyWatch& watch,
                                                                               const PlanProjectionRunPtr& run) {
  // Without a run, as while the projection loads or no baseline is compared, the watcher and the
  // kept estimate are both dropped. The last estimate therefore carries over only when one run
  // directly follows another.
  if (!run) {
    watch = {};
    return std::nullopt;
  }
  const auto provider = app::legacyValueEstimateProvider({run});
  // Runs are compared by pointer, so a refresh caused by something else, such as a display mode
  // change, keeps the existing watcher.
  if (watch.run != run) {
    // The previous run's container goes with its watcher, and with it any estimate still on its way.
    watch.watcher = watcherOf(provider, legacyStageIn);
    watch.run = run;
  }
  const auto estimate = container_.read(provider);
  if (estimate.hasError()) {
    // A run the tax rules cannot judge simply has no legacy value to show.
    watch.shown.reset();
  } else if (!estimate.isLoading()) {
    // The settled value is itself optional, so an estimate that settles as empty clears the one
    // shown before.
    watch.shown = estimate.value();
  }
  return watch.shown;
}

// Starts from a fresh input each time, so a field that is not filled below falls back to its
// default and keeps nothing from the previous refresh.
void ResultsPanelBinding::refresh() {
  if (!panel_) return;
  try {
    ResultsPanelInputs inputs;
    const ProjectionOutcome projection = projectionIn(container_.read(app::simulationProvider(planId_)));
    inputs.projection = projection.projection;
    inputs.run = projection.run;
    inputs.error = projection.error;
    inputs.mode = container_.read(app::moneyDisplayModeProvider);
    inputs.household = container_.read(app::currentUserContextProvider);
    const StoredPlanFacts stored = storedPlanFacts(planId_)(container_.read(app::plansProvider));
    inputs.milestones = stored.milestones;
    inputs.benefits = stored.benefits;
    inputs.visibleColumns = container_.read(app::projectionVisibleColumnsProvider(planId_));
    inputs.visibleUserIds = container_.read(app::projectionVisibleUserIdsProvider(planId_));
    inputs.chartColumn = container_.read(app::projectionChartFieldProvider);
    inputs.showEmptyColumns = container_.read(app::projectionShowEmptyColumnsProvider(planId_));
    inputs.tableExpanded = tableExpandedIn(container_.read(app::assumptionsExpansionProvider(planId_)));

    inputs.hasCalculationChanges = calculationChangesIn(container_.read(app::planReviewProvider(planId_)));
    // The user's choice counts only while the draft has calculation changes. Otherwise the
    // baseline stays null with both flags false, and the stored choice is left as it was for
    // later.
    inputs.compareBaseline = inputs.hasCalculationChanges && container_.read(app::projectionCompareBaselineProvider);
    if (inputs.compareBaseline) {
      const BaselineOutcome baseline = baselineIn(container_.read(app::baselineProjectionProvider(planId_)));
      inputs.baselineLoading = baseline.loading;
      inputs.baselineFailed = baseline.failed;
      inputs.baseline = baseline.run;
    }
    inputs.simulation = simulationIn(container_.read(app::planSimulationProvider(planId_)));
    // Must come after the run and the baseline are filled in, since those select the estimates.
    // Draft and baseline have separate watches, so a change of one run leaves the other's estimate
    // alone.
    inputs.legacy = legacyEstimate(draftLegacy_, inputs.run);
    inputs.baselineLegacy = legacyEstimate(baselineLegacy_, inputs.baseline);
    // Taken from the snapshot the run started from, so it is available even when the run has no
    // yearly rows.
    if (inputs.run) inputs.startingNetWorth = app::calculateSnapshotTotals(inputs.run->baseSnapshot).netWorth;
    panel_->setInputs(std::move(inputs));
  } catch (const std::exception&) {
    // An exception while gathering the input replaces the whole input with a failed one, so the
    // panel shows the error and not a mix of new and missing values. The watchers stay in place,
    // and a later change can bring the results back.
    panel_->setInputs({.projection = ResultsPanelInputs::Projection::failed, .error = std::current_exception()});
  }
}

}  // namespace kestrova::ui
