#pragma once

#include <qcoro/qcorotask.h>
#include <QFrame>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/shaping/projection_row_facts.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "ui/results/scenario_run_selection.h"
#include "ui/theme/app_theme.h"

class QLabel;
class QPushButton;

namespace kestrova::ui {

class ProjectionFieldChart;
template <typename T>
class LabeledDropdown;

// One representative run of a finished simulation for a percentile band (the median at first),
// year by year. The run's detail is re-run after the first frame that needs it, once per run;
// while another run's detail loads, the last one shown stays with a note.
class ScenarioProjectionCard : public QFrame {
  Q_OBJECT

 public:
  using DetailLoader = std::function<QCoro::Task<engine::SimulationRunResult>(engine::SimulationRunResult)>;

  // Without a loader, the plan's simulation re-runs the detail.
  ScenarioProjectionCard(app::reactive::ProviderContainer& container, std::string planId, const AppTheme& theme,
                         DetailLoader loader = {}, QWidget* parent = nullptr);

  void setResult(app::SimulationResultPtr result);
  void selectPercentile(int percentile);

  const ScenarioRunSelection& selection() const { return selection_; }
  std::optional<engine::SimulationRunResult> selectedRun() const;
  QString finalNetWorthText() const;
  QString statusText() const;
  ProjectionFieldChart* chart() const { return chart_; }

 private:
  void scheduleRender();
  void render();
  void loadAfterFrame(engine::SimulationRunResult run);
  QCoro::Task<> load(engine::SimulationRunResult run);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  AppTheme theme_;
  DetailLoader loader_;
  app::SimulationResultPtr result_;
  ScenarioRunSelection selection_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  bool renderQueued_ = false;
  std::shared_ptr<const std::vector<engine::ProjectionPeriodSummary>> shownSummaries_;
  app::AccountTotalsByYear shownTotals_;

  LabeledDropdown<int>* band_ = nullptr;
  QLabel* finalNetWorth_ = nullptr;
  QLabel* stoppedEarly_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* retry_ = nullptr;
  QLabel* noDetail_ = nullptr;
  QLabel* chartHeading_ = nullptr;
  ProjectionFieldChart* chart_ = nullptr;
};

}  // namespace kestrova::ui
