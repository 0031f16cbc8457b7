/*
 * Collects the name, balance and owner of one cash account and hands a finished account to the
 * onSave callback. The two texts live in controllers and the owner in owner_, which the owner
 * dropdown is given by pointer. The AccountForm base works through the overrides here: snapshot()
 * gives the entries as comparable values, inputProblem() checks the balance text, and submit()
 * builds the account.
 */
#include "ui/pages/financials/cash_account_form.h"

#include <QVBoxLayout>

#include "app/data/id_generator.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/plan_owner_dropdown.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/form_number_text.h"
#include "ui/pages/financials/account_form_fields.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {}  // namespace

// The later initialisers read initial_ and owners_, not the moved-from parameters, so those two
// members must stay declared before name_, balance_ and owner_. A null initial gives empty texts
// and the owner selection for a new item.
CashAccountForm::CashAccountForm(engine::SavingAccountPtr initial, PlanOwnerOptions owners, OnSave onSave,
                                 std::function<void()> onCancel, QWidget* parent)
    : AccountForm(QStringLiteral("cash-account-form"), std::move(onCancel), parent),
      initial_(std::move(initial)),
      owners_(std::move(owners)),
      onSave_(std::move(onSave)),
      name_(textController(initial_ ? QString::fromStdString(initial_->name) : QString())),
      balance_(textController(initial_ ? wholeAmountText(initial_->balance) : QString())),
      owner_(initial_ ? owners_.selectionForAccountOwnerIds(initial_->ownerIds) : owners_.newItemSelection()) {
  auto* row = new QWidget(this);
  auto* fields = new FlowLayout(Spacing::lg, Spacing::md, row);
  fields->addWidget(formTextField(name_, QStringLiteral("cash-account-name"), QStringLiteral("Account name"), row));
  fields->addWidget(formMoneyField(balance_, QStringLiteral("cash-account-balance"), QStringLiteral("Balance"), row));
  ownerField_ = ownerField(QStringLiteral("cash-account-owner"), owners_, &owner_, row);
  fields->addWidget(ownerField_);
  column()->addWidget(row);
  // Comes last because refresh() dereferences ownerField_, which has no value until the row is
  // built.
  start();
}

FormSnapshot CashAccountForm::snapshot() const {
  // An owner without a user id is written as "Joint", so every selection has a text to compare.
  return {{"name", trimmedText(name_)},
          {"balance", trimmedText(balance_)},
          {"ownerId", owner_.userId ? QString::fromStdString(*owner_.userId) : QStringLiteral("Joint")}};
}

std::optional<QString> CashAccountForm::inputProblem() const {
  return moneyTextProblem(balance_->text());
}

void CashAccountForm::refresh() {
  ownerField_->setSelection(owner_);
}

void CashAccountForm::submit() {
  const std::string id = initial_ ? initial_->id : app::IdGenerator::generate();
  // Always a cash account, whatever type an older account was stored with.
  onSave_(std::make_shared<const engine::SavingAccount>(id, trimmedText(name_).toStdString(),
                                                        typedNumberOr(balance_->text(), 0),
                                                        owners_.accountOwnerIdsForSelection(owner_)));
}

}  // namespace kestrova::ui
