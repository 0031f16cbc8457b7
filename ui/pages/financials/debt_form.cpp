/*
 * Edits one debt through text controllers for the typed values and plain members for the type, the
 * fixed-rate flag and the origination date. The constructor fills both from the given debt or from
 * defaults and builds the widgets over them. Widget callbacks write a member and call changed();
 * refresh() goes the other way and puts the members back into the widgets. snapshot() reads the
 * same state as strings, and submit() turns it into a new Debt for onSave_. The rate is typed in
 * percent but held in the debt as a fraction.
 */
#include "ui/pages/financials/debt_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/data/id_generator.h"
#include "app/data/row_time_texts.h"
#include "engine/base/numbers.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/date_picker_field.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/form_number_text.h"
#include "ui/pages/financials/account_form_fields.h"
#include "ui/text/enum_labels.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int typeWidth = 220;

// Casts the positions in debtTypeNames to DebtType, so the enum must count up from 0 without gaps,
// in the order of the names.
std::vector<DropdownEntry<engine::DebtType>> debtTypeEntries() {
  std::vector<DropdownEntry<engine::DebtType>> entries;
  for (size_t i = 0; i < engine::debtTypeNames.names.size(); ++i) {
    const auto type = static_cast<engine::DebtType>(i);
    entries.push_back({type, debtTypeLabel(type)});
  }
  return entries;
}

QString dayText(const engine::DateTime& date) {
  return QString::fromStdString(app::calendarDayText(date));
}

}  // namespace

// A null initial means a new debt: empty texts, type other, a fixed rate and today's date. The
// initializers read initial_ and now_, not the parameters, which have been moved from by then;
// this works because both members are declared ahead of those that use them.
DebtForm::DebtForm(engine::DebtPtr initial, OnSave onSave, std::function<void()> onCancel, Now now, QWidget* parent)
    : AccountForm(QStringLiteral("debt-form"), std::move(onCancel), parent),
      initial_(std::move(initial)),
      onSave_(std::move(onSave)),
      now_(std::move(now)),
      name_(textController(initial_ ? QString::fromStdString(initial_->name) : QString())),
      principal_(textController(initial_ ? wholeAmountText(initial_->originalPrincipal) : QString())),
      balance_(textController(initial_ ? wholeAmountText(initial_->currentBalance) : QString())),
      rate_(textController(initial_ ? QString::fromStdString(engine::fixedText(initial_->interestRate * 100, 2))
                                    : QString())),
      payment_(textController(initial_ ? wholeAmountText(initial_->monthlyPayment) : QString())),
      debtType_(initial_ ? initial_->debtType : engine::DebtType::other),
      isFixed_(initial_ ? initial_->isFixedRate : true),
      originDate_(initial_ ? initial_->originationDate : now_()) {
  auto* first = new QWidget(this);
  auto* fields = new FlowLayout(Spacing::lg, Spacing::md, first);
  fields->addWidget(formTextField(name_, QStringLiteral("debt-name"), QStringLiteral("Debt name"), first));
  QWidget* typeBlock = nullptr;
  // The returned dropdown is kept for refresh(); typeBlock receives the widget that goes into the
  // layout.
  typeField_ = formChoiceField<engine::DebtType>(
      QStringLiteral("debt-type"), QStringLiteral("Debt type"), debtTypeEntries(),
      [this](const engine::DebtType& type) {
        debtType_ = type;
        changed();
      },
      typeWidth, &typeBlock, first);
  fields->addWidget(typeBlock);
  fields->addWidget(
      formMoneyField(principal_, QStringLiteral("debt-principal"), QStringLiteral("Original principal"), first));
  fields->addWidget(formMoneyField(balance_, QStringLiteral("debt-balance"), QStringLiteral("Current balance"), first));
  auto* rate = new PercentageTextField(rate_, {.label = QStringLiteral("Interest rate")}, first);
  rate->lineEdit()->setObjectName(QStringLiteral("debt-rate"));
  rate->lineEdit()->setAccessibleName(QStringLiteral("Interest rate"));
  fields->addWidget(rate);
  fields->addWidget(formMoneyField(payment_, QStringLiteral("debt-payment"), QStringLiteral("Monthly payment"), first));
  column()->addWidget(first);

  auto* second = new QHBoxLayout;
  second->setSpacing(Spacing::md);
  fixedField_ = new QCheckBox(QStringLiteral("Fixed rate: "), this);
  fixedField_->setObjectName(QStringLiteral("debt-fixed-rate"));
  fixedField_->setAccessibleName(QStringLiteral("Fixed rate"));
  // The box is not set from isFixed_ here, though the flag may already be true; refresh() brings
  // the two together.
  connect(fixedField_, &QCheckBox::toggled, this, [this](bool on) {
    isFixed_ = on;
    changed();
  });
  second->addWidget(fixedField_);
  originField_ = new DatePickerField({.key = QStringLiteral("debt-origination-date"),
                                      .label = QStringLiteral("Origination date"),
                                      .valueText = dayText(originDate_),
                                      .onTap = [this] { pickOriginDate(); }},
                                     this);
  second->addWidget(originField_);
  second->addStretch(1);
  column()->addLayout(second);
  // Comes last because refresh() uses the three field pointers set above. The base constructor
  // could not do this itself: the overrides of this class are not reachable from there.
  start();
}

void DebtForm::pickOriginDate() {
  // Becomes null if the form is destroyed while the picker is open, so a day chosen after that is
  // dropped instead of being written to a dead form.
  const QPointer<DebtForm> self(this);
  // Days run from the start of 1950 to today. The current time is converted to local time before
  // its day is taken, since near midnight the UTC day can be a different one.
  openDatePicker(this, calendarDay(originDate_), QDate(1950, 1, 1), calendarDay(now_().toLocal()), [self](QDate day) {
    if (!self) return;
    // Built from year, month and day alone, so the time of day that a new debt's date took from
    // now_() is not kept.
    self->originDate_ = engine::DateTime::local(day.year(), day.month(), day.day());
    self->changed();
  });
}

// Holds a text for each input that submit() reads. An input added there belongs here too, or
// editing it would leave the snapshot unchanged. Typed texts are trimmed, so spaces around them
// make no difference.
FormSnapshot DebtForm::snapshot() const {
  return {{"name", trimmedText(name_)},
          {"principal", trimmedText(principal_)},
          {"balance", trimmedText(balance_)},
          {"rate", trimmedText(rate_)},
          {"payment", trimmedText(payment_)},
          {"debtType", QString::fromUtf8(engine::jsonName(debtType_).data())},
          {"isFixed", isFixed_ ? QStringLiteral("yes") : QStringLiteral("no")},
          {"originDate", QString::fromStdString(originDate_.toIso8601String())}};
}

// Looks at the three money texts in the order they stand in the form: principal, balance, payment.
std::optional<QString> DebtForm::inputProblem() const {
  return firstProblem(
      {moneyTextProblem(principal_->text()), moneyTextProblem(balance_->text()), moneyTextProblem(payment_->text())});
}

void DebtForm::refresh() {
  typeField_->setValue(debtType_);
  // Without the blocker setChecked() would emit toggled, and the handler would call changed()
  // although the user did nothing.
  if (fixedField_->isChecked() != isFixed_) {
    const QSignalBlocker quiet(fixedField_);
    fixedField_->setChecked(isFixed_);
  }
  originField_->setValueText(dayText(originDate_));
}

void DebtForm::submit() {
  // Read once because it is used three times: as the debt's value, as its current balance and as
  // the principal when none was typed. A balance of 5000 with an empty principal gives a principal
  // of 5000.
  const double balance = typedNumberOr(balance_->text(), 0);
  // An edited debt keeps its id and a new one gets a generated id. The typed rate is divided by
  // 100, the reverse of the constructor: 6.5 is stored as 0.065. A rate or payment without a
  // number counts as 0.
  onSave_(std::make_shared<const engine::Debt>(
      engine::DebtParams{.id = initial_ ? initial_->id : app::IdGenerator::generate(),
                         .name = trimmedText(name_).toStdString(),
                         .value = balance,
                         .debtType = debtType_,
                         .originalPrincipal = typedNumberOr(principal_->text(), balance),
                         .currentBalance = balance,
                         .interestRate = typedNumberOr(rate_->text(), 0) / 100,
                         .isFixedRate = isFixed_,
                         .monthlyPayment = typedNumberOr(payment_->text(), 0),
                         .originationDate = originDate_}));
}

}  // namespace kestrova::ui
