#pragma once

#include <functional>

#include "engine/plan/financial_plan.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/owner_selector.h"
#include "ui/editors/flow_item_form.h"

namespace kestrova::ui {

class TextController;

// Adds or edits one income of a plan. An edited income keeps what the form does not show (its
// inflation base date); `onSave` receives the income with its linked dates resolved.
class IncomeForm : public FlowItemForm {
  Q_OBJECT

 public:
  struct Input {
    // None for a new income.
    engine::IncomePtr initial;
    PlanOwnerOptions ownerOptions;
    PlanItemFormContext context;
    std::function<void(engine::IncomePtr)> onSave;
    std::function<void()> onCancel;
  };

  explicit IncomeForm(Input input, QWidget* parent = nullptr);

 protected:
  FormSnapshot snapshot() const override;
  std::optional<QString> inputProblem() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save income"; }

 private:
  void setType(engine::IncomeType type);
  std::optional<bool> storedNetInvestmentIncome() const;

  Input input_;
  engine::IncomeType type_;
  bool netInvestmentIncome_;
  TextController* source_;
  TextController* withholding_;
  ChoiceDropdown<engine::IncomeType>* typeChoice_;
  ChoiceDropdown<bool>* heldChoice_;
  QWidget* heldBlock_;
  QLabel* heldHelp_;
};

}  // namespace kestrova::ui
