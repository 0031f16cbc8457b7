/*
 * Builds the income form on top of the shared flow fields and adds the type, the source, the
 * withholding and the question of how the income is held. The constructor loads the state and lays
 * out the controls; afterwards each choice changes a member and calls changed(), and refresh()
 * shows the members again. snapshot() turns the same state into text for comparison, while
 * submit() writes it into a copy of the stored income and hands the result to onSave once its
 * dates resolve.
 */
#include "ui/editors/income_form.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "engine/state/value_ranges.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/plan_owner_dropdown.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/flow_amount_fields.h"
#include "ui/editors/form_choice.h"
#include "ui/editors/form_number_text.h"
#include "ui/editors/form_text_field.h"
#include "ui/text/enum_labels.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

using engine::IncomeType;

// Whether the type asks how the income is held, for the net investment income tax.
bool asksHowHeld(IncomeType type) {
  return type == IncomeType::rentalIncome || type == IncomeType::businessIncome || type == IncomeType::customIncome;
}

// A rental is taken for an investment unless told otherwise; every other type is not.
bool heldAsInvestmentByDefault(IncomeType type) {
  return type == IncomeType::rentalIncome;
}

// Only the rental and business wordings differ by type; a type the form does not ask about also
// gets the default wording, which stays hidden.
QString howHeldLabel(IncomeType type, bool investment) {
  switch (type) {
    case IncomeType::rentalIncome:
      return investment ? QStringLiteral("Investment property") : QStringLiteral("A rental business I run");
    case IncomeType::businessIncome:
      return investment ? QStringLiteral("A business I only invest in") : QStringLiteral("A business I actively run");
    default: return investment ? QStringLiteral("Investment income") : QStringLiteral("Not investment income");
  }
}

}  // namespace

// The base class is built first and receives copies of the options, context and cancel handler;
// only then is `input` moved into input_. The body must therefore read input_, as `input` has been
// emptied by then.
IncomeForm::IncomeForm(Input input, QWidget* parent)
    : FlowItemForm(QStringLiteral("income"), input.initial.get(), engine::Frequency::biWeekly, input.ownerOptions,
                   input.context, input.onCancel, parent),
      input_(std::move(input)) {
  const engine::Income* initial = input_.initial.get();
  type_ = initial ? initial->type : IncomeType::salary;
  // A stored income without a value follows its type, so a rental with none opens as an
  // investment. A new income starts as a salary, for which the answer is false.
  netInvestmentIncome_ = initial ? initial->isNetInvestmentIncome.value_or(heldAsInvestmentByDefault(type_)) : false;
  source_ = textController(initial ? QString::fromStdString(initial->sourceName.value_or("")) : QString());
  withholding_ = textController(initial ? rateText(initial->withholdingRate, 1) : QString());

  auto* first = new QWidget(this);
  auto* firstRow = new FlowLayout(Spacing::lg, Spacing::md, first);
  firstRow->addWidget(nameField(first));
  QWidget* block = nullptr;
  typeChoice_ = formChoice<IncomeType>(
      QStringLiteral("income-type-field"), QStringLiteral("Type"),
      entriesOf<IncomeType>(engine::userSelectableIncomeTypes, incomeTypeLabel),
      [this](IncomeType type) { setType(type); }, &block, first);
  typeChoice_->setFixedWidth(200);
  firstRow->addWidget(block);
  auto* source = new FormTextField(
      source_, {.key = QStringLiteral("income-source-field"), .label = QStringLiteral("Source / Employer (optional)")},
      first);
  source->setMinimumWidth(220);
  firstRow->addWidget(source);
  firstRow->addWidget(ownerField(first));
  column()->addWidget(first);
  column()->addWidget(amountFields());

  auto* third = new QWidget(this);
  auto* thirdRow = new FlowLayout(Spacing::lg, Spacing::md, third);
  auto* withholding = new PercentageTextField(withholding_, {.label = QStringLiteral("Tax Withholding")}, third);
  withholding->lineEdit()->setObjectName(QStringLiteral("income-withholding-field"));
  withholding->lineEdit()->setAccessibleName(QStringLiteral("Tax Withholding"));
  withholding->setMinimumWidth(160);
  thirdRow->addWidget(withholding);
  heldBlock_ = new QWidget(third);
  auto* held = new QVBoxLayout(heldBlock_);
  held->setContentsMargins(0, 0, 0, 0);
  held->setSpacing(Spacing::xs);
  QWidget* heldField = nullptr;
  // Starts without entries because their wording depends on the type; refresh() fills them in.
  heldChoice_ = formChoice<bool>(
      QStringLiteral("income-niit-treatment-field"), QStringLiteral("How is this held?"), {},
      [this](bool investment) {
        netInvestmentIncome_ = investment;
        changed();
      },
      &heldField, heldBlock_);
  heldChoice_->setFixedWidth(260);
  held->addWidget(heldField);
  heldHelp_ = plainLabel(heldBlock_);
  heldHelp_->setProperty("textRole", "small");
  heldHelp_->setWordWrap(true);
  heldHelp_->setMaximumWidth(260);
  held->addWidget(heldHelp_);
  thirdRow->addWidget(heldBlock_);
  column()->addWidget(third);

  column()->addWidget(dateFields());
  column()->addWidget(errorLine());
  // Comes last because refresh() uses the drop-downs, the help label and the held block without
  // checking them for null. It also cannot move into a base constructor, where virtual calls would
  // not yet reach this class.
  start();
}

void IncomeForm::setType(IncomeType type) {
  type_ = type;
  // The answer belongs to the old type, so it falls back to the new type's default. A rental
  // marked as a business that is switched to salary and back is an investment again.
  netInvestmentIncome_ = heldAsInvestmentByDefault(type);
  changed();
}

FormSnapshot IncomeForm::snapshot() const {
  FormSnapshot snapshot = flowSnapshot();
  snapshot.emplace_back("source", trimmedText(source_));
  snapshot.emplace_back("withholding", trimmedText(withholding_));
  snapshot.emplace_back("type", nameText(engine::jsonName(type_)));
  snapshot.emplace_back("isNetInvestmentIncome", netInvestmentIncome_ ? QStringLiteral("yes") : QStringLiteral("no"));
  return snapshot;
}

std::optional<QString> IncomeForm::inputProblem() const {
  // The amount and growth problems come first; the withholding is reported only when those are
  // fine.
  if (std::optional<QString> problem = FlowItemForm::inputProblem()) return problem;
  return rateTextProblem(withholding_->text(), &engine::isWithholdingRate, Texts::withholdingRateProblem);
}

std::optional<bool> IncomeForm::storedNetInvestmentIncome() const {
  // Nothing is stored when the type does not ask or the answer is the default. A rental gives none
  // for true and false for false; a business gives true for true and none for false.
  if (!asksHowHeld(type_) || netInvestmentIncome_ == heldAsInvestmentByDefault(type_)) return std::nullopt;
  return netInvestmentIncome_;
}

void IncomeForm::submit() {
  // Works on a separate object, so the stored income stays unchanged even if the dates do not
  // resolve.
  const auto income = itemToWrite<engine::Income, engine::IncomeParams>(input_.initial);
  income->type = type_;
  applyFlowFields(*income);
  // An empty field removes the rate, and "22" is stored as 0.22.
  income->withholdingRate = rateOf(withholding_->text());
  const QString source = trimmedText(source_);
  income->sourceName = source.isEmpty() ? std::nullopt : std::optional(source.toStdString());
  income->isNetInvestmentIncome = storedNetInvestmentIncome();
  // A null result means the income could not be placed or its dates not resolved; onSave is then
  // not called.
  if (engine::IncomePtr resolved = placedAndResolved<engine::Income>(income)) input_.onSave(resolved);
}

void IncomeForm::refresh() {
  typeChoice_->setValue(type_);
  // The entries go in before the value, since a change of type alters both labels.
  heldChoice_->setEntries({{true, howHeldLabel(type_, true)}, {false, howHeldLabel(type_, false)}});
  heldChoice_->setValue(netInvestmentIncome_);
  heldHelp_->setText(netInvestmentIncome_ ? QStringLiteral("Counts toward the 3.8% net investment income tax.")
                                          : QStringLiteral("Excluded from the 3.8% net investment income tax."));
  heldBlock_->setVisible(asksHowHeld(type_));
  refreshFlow();
}

}  // namespace kestrova::ui
