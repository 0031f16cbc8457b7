#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_selection.h"
#include "ui/controls/next_turn_call.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QScrollArea;

namespace kestrova::ui {

class ExampleAnswerPreview;
class SolverAnswerCard;
class SolverInputsCard;
class SolverQuestionPicker;
class SolverRunControls;
class SolverSourcePicker;

// The Find Answers destination: pick a question and what it is asked of, fill in the inputs and
// conditions, solve on a worker and read the answer; then save a quick-numbers answer as a plan
// or apply a plan's answer to its draft. Everything it shows lives in the solver session, which
// outlives the page; the page is built once and updated in place, its repaints during a run
// held to about 30 a second.
class SolverPage : public QWidget {
  Q_OBJECT
 public:
  explicit SolverPage(app::reactive::ProviderContainer& container, DialogAsker ask = askWithDialog,
                      QWidget* parent = nullptr);
  ~SolverPage() override;

  // Renders what the containers hold now.
  void sync();
  QScrollArea* scrollArea() const { return scroll_; }
  SolverAnswerCard* answerCard() const { return answer_; }

 private:
  void scheduleSync();
  void watchSource(const std::optional<std::string>& planId);
  SolverPageInputs readInputs() const;
  void sessionChanged(const app::SolverSessionState* previous, const app::SolverSessionState& next);
  void revealAnswer();
  void offerToSaveFirstAnswer();
  void saveAsPlan();
  void applyToPlan();
  void openPlanTab(const std::string& planId, app::PlanWorkspaceTab tab);
  void linkRowsToRetirement(const engine::FinancialPlanPtr& plan, const std::string& userId);

  app::reactive::ProviderContainer& container_;
  DialogAsker ask_;
  std::vector<app::reactive::Subscription> watching_;
  std::vector<app::reactive::Subscription> source_;
  std::optional<app::reactive::Subscription> jurisdictions_;
  std::optional<app::reactive::Subscription> searchTrace_;
  std::optional<std::string> watchedSource_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  QElapsedTimer sinceSync_;
  QScrollArea* scroll_;
  QWidget* column_;
  SolverQuestionPicker* questions_;
  SolverSourcePicker* sources_;
  SolverInputsCard* inputs_;
  SolverRunControls* run_;
  SolverAnswerCard* answer_;
  ExampleAnswerPreview* example_;
};

}  // namespace kestrova::ui
