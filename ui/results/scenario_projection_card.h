#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/shaping/money_display_mode.h"
#include "app/shaping/projection_row_facts.h"
#include "app/shaping/projection_view_selection.h"
#include "app/state/projection/legacy_balances_estimate_provider.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "ui/controls/next_turn_call.h"
#include "ui/results/scenario_run_selection.h"
#include "ui/theme/app_theme.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace kestrova::ui {

class ProjectionFieldChart;
class ScenarioDetailTable;
template <typename T>
class LabeledDropdown;

// One representative run of a finished simulation for a percentile band (the median at first),
// year by year: one column as a chart, the table under its toolbar and the legacy value. The
// run's detail is re-run after the first frame that needs it, once per run; while another run's
// detail loads, the last one shown stays with a note.
class ScenarioProjectionCard : public QWidget {
  Q_OBJECT

 public:
  using DetailLoader = std::function<QCoro::Task<engine::SimulationRunResult>(engine::SimulationRunResult)>;

  // Without a loader, the plan's simulation re-runs the detail.
  ScenarioProjectionCard(app::reactive::ProviderContainer& container, std::string planId, const AppTheme& theme,
                         DetailLoader loader = {}, QWidget* parent = nullptr);

  void setResult(app::SimulationResultPtr result);
  void selectPercentile(int percentile);
  // The page that scrolls the card: the year-by-year table's header and sideways scroll bar
  // stay at its edges while the table's rows are on screen.
  void pinTableTo(QScrollArea* page);

  const ScenarioRunSelection& selection() const { return selection_; }
  std::optional<engine::SimulationRunResult> selectedRun() const;
  QString finalNetWorthText() const;
  QString statusText() const;
  ProjectionFieldChart* chart() const { return chart_; }
  LabeledDropdown<app::ProjectionColumn>* chartField() const { return chartField_; }
  ScenarioDetailTable* detailTable() const { return detail_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  void scheduleRender();
  void render();
  void chooseChartColumn(app::ProjectionColumn column);
  void renderStatus(const std::optional<engine::SimulationRunResult>& run);
  void renderDetail(const engine::SimulationRunResult& run, app::MoneyDisplayMode mode);
  std::optional<engine::LegacyValueEstimate> legacyEstimate(const engine::SimulationRunResult& run);
  void loadAfterFrame(engine::SimulationRunResult run);
  QCoro::Task<> load(engine::SimulationRunResult run);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  AppTheme theme_;
  DetailLoader loader_;
  app::SimulationResultPtr result_;
  ScenarioRunSelection selection_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextRender_{this, [this] { render(); }};
  std::shared_ptr<const std::vector<engine::ProjectionPeriodSummary>> shownSummaries_;
  // Of the run the shown summaries belong to.
  std::shared_ptr<const app::AccountTotalsByYear> shownTotals_;
  std::optional<engine::LegacyValueEstimate> shownLegacy_;
  // The estimate of the run with detail, watched while it is shown.
  std::optional<app::LegacyBalances> legacyKey_;
  std::unique_ptr<app::reactive::StateWatcher> legacyWatcher_;

  LabeledDropdown<int>* band_ = nullptr;
  QLabel* finalNetWorth_ = nullptr;
  QLabel* stoppedEarly_ = nullptr;
  QWidget* statusBox_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* retry_ = nullptr;
  QLabel* noDetail_ = nullptr;
  QWidget* chartHeadingRow_ = nullptr;
  QLabel* chartHeading_ = nullptr;
  LabeledDropdown<app::ProjectionColumn>* chartField_ = nullptr;
  ProjectionFieldChart* chart_ = nullptr;
  ScenarioDetailTable* detail_ = nullptr;
};

}  // namespace kestrova::ui
