#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/state/navigation/navigator.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "ui/controls/next_turn_call.h"
#include "ui/controls/reporting_failure.h"
#include "ui/theme/app_theme.h"

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace kestrova::ui {

class AppErrorState;
class NetWorthPercentilesPanel;
class ScenarioProjectionCard;
class SolverPrompt;
class SuccessRateCircle;
class VerdictBlock;
class YearlyNetWorthPercentileChart;

// The Simulation tab of one plan: its simulation settings, a run on request (the button or the
// circle), the verdict against the success-rate target, the distribution of final net worth,
// the yearly percentiles and one representative run. While the household's tax profile is
// incomplete a card that sends the user to Settings stands in its place. Nothing runs by itself.
class SimulationPage : public QWidget {
  Q_OBJECT

 public:
  using ThemeSource = std::function<AppTheme()>;

  SimulationPage(app::reactive::ProviderContainer& container, std::string planId, ThemeSource theme,
                 QWidget* parent = nullptr);

  // Starts a run of the draft, after the focused field committed its text.
  void run();
  // Opens the settings drawer at the window's right edge.
  void openSettings();

  SuccessRateCircle* circle() const { return circle_; }
  QPushButton* runButton() const { return runButton_; }
  ScenarioProjectionCard* scenario() const { return scenario_; }
  YearlyNetWorthPercentileChart* yearlyChart() const { return yearlyChart_; }
  NetWorthPercentilesPanel* distribution() const { return distribution_; }
  VerdictBlock* verdict() const { return verdict_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The yearly card's failure panel while the series failed; none otherwise.
  AppErrorState* yearlyError() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  template <typename P, typename Select>
  void watch(const P& provider, Select select);
  void scheduleSync();
  void sync();
  void build(bool complete);
  QWidget* buildTaxProfileGate();
  QWidget* buildSimulation();
  void syncSimulation();
  void syncYearly(const app::SimulationResultPtr& result);
  void placeHeader();
  void keepScrollPosition(QScrollBar* bar);
  void go(app::NavigationRequest request);
  FailureReport reportFailure(const char* action);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  ThemeSource theme_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  std::optional<bool> shownComplete_;
  QScrollArea* scroll_ = nullptr;
  // Where the page stood when last shown for this plan, until the content is tall enough to go there.
  std::optional<int> scrollToRestore_;

  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> main_;
  QPushButton* runButton_ = nullptr;
  bool runButtonShowsRunning_ = false;
  QLabel* modeDescription_ = nullptr;
  VerdictBlock* verdict_ = nullptr;
  QPointer<SolverPrompt> prompt_;
  QWidget* promptSlot_ = nullptr;
  QBoxLayout* header_ = nullptr;
  SuccessRateCircle* circle_ = nullptr;
  NetWorthPercentilesPanel* distribution_ = nullptr;
  QWidget* errorSlot_ = nullptr;
  QPointer<AppErrorState> error_;
  QWidget* yearlyCard_ = nullptr;
  QLabel* yearlyStatus_ = nullptr;
  QWidget* yearlyLoading_ = nullptr;
  QWidget* yearlyErrorSlot_ = nullptr;
  QPointer<AppErrorState> yearlyError_;
  YearlyNetWorthPercentileChart* yearlyChart_ = nullptr;
  ScenarioProjectionCard* scenario_ = nullptr;
};

}  // namespace kestrova::ui
