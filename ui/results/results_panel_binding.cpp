#include "ui/results/results_panel_binding.h"

#include <QTimer>
#include <algorithm>

#include "app/state/global_settings_provider.h"
#include "app/state/plan_checks.h"
#include "app/state/plan_review_provider.h"
#include "app/state/plan_simulation_provider.h"
#include "app/state/plans_provider.h"
#include "app/state/simulation_provider.h"

namespace kestrova::ui {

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
  watch(app::moneyDisplayModeProvider);
  watch(app::currentUserContextProvider);
  watch(app::plansProvider);
  watch(app::planReviewProvider(planId_));
  watch(app::draftPlanProvider(planId_));
  watch(app::planSimulationProvider(planId_));
  connect(panel, &ResultsPanel::compareToggled, this, [this](bool compare) {
    compareBaseline_ = compare;
    scheduleRefresh();
  });
  connect(panel, &ResultsPanel::chartColumnChosen, this, [this](app::ProjectionColumn column) {
    chartColumn_ = column;
    scheduleRefresh();
  });
  connect(panel, &ResultsPanel::tableToggled, this, [this] {
    tableExpanded_ = !tableExpanded_;
    scheduleRefresh();
  });
  connect(panel, &ResultsPanel::showEmptyColumnsToggled, this, [this] {
    showEmptyColumns_ = !showEmptyColumns_;
    scheduleRefresh();
  });
  refresh();
}

void ResultsPanelBinding::scheduleRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    refresh();
  });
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

    engine::FinancialPlanPtr stored;
    if (const auto plans = container_.read(app::plansProvider); plans.hasValue() && !plans.hasError()) {
      const auto& list = plans.value();
      const auto found = std::ranges::find_if(list, [&](const auto& plan) { return plan->id == planId_; });
      if (found != list.end()) stored = *found;
    }
    if (stored) {
      inputs.milestones = stored->milestones;
      inputs.benefits = stored->socialSecurityBenefits;
      const engine::FinancialPlanPtr draft = container_.read(app::draftPlanProvider(planId_));
      const auto& settings = draft ? draft->projectionViewSettings : stored->projectionViewSettings;
      inputs.visibleColumns = app::visibleProjectionColumns(settings);
      inputs.visibleUserIds = app::visibleProjectionUserIds(settings, inputs.household.get());
    } else {
      inputs.visibleUserIds = app::visibleProjectionUserIds(std::nullopt, inputs.household.get());
    }

    const auto review = container_.read(app::planReviewProvider(planId_));
    inputs.hasCalculationChanges =
        review.hasValue() && !review.hasError() && !review.isLoading() && review.value().hasCalculationChanges();
    inputs.compareBaseline = compareBaseline_;
    if (inputs.hasCalculationChanges && compareBaseline_) {
      const auto baseline = container_.read(app::baselineProjectionProvider(planId_));
      inputs.baselineLoading = baseline.isLoading();
      inputs.baselineFailed = baseline.hasError();
      if (!baseline.isLoading() && !baseline.hasError() && baseline.hasValue()) inputs.baseline = baseline.value();
    }
    if (const auto simulation = container_.read(app::planSimulationProvider(planId_));
        !simulation.isLoading() && !simulation.hasError() && simulation.hasValue()) {
      if (const auto& result = simulation.value()) inputs.simulation = result;
    }
    if (inputs.run) inputs.startingNetWorth = app::calculateSnapshotTotals(inputs.run->baseSnapshot).netWorth;
    inputs.chartColumn = chartColumn_;
    inputs.showEmptyColumns = showEmptyColumns_;
    inputs.tableExpanded = tableExpanded_;
    panel_->setInputs(std::move(inputs));
  } catch (const std::exception&) {
    panel_->setInputs({.projection = ResultsPanelInputs::Projection::failed, .error = std::current_exception()});
  }
}

}  // namespace kestrova::ui
