#pragma once

#include <QCheckBox>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/auto_investment.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/editors/plan_item_form.h"

namespace kestrova::ui {

class DatePickerField;
class TextController;

// One of today's accounts as a choice: its id and its name.
struct AccountChoice {
  std::string id;
  QString name;
};

enum class AutoInvestmentStrategy { fixedAmount, incomePercentage };

// Adds or edits one automatic investment of a plan: a fixed amount, or a share of the matching
// incomes, moved from a cash account into an investment account. An edit keeps what the form
// does not show (a fixed amount's inflation adjustment, an income share's named incomes);
// `onSave` receives the rule with its linked dates resolved.
class AutoInvestmentForm : public PlanItemForm {
  Q_OBJECT

 public:
  struct Input {
    // None for a new rule.
    engine::AutoInvestmentPtr initial;
    // Today's cash and investment accounts, in their order.
    std::vector<AccountChoice> cashAccounts;
    std::vector<AccountChoice> investmentAccounts;
    PlanItemFormContext context;
    std::function<void(engine::AutoInvestmentPtr)> onSave;
    std::function<void()> onCancel;
    // Today, from the app's clock: where the date picker of an unset date opens (else at the
    // plan's start).
    std::optional<engine::DateTime> today;
  };

  explicit AutoInvestmentForm(Input input, QWidget* parent = nullptr);

 protected:
  FormSnapshot snapshot() const override;
  bool canSave() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save auto-investment"; }

 private:
  void toggleIncomeType(engine::IncomeType type, bool ticked);
  DatePickerField* plainDateField(bool start, QWidget* parent);

  Input input_;
  AutoInvestmentStrategy strategy_;
  engine::Frequency frequency_;
  std::optional<std::string> sourceCashId_;
  std::optional<std::string> targetInvestmentId_;
  std::vector<engine::IncomeType> incomeTypes_;
  TextController* name_;
  TextController* amount_;
  TextController* percentage_;
  ChoiceDropdown<AutoInvestmentStrategy>* strategyChoice_;
  ChoiceDropdown<std::string>* sourceChoice_ = nullptr;
  ChoiceDropdown<std::string>* targetChoice_ = nullptr;
  ChoiceDropdown<engine::Frequency>* frequencyChoice_;
  QWidget* amountField_;
  QWidget* percentageField_;
  QWidget* incomeTypesBlock_;
  std::vector<std::pair<engine::IncomeType, QCheckBox*>> incomeTypeBoxes_;
  DatePickerField* startDate_;
  DatePickerField* endDate_;
  QWidget* clearStart_;
  QWidget* clearEnd_;
};

}  // namespace kestrova::ui
