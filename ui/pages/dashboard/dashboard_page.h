#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/shaping/solver_question.h"
#include "app/state/navigation/navigator.h"
#include "ui/controls/next_turn_call.h"
#include "ui/dialogs/create_plan_dialog.h"
#include "ui/pages/dashboard/plan_summary_card.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kestrova::ui {

class CoreLoopGuidanceCard;
class FlowLayout;
class MetricTile;
class PlanComparisonTable;
class SolverQuestionCards;
class VerdictBlock;

// The first destination. Without plans a welcome page that leads into Find Answers or to a new
// plan; with plans an overview of all of them: the verdict that compares them, the planner
// checklist of the plan in focus, two headline figures, the comparison table and one card per
// plan, latest start first. While the household's tax profile is complete it watches every
// plan's projection and simulation, so opening it starts the projections that have not run; the
// rows fill in as they arrive. It changes only the selection and the Find Answers question,
// always through the navigator and the Find Answers session.
class DashboardPage : public QWidget {
  Q_OBJECT

 public:
  enum class View { loading, failed, welcome, overview };

  DashboardPage(app::reactive::ProviderContainer& container, NewPlanAsker askNewPlan = askForNewPlan,
                QWidget* parent = nullptr);

  View view() const { return view_; }
  QLabel* subtitle() const { return subtitle_; }
  VerdictBlock* verdict() const { return verdict_; }
  CoreLoopGuidanceCard* checklist() const { return checklist_; }
  PlanComparisonTable* comparison() const { return comparison_; }
  SolverQuestionCards* questionCards() const { return questions_; }
  // The plan cards in the order shown.
  std::vector<PlanSummaryCard*> planCards() const;

 private:
  struct Inputs;

  QWidget* buildWelcome();
  QWidget* buildOverview();
  void scheduleSync();
  void sync();
  Inputs readInputs() const;
  void syncPlanWatchers(const Inputs& inputs);
  void showOverview(const Inputs& inputs);
  void showPlanCards(const Inputs& inputs);
  void showView(View view);
  void createPlan();
  void openPlan(const std::string& planId, std::optional<app::PlanWorkspaceTab> tab = std::nullopt);
  void pickQuestion(app::SolverQuestion question);
  void go(app::NavigationRequest request);
  void run(QCoro::Task<bool> move, const char* action);

  app::reactive::ProviderContainer& container_;
  NewPlanAsker askNewPlan_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  // The projection and simulation of each plan, watched while the tax profile is complete.
  std::map<std::string, std::vector<std::unique_ptr<app::reactive::StateWatcher>>> planWatchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  View view_ = View::loading;
  std::optional<std::string> focusPlanId_;

  QStackedLayout* stack_;
  QWidget* loading_;
  QWidget* failed_;
  QWidget* welcome_ = nullptr;
  QWidget* overview_;
  QLabel* subtitle_ = nullptr;
  VerdictBlock* verdict_ = nullptr;
  CoreLoopGuidanceCard* checklist_ = nullptr;
  MetricTile* planCount_ = nullptr;
  MetricTile* netWorth_ = nullptr;
  PlanComparisonTable* comparison_ = nullptr;
  QWidget* cardsHolder_ = nullptr;
  FlowLayout* cards_ = nullptr;
  std::map<std::string, PlanSummaryCard*> cardsById_;
  std::vector<std::string> cardOrder_;
  SolverQuestionCards* questions_ = nullptr;
};

}  // namespace kestrova::ui
