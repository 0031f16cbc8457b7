/*
 * Builds the form for one expense by adding a type choice to the name, owner, amount and date
 * fields of its base class. The chosen type is held in type_, which the snapshot reports,
 * refresh() shows and submit() writes into the expense.
 */
#include "ui/editors/expense_form.h"

#include "ui/controls/flow_layout.h"
#include "ui/controls/plan_owner_dropdown.h"
#include "ui/editors/flow_amount_fields.h"
#include "ui/editors/form_choice.h"
#include "ui/text/enum_labels.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

using engine::ExpenseType;

// Casts each index of the name table to a type, so the enum must count up from 0 in the table's
// order.
std::vector<ExpenseType> allExpenseTypes() {
  std::vector<ExpenseType> types;
  for (size_t i = 0; i < engine::expenseTypeNames.names.size(); ++i) types.push_back(static_cast<ExpenseType>(i));
  return types;
}

}  // namespace

// The base class reads `input` before it is moved into input_; from then on only input_ may be
// used.
ExpenseForm::ExpenseForm(Input input, QWidget* parent)
    : FlowItemForm(QStringLiteral("expense"), input.initial.get(), engine::Frequency::monthly, input.ownerOptions,
                   input.context, input.onCancel, parent),
      input_(std::move(input)),
      type_(input_.initial ? input_.initial->type : ExpenseType::livingExpense) {
  auto* first = new QWidget(this);
  auto* firstRow = new FlowLayout(Spacing::lg, Spacing::md, first);
  firstRow->addWidget(nameField(first));
  QWidget* block = nullptr;
  typeChoice_ = formChoice<ExpenseType>(
      QStringLiteral("expense-type-field"), QStringLiteral("Type"),
      entriesOf<ExpenseType>(allExpenseTypes(), expenseTypeLabel),
      [this](ExpenseType type) {
        type_ = type;
        changed();
      },
      &block, first);
  typeChoice_->setFixedWidth(200);
  firstRow->addWidget(block);
  firstRow->addWidget(ownerField(first));
  column()->addWidget(first);
  column()->addWidget(errorLine());
  column()->addWidget(amountFields());
  column()->addWidget(dateFields());
  start();
}

FormSnapshot ExpenseForm::snapshot() const {
  FormSnapshot snapshot = flowSnapshot();
  snapshot.emplace_back("type", nameText(engine::jsonName(type_)));
  return snapshot;
}

void ExpenseForm::submit() {
  const auto expense = itemToWrite<engine::Expense, engine::ExpenseParams>(input_.initial);
  expense->type = type_;
  applyFlowFields(*expense);
  // A null result means nothing is saved and onSave is not called.
  if (engine::ExpensePtr resolved = placedAndResolved<engine::Expense>(expense)) input_.onSave(resolved);
}

void ExpenseForm::refresh() {
  typeChoice_->setValue(type_);
  refreshFlow();
}

}  // namespace kestrova::ui
