#pragma once

#include <QFrame>
#include <QPointer>
#include <optional>
#include <string>

#include "app/reactive/provider_container.h"
#include "ui/editors/cash_policy_editor.h"
#include "ui/pages/solver/solver_page_inputs.h"
#include "ui/pages/solver/solver_plan_question_form.h"

class QLabel;
class QToolButton;

namespace kestrova::ui {

class SolverConditionsPanel;
class SolverMarketAssumptionsPanel;
class SolverQuickInputsForm;

// "Your inputs": the quick numbers, or what the question needs to know about the saved plan;
// then the portfolio and market assumptions and the conditions. Quick numbers start open and a
// saved plan closed; until the user folds or opens it, a change of source does the same. The
// cash reserve of the question is an override of the plan's cash band, kept in the session.
class SolverInputsCard : public QFrame {
  Q_OBJECT
 public:
  SolverInputsCard(app::reactive::ProviderContainer& container, OpenPlanTab openTab, LinkRowsToRetirement linkRows,
                   QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);
  bool isExpanded() const { return expanded_.value_or(false); }
  void toggle();
  CashPolicyEditor* cashReserve() const { return cashReserve_; }

 private:
  void refreshExpansion();
  void renderCashReserve(const SolverPageInputs& inputs);
  void saveCashReserve(const CashPolicyPtr& policy);

  QToolButton* toggle_;
  QLabel* summary_;
  QWidget* body_;
  SolverQuickInputsForm* quick_;
  SolverPlanQuestionForm* planForm_;
  SolverMarketAssumptionsPanel* market_;
  QPointer<CashPolicyEditor> cashReserve_;
  // The key the cash reserve was made for: the plan's id, or "quick".
  std::string cashReserveKey_;
  // The override the editor emitted last, handed back to it while the session holds it.
  CashPolicyPtr cashOverride_;
  SolverConditionsPanel* conditions_;
  std::optional<bool> expanded_;
  bool userToggled_ = false;
  std::optional<bool> shownWithPlan_;
  app::reactive::ProviderContainer& container_;
};

// The line a folded card shows: "Quick numbers · …" or "From <plan> · …", then the conditions.
QString solverInputsSummary(const app::SolverDraft& draft, const engine::FinancialPlan* sourcePlan);

}  // namespace kestrova::ui
