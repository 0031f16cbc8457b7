#include "ui/results/results_panel_binding.h"

#include <QTimer>
#include <algorithm>

#include "app/services/built_in_data_folders.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_view_state.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "ui/results/ask_find_answers.h"

namespace kestrova::ui {
namespace {

const std::string tableSection = "projection-table";

}  // namespace

template <typename P>
void ResultsPanelBinding::watch(const P& provider) {
  auto watcher = std::make_unique<app::reactive::StateWatcher>(container_, provider);
  connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &ResultsPanelBinding::scheduleRefresh);
  watchers_.push_back(std::move(watcher));
}

ResultsPanelBinding::ResultsPanelBinding(app::reactive::ProviderContainer& container, std::string planId,
                                         ResultsPanel* panel)
    : QObject(panel), container_(container), planId_(std::move(planId)), panel_(panel) {
  watch(app::simulationProvider(planId_));
  watch(app::baselineProjectionProvider(planId_));
  watch(app::taxRulePackBaseDirectoryProvider);
  watch(app::moneyDisplayModeProvider);
  watch(app::currentUserContextProvider);
  watch(app::plansProvider);
  watch(app::planReviewProvider(planId_));
  watch(app::planSimulationProvider(planId_));
  watch(app::projectionVisibleColumnsProvider(planId_));
  watch(app::projectionVisibleUserIdsProvider(planId_));
  watch(app::projectionChartFieldProvider);
  watch(app::projectionCompareBaselineProvider);
  watch(app::projectionShowEmptyColumnsProvider(planId_));
  watch(app::assumptionsExpansionProvider(planId_));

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
    act([&] { askFindAnswersAboutPlan(container_, planId_, question); });
  });
  refresh();
}

void ResultsPanelBinding::act(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception&) {
    if (panel_) panel_->reportUnexpected("update the projection view", std::current_exception());
  }
}

void ResultsPanelBinding::scheduleRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    refresh();
  });
}

std::optional<engine::LegacyValueEstimate> ResultsPanelBinding::legacyEstimate(
    LegacyCache& cache, const PlanProjectionRunPtr& run, const std::optional<std::string>& folder) {
  if (!run || !run->finalFinancialSnapshot || !folder) return std::nullopt;
  if (cache.run != run || cache.folder != *folder) {
    cache = {run, *folder, std::nullopt};
    try {
      cache.estimate = engine::LegacyValueCalculator::estimate(*run, *folder);
    } catch (const std::exception&) {
      // A run the tax rules cannot judge simply has no legacy value to show.
    }
  }
  return cache.estimate;
}

void ResultsPanelBinding::refresh() {
  if (!panel_) return;
  try {
    ResultsPanelInputs inputs;
    const auto projection = container_.read(app::simulationProvider(planId_));
    if (projection.hasError()) {
      inputs.projection = ResultsPanelInputs::Projection::failed;
      inputs.error = projection.error();
    } else if (projection.isLoading() || !projection.hasValue()) {
      inputs.projection = ResultsPanelInputs::Projection::loading;
    } else {
      inputs.projection = ResultsPanelInputs::Projection::done;
      inputs.run = projection.value();
    }
    inputs.mode = container_.read(app::moneyDisplayModeProvider);
    inputs.household = container_.read(app::currentUserContextProvider);

    if (const auto plans = container_.read(app::plansProvider); plans.hasValue() && !plans.hasError()) {
      const auto& list = plans.value();
      const auto found = std::ranges::find_if(list, [&](const auto& plan) { return plan->id == planId_; });
      if (found != list.end()) {
        inputs.milestones = (*found)->milestones;
        inputs.benefits = (*found)->socialSecurityBenefits;
      }
    }
    inputs.visibleColumns = container_.read(app::projectionVisibleColumnsProvider(planId_));
    inputs.visibleUserIds = container_.read(app::projectionVisibleUserIdsProvider(planId_));
    inputs.chartColumn = container_.read(app::projectionChartFieldProvider);
    inputs.showEmptyColumns = container_.read(app::projectionShowEmptyColumnsProvider(planId_));
    inputs.tableExpanded = container_.read(app::assumptionsExpansionProvider(planId_)).contains(tableSection);

    const auto review = container_.read(app::planReviewProvider(planId_));
    inputs.hasCalculationChanges =
        review.hasValue() && !review.hasError() && !review.isLoading() && review.value().hasCalculationChanges();
    inputs.compareBaseline = inputs.hasCalculationChanges && container_.read(app::projectionCompareBaselineProvider);
    if (inputs.compareBaseline) {
      const auto baseline = container_.read(app::baselineProjectionProvider(planId_));
      inputs.baselineLoading = baseline.isLoading();
      inputs.baselineFailed = baseline.hasError();
      if (!baseline.isLoading() && !baseline.hasError() && baseline.hasValue()) inputs.baseline = baseline.value();
    }
    if (const auto simulation = container_.read(app::planSimulationProvider(planId_));
        !simulation.isLoading() && !simulation.hasError() && simulation.hasValue()) {
      if (const auto& result = simulation.value()) inputs.simulation = result;
    }
    std::optional<std::string> folder;
    if (const auto found = container_.read(app::taxRulePackBaseDirectoryProvider);
        !found.isLoading() && !found.hasError() && found.hasValue()) {
      folder = found.value();
    }
    inputs.legacy = legacyEstimate(draftLegacy_, inputs.run, folder);
    inputs.baselineLegacy = legacyEstimate(baselineLegacy_, inputs.baseline, folder);
    if (inputs.run) inputs.startingNetWorth = app::calculateSnapshotTotals(inputs.run->baseSnapshot).netWorth;
    panel_->setInputs(std::move(inputs));
  } catch (const std::exception&) {
    panel_->setInputs({.projection = ResultsPanelInputs::Projection::failed, .error = std::current_exception()});
  }
}

}  // namespace kestrova::ui
