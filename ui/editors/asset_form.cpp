/*
 * Edits one asset and its optional loan, and builds a new engine::Asset from them on submit. Typed
 * texts live in controllers, while the type, the two dates and the financed switch live in
 * members. A choice, a picked date or a click on the switch sets its member and calls changed(),
 * and refresh() copies those members into the widgets. snapshot(), inputProblem() and submit() all
 * read the same controllers and members, so a new field usually needs a place in each of them.
 */
#include "ui/editors/asset_form.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/data/id_generator.h"
#include "app/plan/document_limits.h"
#include "engine/state/date_anchor.h"
#include "engine/state/value_ranges.h"
#include "ui/controls/date_picker_field.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/form_choice.h"
#include "ui/editors/form_number_text.h"
#include "ui/editors/form_text_field.h"
#include "ui/text/enum_labels.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

using engine::AssetType;

// The types the dropdown is built from; one missing here is not offered.
constexpr std::array assetTypes{AssetType::house, AssetType::vehicle, AssetType::jewelry, AssetType::art,
                                AssetType::other};

QString dayText(const engine::DateTime& date) {
  return QString::fromStdString(engine::dateText(date));
}

// The key and the accessible name go on the inner line edit, the widget that takes the typing, so
// a lookup by key finds the editor and not the frame around it.
MoneyTextField* moneyField(TextController* controller, const QString& key, const QString& label, QWidget* parent) {
  auto* field = new MoneyTextField(controller, {.label = label}, parent);
  field->lineEdit()->setObjectName(key);
  field->lineEdit()->setAccessibleName(label);
  field->setMinimumWidth(180);
  return field;
}

}  // namespace

// The order of initialisation matters: the base reads onCancel before input is moved from, and
// dates_ reads input_, which is declared ahead of it. A new asset starts with both dates at now;
// an edited asset without a loan keeps its purchase date and starts the loan date at now.
AssetForm::AssetForm(Input input, QWidget* parent)
    : ItemForm(QStringLiteral("asset-form"), input.onCancel, parent),
      input_(std::move(input)),
      dates_{input_.initial ? input_.initial->purchaseDate : input_.now,
             input_.initial && input_.initial->loan ? input_.initial->loan->startDate : input_.now} {
  const engine::Asset* initial = input_.initial.get();
  // Points into the asset that input_ keeps alive. It is null for a new asset and for one without
  // a loan, and the loan fields then open empty.
  const engine::AssetLoanTerms* loan = initial && initial->loan ? &*initial->loan : nullptr;
  type_ = initial ? initial->assetType : AssetType::other;
  financed_ = loan != nullptr;
  name_ = textController(initial ? QString::fromStdString(initial->name) : QString());
  // Money opens in whole dollars, so 250000.75 shows as 250001, and a later save stores the
  // rounded amount even if only the name was changed.
  value_ = textController(initial ? wholeText(initial->currentValue) : QString());
  price_ = textController(initial ? wholeText(initial->purchasePrice) : QString());
  appreciation_ = textController(initial ? rateText(initial->appreciationRate, 2) : QString());
  principal_ = textController(loan ? wholeText(loan->principal) : QString());
  // Taken from the asset's own loan balance and not from the loan's currentBalance. Where the two
  // differ, say 118000 and 120000, the form shows 118000, and submit() writes that into the loan.
  balance_ = textController(loan ? wholeText(initial->loanBalance) : QString());
  rate_ = textController(loan ? rateText(loan->annualInterestRate, 2) : QString());
  termMonths_ = textController(loan ? QString::number(loan->termMonths) : QString());
  // A loan without a set payment opens with an empty field, which submit() turns back into no
  // payment, so opening and saving does not invent one.
  payment_ = textController(loan ? (loan->monthlyPayment ? wholeText(*loan->monthlyPayment) : QString()) : QString());

  auto* first = new QWidget(this);
  auto* firstRow = new FlowLayout(Spacing::lg, Spacing::md, first);
  auto* name = new FormTextField(
      name_, {.key = QStringLiteral("asset-name-field"), .label = QStringLiteral("Asset name")}, first);
  name->setMinimumWidth(220);
  // Within what a backup of the asset may hold.
  name->lineEdit()->setMaxLength(static_cast<int>(app::documentlimits::maxNameCharacters));
  firstRow->addWidget(name);
  // formChoice() returns the dropdown itself and passes the widget to lay out through this
  // pointer, so the width is set on the one and the other goes into the row.
  QWidget* block = nullptr;
  typeChoice_ = formChoice<AssetType>(
      QStringLiteral("asset-type-field"), QStringLiteral("Asset type"),
      entriesOf<AssetType>(assetTypes, assetTypeLabel),
      [this](AssetType type) {
        type_ = type;
        changed();
      },
      &block, first);
  typeChoice_->setFixedWidth(180);
  firstRow->addWidget(block);
  firstRow->addWidget(moneyField(value_, QStringLiteral("asset-value-field"), QStringLiteral("Current value"), first));
  firstRow->addWidget(moneyField(price_, QStringLiteral("asset-price-field"), QStringLiteral("Purchase price"), first));
  purchaseDate_ = dateField(QStringLiteral("asset-purchase-date"), QStringLiteral("Purchase date"),
                            &AssetDates::purchase, calendarDay(input_.now), first);
  firstRow->addWidget(purchaseDate_);
  // An asset may lose value, so a minus sign is accepted here. The allowed range is checked in
  // inputProblem().
  appreciationField_ = new PercentageTextField(
      appreciation_, {.label = QStringLiteral("Appreciation / yr"), .allowNegative = true}, first);
  appreciationField_->lineEdit()->setObjectName(QStringLiteral("asset-appreciation-field"));
  appreciationField_->lineEdit()->setAccessibleName(QStringLiteral("Appreciation / yr"));
  appreciationField_->setMinimumWidth(160);
  firstRow->addWidget(appreciationField_);
  column()->addWidget(first);

  auto* financedRow = new QHBoxLayout;
  financedRow->setSpacing(Spacing::sm);
  auto* financedLabel = plainLabel(QStringLiteral("Financed: "), this);
  financedSwitch_ = new QCheckBox(this);
  financedSwitch_->setObjectName(QStringLiteral("asset-financed-switch"));
  financedSwitch_->setAccessibleName(QStringLiteral("Financed"));
  financedLabel->setBuddy(financedSwitch_);
  // clicked comes from the user's action and not from setChecked(), so refresh() can set the
  // switch without running this again.
  connect(financedSwitch_, &QCheckBox::clicked, this, [this](bool on) {
    financed_ = on;
    changed();
  });
  financedRow->addWidget(financedLabel);
  financedRow->addWidget(financedSwitch_);
  financedRow->addStretch(1);
  column()->addLayout(financedRow);

  // The heading and the loan fields share one parent widget, so refresh() can show or hide them
  // with a single call.
  loanBlock_ = new QWidget(this);
  auto* loanColumn = new QVBoxLayout(loanBlock_);
  loanColumn->setContentsMargins(0, 0, 0, 0);
  loanColumn->setSpacing(Spacing::md);
  auto* heading = plainLabel(QStringLiteral("Loan terms"), loanBlock_);
  heading->setProperty("textRole", "label");
  loanColumn->addWidget(heading);
  auto* loanFields = new QWidget(loanBlock_);
  auto* loanRow = new FlowLayout(Spacing::lg, Spacing::md, loanFields);
  loanRow->addWidget(moneyField(principal_, QStringLiteral("asset-loan-principal-field"),
                                QStringLiteral("Loan principal"), loanFields));
  loanRow->addWidget(
      moneyField(balance_, QStringLiteral("asset-loan-balance-field"), QStringLiteral("Current balance"), loanFields));
  auto* rate = new PercentageTextField(rate_, {.label = QStringLiteral("Interest rate")}, loanFields);
  rate->lineEdit()->setObjectName(QStringLiteral("asset-loan-rate-field"));
  rate->lineEdit()->setAccessibleName(QStringLiteral("Interest rate"));
  rate->setMinimumWidth(160);
  loanRow->addWidget(rate);
  auto* term = new FormTextField(
      termMonths_,
      {.key = QStringLiteral("asset-loan-term-field"), .label = QStringLiteral("Term (months)"), .digitsOnly = true},
      loanFields);
  term->setMinimumWidth(140);
  loanRow->addWidget(term);
  // Unlike the purchase date, which ends at today, the start of a loan may lie ahead, up to the
  // first day of 2100.
  loanStartDate_ = dateField(QStringLiteral("asset-loan-start-date"), QStringLiteral("Loan start date"),
                             &AssetDates::loanStart, QDate(2100, 1, 1), loanFields);
  loanRow->addWidget(loanStartDate_);
  auto* payment =
      moneyField(payment_, QStringLiteral("asset-loan-payment-field"), QStringLiteral("Payment/mo"), loanFields);
  // An empty payment is valid: submit() saves it as absent, not as zero.
  payment->lineEdit()->setPlaceholderText(QStringLiteral("Auto from terms"));
  loanRow->addWidget(payment);
  loanColumn->addWidget(loanFields);
  column()->addWidget(loanBlock_);
  // Comes last because refresh() uses the widgets built above without checking them for null.
  start();
}

// Serves both dates through a pointer to a member of AssetDates. The date is looked up when the
// field is clicked, so the picker opens on the latest pick and not on the date the form started
// with.
DatePickerField* AssetForm::dateField(const QString& key, const QString& label, engine::DateTime AssetDates::*date,
                                      QDate last, QWidget* parent) {
  auto* field = new DatePickerField({.key = key, .label = label}, parent);
  field->setMinimumWidth(160);
  // Makes the last allowed day readable from the widget; the picker gets its own copy through the
  // capture below.
  field->setProperty("pickerLast", last);
  auto pick = [this, field, date, last] {
    openDatePicker(this, calendarDay(dates_.*date), QDate(1950, 1, 1), last, [this, date](QDate picked) {
      // The date is built anew from year, month and day, so the time of day that came with now is
      // not carried over.
      dates_.*date = engine::DateTime::local(picked.year(), picked.month(), picked.day());
      changed();
    });
  };
  connect(field->box(), &QAbstractButton::clicked, this, pick);
  return field;
}

// Describes the state as texts, trimmed where they are typed, so a space after the name makes no
// difference. A field left out here would let two states that differ only in it look equal. The
// loan's texts are included even while the switch is off.
FormSnapshot AssetForm::snapshot() const {
  return {{"name", trimmedText(name_)},
          {"value", trimmedText(value_)},
          {"price", trimmedText(price_)},
          {"appreciation", trimmedText(appreciation_)},
          {"isFinanced", financed_ ? QStringLiteral("yes") : QStringLiteral("no")},
          {"principal", trimmedText(principal_)},
          {"balance", trimmedText(balance_)},
          {"rate", trimmedText(rate_)},
          {"termMonths", trimmedText(termMonths_)},
          {"payment", trimmedText(payment_)},
          {"assetType", nameText(engine::jsonName(type_))},
          {"purchaseDate", QString::fromStdString(dates_.purchase.toIso8601String())},
          {"loanStartDate", QString::fromStdString(dates_.loanStart.toIso8601String())}};
}

// Gives the first problem found, the asset's own fields before the loan's. The loan's texts count
// only while financed, so a bad amount in the hidden block does not hold up the save.
std::optional<QString> AssetForm::inputProblem() const {
  const std::optional<QString> asset =
      firstProblem({moneyTextProblem(value_->text()), moneyTextProblem(price_->text()),
                    rateTextProblem(appreciation_->text(), &engine::isAnnualRate, Texts::annualRateProblem)});
  if (asset || !financed_) return asset;
  return firstProblem(
      {moneyTextProblem(principal_->text()), moneyTextProblem(balance_->text()), moneyTextProblem(payment_->text())});
}

// Replaces empty texts with fallbacks and hands over a new asset; the one being edited is not
// altered. With a value of 30000 and no price, the purchase price becomes 30000; with no value
// either, both are 0.
void AssetForm::submit() {
  const double value = numberOr(value_->text(), 0);
  std::optional<engine::AssetLoanTerms> loan;
  if (financed_) {
    const double principal = numberOr(principal_->text(), 0);
    // An empty balance takes the principal, so a principal of 20000 alone gives a balance of
    // 20000. The rate is typed in percent and stored as a fraction, 4 becoming 0.04, and an empty
    // term converts to 0 months.
    loan = engine::AssetLoanTerms{.principal = principal,
                                  .currentBalance = numberOr(balance_->text(), principal),
                                  .annualInterestRate = numberOr(rate_->text(), 0) / 100,
                                  .termMonths = termMonths_->text().toLongLong(),
                                  .startDate = dates_.loanStart,
                                  .monthlyPayment = numberOf(payment_->text())};
  }
  // Decides between edit and addition: an edit keeps its id, while a new asset gets a generated
  // one and no start or end date.
  const engine::Asset* initial = input_.initial.get();
  // An edit keeps the asset's dates, which the form does not show.
  input_.onSave(std::make_shared<const engine::Asset>(
      engine::AssetParams{.id = initial ? initial->id : app::IdGenerator::generate(),
                          .name = trimmedText(name_).toStdString(),
                          .assetType = type_,
                          .purchaseDate = dates_.purchase,
                          .purchasePrice = numberOr(price_->text(), value),
                          .currentValue = value,
                          .appreciationRate = rateOf(appreciation_->text()),
                          .loan = loan,
                          .startDate = initial ? initial->startDate : std::nullopt,
                          .endDate = initial ? initial->endDate : std::nullopt}));
}

// Copies state into the widgets and changes no member, so it can run after any change. The
// controllers' texts are left alone.
void AssetForm::refresh() {
  typeChoice_->setValue(type_);
  purchaseDate_->setValueText(dayText(dates_.purchase));
  loanStartDate_->setValueText(dayText(dates_.loanStart));
  // Tells what an empty appreciation stands for, which depends on the switch; submit() saves it as
  // absent in both cases.
  appreciationField_->lineEdit()->setPlaceholderText(financed_ ? QStringLiteral("Default by type")
                                                               : QStringLiteral("None"));
  financedSwitch_->setChecked(financed_);
  // Hiding the block leaves its texts in their controllers, so switching financing off and on
  // again brings them back.
  loanBlock_->setVisible(financed_);
}

}  // namespace kestrova::ui
