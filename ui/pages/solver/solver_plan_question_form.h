#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_selection.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class SolverRuleNote;

// Check rows kept by id: a row's box, title and subtitle are reused while its id stays.
class SolverCheckList : public QWidget {
  Q_OBJECT
 public:
  struct Row {
    std::string id;
    QString title;
    QString subtitle;
    bool checked = false;
  };
  SolverCheckList(QString keyPrefix, std::function<void(const std::string& id, bool checked)> onToggled,
                  QWidget* parent = nullptr);
  void setRows(const std::vector<Row>& rows, bool enabled);

 private:
  struct Shown {
    QWidget* row;
    QCheckBox* box;
    QLabel* subtitle;
  };
  QString keyPrefix_;
  std::function<void(const std::string&, bool)> onToggled_;
  QVBoxLayout* layout_;
  std::map<std::string, Shown> rows_;
  std::vector<std::string> order_;
};

// Opens one of the source plan's workspace tabs through the navigator.
using OpenPlanTab = std::function<void(const std::string& planId, app::PlanWorkspaceTab tab)>;
// Lets the user end chosen incomes of the plan at a member's retirement.
using LinkRowsToRetirement = std::function<void(const engine::FinancialPlanPtr& plan, const std::string& userId)>;

// What the chosen question needs to know about a saved plan: which expenses may change, whose
// retirement age to show and what ties the plan to a retirement, which savings rule to vary and
// which spending gives way.
class SolverPlanQuestionForm : public QWidget {
  Q_OBJECT
 public:
  SolverPlanQuestionForm(app::reactive::ProviderContainer& container, OpenPlanTab openTab,
                         LinkRowsToRetirement linkRows, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);

 private:
  void editSet(app::SolverKeySet app::SolverDraft::*field, const std::string& id, bool checked);
  void showRetirement(const SolverPageInputs& inputs, bool enabled);
  void showSavings(const SolverPageInputs& inputs, bool enabled);

  app::reactive::ProviderContainer& container_;
  OpenPlanTab openTab_;
  LinkRowsToRetirement linkRows_;
  app::SolverDraft draft_;
  engine::FinancialPlanPtr plan_;
  std::optional<std::string> retirementUser_;
  QLabel* title_;
  QLabel* description_;
  QWidget* spending_;
  QLabel* noExpenses_;
  QPushButton* addExpenses_;
  SolverCheckList* expenses_;
  QWidget* retirement_;
  SolverRuleNote* retirementRule_;
  ChoiceDropdown<std::string>* retirementUserField_;
  QWidget* unlinked_;
  QLabel* unlinkedText_;
  QPushButton* linkButton_;
  QPushButton* openForLink_;
  QWidget* savings_;
  SolverCheckList* savingsRules_;
  QWidget* noRule_;
  ChoiceDropdown<std::string>* saveInto_;
  QLabel* referenceIncome_;
  SolverCheckList* offsets_;
  QLabel* requiredReturn_;
};

}  // namespace kestrova::ui
