#pragma once

#include <functional>

#include "engine/state/saving_account.h"
#include "ui/controls/owner_selector.h"
#include "ui/pages/financials/account_form.h"

namespace kestrova::ui {

class PlanOwnerDropdown;
class TextController;

// Adds or edits a cash account: its name, balance and owner. Saving gives a cash account with
// the edited account's id (a new one when adding); it writes nothing itself.
class CashAccountForm : public AccountForm {
  Q_OBJECT

 public:
  using OnSave = std::function<void(engine::SavingAccountPtr)>;

  CashAccountForm(engine::SavingAccountPtr initial, PlanOwnerOptions owners, OnSave onSave,
                  std::function<void()> onCancel, QWidget* parent = nullptr);

 protected:
  FormSnapshot snapshot() const override;
  std::optional<QString> inputProblem() const override;
  void submit() override;
  void refresh() override;
  std::string saveContext() const override { return "Save cash account"; }

 private:
  engine::SavingAccountPtr initial_;
  PlanOwnerOptions owners_;
  OnSave onSave_;
  TextController* name_;
  TextController* balance_;
  OwnerSelection owner_;
  PlanOwnerDropdown* ownerField_;
};

}  // namespace kestrova::ui
