#pragma once

#include <functional>

#include "engine/plan/financial_plan.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/editors/flow_item_form.h"

namespace kestrova::ui {

// Adds or edits one expense of a plan: the income form's amount, frequency and growth rules,
// applied to an expense. An edited expense keeps what the form does not show (payment day,
// vendor, reimbursable flag, inflation base date, notes); `onSave` receives the expense with its
// linked dates resolved.
class ExpenseForm : public FlowItemForm {
  Q_OBJECT

 public:
  struct Input {
    // None for a new expense.
    engine::ExpensePtr initial;
    PlanOwnerOptions ownerOptions;
    PlanItemFormContext context;
    std::function<void(engine::ExpensePtr)> onSave;
    std::function<void()> onCancel;
  };

  explicit ExpenseForm(Input input, QWidget* parent = nullptr);

 protected:
  FormSnapshot snapshot() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save expense"; }

 private:
  Input input_;
  engine::ExpenseType type_;
  ChoiceDropdown<engine::ExpenseType>* typeChoice_;
};

}  // namespace kestrova::ui
