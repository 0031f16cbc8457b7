#pragma once

#include <QFrame>
#include <functional>
#include <vector>

#include "engine/solver/solver_result_records.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class FlowLayout;
class DisclosureSection;
class SolverRuleNote;
class SolverValueCircle;

// Where a Find Answers run ends for the user: while it runs, the best value so far and how far
// the search has narrowed; once it ends, the answer, why, what it changes, the nearby values
// tested and the action that saves it as a plan (quick numbers) or applies it to its plan.
// Built once; each section shows only while its condition holds.
class SolverAnswerCard : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> saveAsPlan;
    std::function<void()> applyToPlan;
  };
  explicit SolverAnswerCard(Actions actions, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);

 private:
  void showResult(const SolverPageInputs& inputs, app::SolverQuestion question);
  void showSavings(const SolverPageInputs& inputs);
  void showNearby(const engine::SolverResult& result, app::SolverQuestion question);
  void showTrace(const engine::SolverResult& result, app::SolverQuestion question);

  Actions actions_;
  QLabel* title_;
  SolverValueCircle* circle_;
  QLabel* headline_;
  QLabel* earlyEstimate_;
  QLabel* error_;
  QWidget* resultSections_;
  QLabel* explanation_;
  SolverRuleNote* taxLiquidity_;
  QWidget* retirementRule_;
  DisclosureSection* retirementQuick_;
  SolverRuleNote* retirementPlan_;
  QLabel* savingsCost_;
  QLabel* savingsSplit_;
  QLabel* savingsOverflow_;
  QLabel* savingsRealTerms_;
  QLabel* totalReturn_;
  QLabel* stale_;
  QLabel* achieved_;
  QFrame* callout_;
  QPushButton* calloutButton_;
  QWidget* nearby_;
  DisclosureSection* trace_;
  std::vector<QLabel*> traceLines_;
  QLabel* nearbyExplanation_;
  QWidget* chipsHost_;
  FlowLayout* chips_;
  std::vector<engine::SolverEvaluationSummary> shownNeighbourhood_;
  std::optional<double> shownAnswer_;
  QPushButton* save_;
  QPushButton* apply_;
};

}  // namespace kestrova::ui
