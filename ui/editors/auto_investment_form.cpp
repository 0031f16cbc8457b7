/*
 * Builds the form for one automatic investment, holds its working state and turns that state into
 * a rule on save. The constructor copies the stored rule, or the defaults of a new one, into
 * members and creates the widgets. Control handlers write a member or a date first and then call
 * changed(); refresh() goes the other way and puts the state back into the widgets. The stored
 * rule is not edited: submit() makes a new one, takes what the form does not show from the stored
 * rule, and hands the resolved result to onSave.
 */
#include "ui/editors/auto_investment_form.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/data/id_generator.h"
#include "engine/state/date_anchor.h"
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
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

using engine::FixedAmountAutoInvestment;
using engine::Frequency;
using engine::IncomePercentageAutoInvestment;
using engine::IncomeType;

// A stored frequency outside this list would have no entry in the dropdown, so a new engine
// frequency has to be added here as well.
constexpr std::array offeredFrequencies{Frequency::monthly, Frequency::biWeekly, Frequency::quarterly,
                                        Frequency::annual, Frequency::weekly};
constexpr std::array strategies{AutoInvestmentStrategy::fixedAmount, AutoInvestmentStrategy::incomePercentage};
// Stripped when a rule is loaded and appended when it is saved, so both directions have to use
// this same text: account "abc" is stored as "abc_cash".
constexpr const char* cashSuffix = "_cash";
constexpr const char* accountsMissingNote =
    "A cash account and an investment account must be added on the Current Financials page before an "
    "auto-investment can be saved.";

QString strategyLabel(AutoInvestmentStrategy strategy) {
  return strategy == AutoInvestmentStrategy::fixedAmount ? QStringLiteral("Fixed Amount")
                                                         : QStringLiteral("Income Percentage");
}

// Casts the positions of the engine's name table to the enum, which holds as long as the enum
// counts up from 0 in step with that table.
std::vector<IncomeType> allIncomeTypes() {
  std::vector<IncomeType> types;
  for (size_t i = 0; i < engine::incomeTypeNames.names.size(); ++i) types.push_back(static_cast<IncomeType>(i));
  return types;
}

bool holds(const std::vector<AccountChoice>& accounts, const std::string& id) {
  return std::any_of(accounts.begin(), accounts.end(), [&id](const AccountChoice& a) { return a.id == id; });
}

// None for an empty list. That empty choice is what later makes canSave() refuse.
std::optional<std::string> firstId(const std::vector<AccountChoice>& accounts) {
  return accounts.empty() ? std::nullopt : std::optional(accounts.front().id);
}

// The cash account a rule draws from: its cash entity names the account followed by "_cash".
std::optional<std::string> sourceAccountOf(const engine::AutoInvestment* rule, const std::vector<AccountChoice>& cash) {
  if (!rule) return firstId(cash);
  std::string id = rule->sourceCashEntityId;
  const std::string suffix = cashSuffix;
  // The size is tested first because the unsigned subtraction would wrap around for an id shorter
  // than the suffix. "def_cash" has 8 characters and the suffix 5, so the first 3 remain: "def".
  // An id without the suffix is looked up unchanged.
  if (id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
    id.resize(id.size() - suffix.size());
  }
  // The account may no longer be among today's accounts. The first one then takes its place in the
  // form, and a save writes that one into the rule.
  return holds(cash, id) ? std::optional(id) : firstId(cash);
}

// Unlike the cash side, the target is stored as the plain account id, so it is compared without
// stripping a suffix. An unknown target falls back to the first investment account.
std::optional<std::string> targetAccountOf(const engine::AutoInvestment* rule,
                                           const std::vector<AccountChoice>& investments) {
  if (rule && holds(investments, rule->targetInvestmentAccountId)) return rule->targetInvestmentAccountId;
  return firstId(investments);
}

std::vector<DropdownEntry<std::string>> accountEntries(const std::vector<AccountChoice>& accounts) {
  std::vector<DropdownEntry<std::string>> entries;
  for (const AccountChoice& account : accounts) entries.push_back({account.id, account.name});
  return entries;
}

QString dayText(const std::optional<engine::DateTime>& date) {
  return date ? QString::fromStdString(engine::dateText(*date)) : QStringLiteral("Not set");
}

// The rule as the kind it is, or null.
template <typename T>
const T* asKind(const engine::AutoInvestment* rule) {
  // The strategy name is compared before the cast, since static_cast does not check the kind
  // itself. A kind whose strategyName did not match its strategyType() would come back as null.
  return rule && rule->strategyType() == T::strategyName ? static_cast<const T*>(rule) : nullptr;
}

}  // namespace

// The base class is initialised before input_, so it can still read the dates, the context and
// onCancel from input. After the move into input_ the parameter is spent, and the body has to use
// input_ instead.
AutoInvestmentForm::AutoInvestmentForm(Input input, QWidget* parent)
    : PlanItemForm(QStringLiteral("auto-investment-form"), input.context,
                   input.initial ? ItemDates{input.initial->startDate, input.initial->endDate,
                                             input.initial->startAnchor, input.initial->endAnchor}
                                 : ItemDates{},
                   input.onCancel, parent),
      input_(std::move(input)) {
  const engine::AutoInvestment* initial = input_.initial.get();
  const auto* fixed = initial ? asKind<FixedAmountAutoInvestment>(initial) : nullptr;
  const auto* share = initial ? asKind<IncomePercentageAutoInvestment>(initial) : nullptr;
  // Without a stored income share, which includes the case of a new rule, the form opens as a
  // fixed amount.
  strategy_ = share ? AutoInvestmentStrategy::incomePercentage : AutoInvestmentStrategy::fixedAmount;
  frequency_ = initial ? initial->frequency : Frequency::monthly;
  sourceCashId_ = sourceAccountOf(initial, input_.cashAccounts);
  targetInvestmentId_ = targetAccountOf(initial, input_.investmentAccounts);
  if (share) incomeTypes_ = share->incomeSourceTypes;
  name_ = textController(initial ? QString::fromStdString(initial->name) : QString());
  // Just the text that belongs to the stored strategy is filled in; the other one starts empty. An
  // income share of 0.15 is shown as "15.0".
  amount_ = textController(fixed ? wholeText(fixed->amount) : QString());
  percentage_ = textController(share ? rateText(share->incomePercentage, 1) : QString());

  auto* first = new QWidget(this);
  auto* firstRow = new FlowLayout(Spacing::lg, Spacing::md, first);
  auto* name = new FormTextField(
      name_, {.key = QStringLiteral("auto-investment-name-field"), .label = QStringLiteral("Name")}, first);
  name->setMinimumWidth(220);
  firstRow->addWidget(name);
  // formChoice() hands back the widget to lay out through this pointer, while its return value is
  // the dropdown itself. The variable is reused for the following choices, so each block has to be
  // put into its row before the next call overwrites it.
  QWidget* block = nullptr;
  strategyChoice_ = formChoice<AutoInvestmentStrategy>(
      QStringLiteral("auto-investment-strategy-field"), QStringLiteral("Strategy"),
      entriesOf<AutoInvestmentStrategy>(strategies, strategyLabel),
      [this](AutoInvestmentStrategy strategy) {
        strategy_ = strategy;
        changed();
      },
      &block, first);
  strategyChoice_->setFixedWidth(200);
  firstRow->addWidget(block);
  // With no cash account there is no dropdown and sourceChoice_ stays null, which refresh() has to
  // test. The target dropdown below follows the same rule.
  if (!input_.cashAccounts.empty()) {
    sourceChoice_ = formChoice<std::string>(
        QStringLiteral("auto-investment-source-field"), QStringLiteral("Source cash account"),
        accountEntries(input_.cashAccounts),
        [this](const std::string& id) {
          sourceCashId_ = id;
          changed();
        },
        &block, first);
    sourceChoice_->setFixedWidth(220);
    firstRow->addWidget(block);
  }
  if (!input_.investmentAccounts.empty()) {
    targetChoice_ = formChoice<std::string>(
        QStringLiteral("auto-investment-target-field"), QStringLiteral("Target investment account"),
        accountEntries(input_.investmentAccounts),
        [this](const std::string& id) {
          targetInvestmentId_ = id;
          changed();
        },
        &block, first);
    targetChoice_->setFixedWidth(220);
    firstRow->addWidget(block);
  }
  column()->addWidget(first);
  column()->addWidget(errorLine());

  auto* amounts = new QWidget(this);
  auto* amountRow = new FlowLayout(Spacing::lg, Spacing::md, amounts);
  frequencyChoice_ = formChoice<Frequency>(
      QStringLiteral("auto-investment-frequency-field"), QStringLiteral("Frequency"),
      entriesOf<Frequency>(offeredFrequencies, frequencyLabel),
      [this](Frequency frequency) {
        frequency_ = frequency;
        changed();
      },
      &block, amounts);
  frequencyChoice_->setFixedWidth(180);
  amountRow->addWidget(block);
  auto* amount = new MoneyTextField(amount_, {.label = QStringLiteral("Amount ($)")}, amounts);
  amount->lineEdit()->setObjectName(QStringLiteral("auto-investment-amount-field"));
  amount->lineEdit()->setAccessibleName(QStringLiteral("Amount ($)"));
  amount->setMinimumWidth(180);
  // The amount and percentage fields are both built whatever the strategy is, and refresh() shows
  // one of them. The strategy handler leaves their texts alone, so switching strategies does not
  // itself discard what was typed.
  amountField_ = amount;
  amountRow->addWidget(amountField_);
  auto* percentage = new PercentageTextField(percentage_, {.label = QStringLiteral("Percentage")}, amounts);
  percentage->lineEdit()->setObjectName(QStringLiteral("auto-investment-percentage-field"));
  percentage->lineEdit()->setAccessibleName(QStringLiteral("Percentage"));
  percentage->setMinimumWidth(160);
  percentageField_ = percentage;
  amountRow->addWidget(percentageField_);
  column()->addWidget(amounts);

  column()->addWidget(dateFields());

  incomeTypesBlock_ = new QWidget(this);
  auto* typesColumn = new QVBoxLayout(incomeTypesBlock_);
  typesColumn->setContentsMargins(0, 0, 0, 0);
  typesColumn->setSpacing(Spacing::sm);
  typesColumn->addWidget(plainLabel(QStringLiteral("Income Types (empty = all):"), incomeTypesBlock_));
  auto* boxes = new QWidget(incomeTypesBlock_);
  auto* boxFlow = new FlowLayout(Spacing::lg, Spacing::sm, boxes);
  for (const IncomeType type : allIncomeTypes()) {
    auto* box = new QCheckBox(incomeTypeLabel(type), boxes);
    box->setObjectName(QStringLiteral("auto-investment-income-type-") + nameText(engine::jsonName(type)));
    // clicked() is sent for a user's click but not for setChecked(), so refresh() can set the
    // boxes without coming back into toggleIncomeType().
    connect(box, &QCheckBox::clicked, this, [this, type](bool ticked) { toggleIncomeType(type, ticked); });
    boxFlow->addWidget(box);
    incomeTypeBoxes_.emplace_back(type, box);
  }
  typesColumn->addWidget(boxes);
  column()->addWidget(incomeTypesBlock_);

  auto* plainDates = new QWidget(this);
  auto* plainRow = new FlowLayout(Spacing::lg, Spacing::md, plainDates);
  // Builds one end of the period, a date field with its clear button, and returns both so that
  // refresh() can update them. Inside this lambda the flag named start hides the inherited
  // start().
  const auto datePair = [this, plainDates, plainRow](bool start) {
    auto* pair = new QWidget(plainDates);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::sm);
    DatePickerField* field = plainDateField(start, pair);
    row->addWidget(field);
    auto* clear = new QToolButton(pair);
    // Derived from the name of the field's clickable box, so renaming the date field renames its
    // clear button too.
    clear->setObjectName(field->box()->objectName() + QStringLiteral("-clear"));
    clear->setText(QStringLiteral("✕"));
    clear->setToolTip(QStringLiteral("Clear date"));
    clear->setAccessibleName(QStringLiteral("Clear date"));
    // Clears the plain date of this end and leaves its anchor as it is. The flag is captured by
    // value because the handler runs long after datePair has returned.
    connect(clear, &QToolButton::clicked, this, [this, start] {
      (start ? mutableDates().start : mutableDates().end) = std::nullopt;
      changed();
    });
    row->addWidget(clear, 0, Qt::AlignBottom);
    plainRow->addWidget(pair);
    return std::pair{field, static_cast<QWidget*>(clear)};
  };
  std::tie(startDate_, clearStart_) = datePair(true);
  std::tie(endDate_, clearEnd_) = datePair(false);
  column()->addWidget(plainDates);

  // One missing kind is enough, because a rule needs both a source and a target. The condition is
  // tested once, as the account lists are fixed while the form lives.
  if (input_.cashAccounts.empty() || input_.investmentAccounts.empty()) {
    auto* note = plainLabel(QString::fromUtf8(accountsMissingNote), this);
    note->setObjectName(QStringLiteral("auto-investment-accounts-missing"));
    note->setProperty("textRole", "error");
    note->setWordWrap(true);
    column()->addWidget(note);
  }
  // Comes last, when the widget pointers that refresh() uses without a null check have been set.
  start();
}

// The flag picks the start or the end date, both for the names and for the value that the click
// handler reads and writes.
DatePickerField* AutoInvestmentForm::plainDateField(bool start, QWidget* parent) {
  auto* field = new DatePickerField(
      {.key = start ? QStringLiteral("auto-investment-start-date") : QStringLiteral("auto-investment-end-date"),
       .label = start ? QStringLiteral("Start date") : QStringLiteral("End date")},
      parent);
  field->setObjectName(start ? QStringLiteral("auto-investment-start-date")
                             : QStringLiteral("auto-investment-end-date"));
  field->setMinimumWidth(160);
  connect(field->box(), &QAbstractButton::clicked, this, [this, start] {
    // Looked up at the moment of the click, so the picker opens on the current date and not on the
    // one the form was built with.
    const std::optional<engine::DateTime>& date = start ? dates().start : dates().end;
    // A set date wins, then today, then the plan's start. The argument of value_or() is evaluated
    // even if today is known, so context().plan must be valid whenever this date is unset.
    const QDate initial = calendarDay(date ? *date : input_.today.value_or(context().plan->startDate));
    openDatePicker(this, initial, QDate(1950, 1, 1), QDate(2100, 1, 1), [this, start](QDate picked) {
      // The picked day alone: a retirement link of that end stays and still wins on save.
      (start ? mutableDates().start : mutableDates().end) =
          engine::DateTime::utc(picked.year(), picked.month(), picked.day());
      changed();
    });
  });
  return field;
}

// Erasing before appending keeps a type from being listed twice and puts a newly ticked one at the
// end. From salary, pension, unticking salary leaves pension, and ticking it again gives pension,
// salary.
void AutoInvestmentForm::toggleIncomeType(IncomeType type, bool ticked) {
  std::erase(incomeTypes_, type);
  if (ticked) incomeTypes_.push_back(type);
  changed();
}

// Describes the editable state as text. Both the amount and the percentage are included, whichever
// is visible, and surrounding spaces are trimmed so that they make no difference. The income types
// are joined in list order, so the same types in another order give another snapshot. A new input
// needs its own entry here to be noticed.
FormSnapshot AutoInvestmentForm::snapshot() const {
  QStringList types;
  for (const IncomeType type : incomeTypes_) types << nameText(engine::jsonName(type));
  FormSnapshot snapshot{
      {"name", trimmedText(name_)},
      {"amount", trimmedText(amount_)},
      {"pct", trimmedText(percentage_)},
      {"strategy", strategy_ == AutoInvestmentStrategy::fixedAmount ? QStringLiteral("fixedAmount")
                                                                    : QStringLiteral("incomePercentage")},
      {"frequency", nameText(engine::jsonName(frequency_))},
      {"sourceCashId", QString::fromStdString(sourceCashId_.value_or(""))},
      {"targetInvId", QString::fromStdString(targetInvestmentId_.value_or(""))},
      {"incomeTypes", types.join(QLatin1Char(','))}};
  appendDatesSnapshot(snapshot);
  return snapshot;
}

// The ids are empty just when their account list is empty: the constructor falls back to the first
// account, and the handlers replace an id but do not clear it.
bool AutoInvestmentForm::canSave() const {
  return sourceCashId_.has_value() && targetInvestmentId_.has_value();
}

void AutoInvestmentForm::submit() {
  // Also guards the two optional ids that are dereferenced below.
  if (!canSave()) return;
  const engine::AutoInvestment* initial = input_.initial.get();
  // An edit keeps the id of the stored rule; a new rule gets a generated one.
  const engine::AutoInvestmentParams common{.id = initial ? initial->id : app::IdGenerator::generate(),
                                            .name = trimmedText(name_).toStdString(),
                                            .sourceCashEntityId = *sourceCashId_ + cashSuffix,
                                            .targetInvestmentAccountId = *targetInvestmentId_,
                                            .frequency = frequency_,
                                            .startDate = dates().start,
                                            .endDate = dates().end,
                                            .startAnchor = dates().startAnchor,
                                            .endAnchor = dates().endAnchor};
  engine::AutoInvestmentPtr rule;
  if (strategy_ == AutoInvestmentStrategy::fixedAmount) {
    // What the form does not show comes from the stored rule of the same kind.
    const auto* stored = initial ? asKind<FixedAmountAutoInvestment>(initial) : nullptr;
    rule = std::make_shared<const FixedAmountAutoInvestment>(
        common,
        FixedAmountAutoInvestment::Params{.amount = numberOr(amount_->text(), 0),
                                          .inflationAdjusted = stored && stored->inflationAdjusted,
                                          .inflationBaseDate = stored ? stored->inflationBaseDate : std::nullopt});
  } else {
    // Null if the stored rule was a fixed amount. The new share then names no single incomes and
    // is limited by the ticked types alone.
    const auto* stored = initial ? asKind<IncomePercentageAutoInvestment>(initial) : nullptr;
    rule = std::make_shared<const IncomePercentageAutoInvestment>(
        common, IncomePercentageAutoInvestment::Params{
                    .incomePercentage = rateOf(percentage_->text()).value_or(0),
                    .incomeSourceIds = stored ? stored->incomeSourceIds : std::vector<std::string>{},
                    .incomeSourceTypes = incomeTypes_});
  }
  // A null result means there is no rule to hand over, and onSave is not called.
  if (engine::AutoInvestmentPtr resolved = placedAndResolved<engine::AutoInvestment>(rule)) input_.onSave(resolved);
}

// Copies state into widgets and changes none of it, so it can be repeated at will. The
// fixed-amount and income-share controls are shown in opposition.
void AutoInvestmentForm::refresh() {
  const bool fixed = strategy_ == AutoInvestmentStrategy::fixedAmount;
  strategyChoice_->setValue(strategy_);
  frequencyChoice_->setValue(frequency_);
  if (sourceChoice_) sourceChoice_->setValue(sourceCashId_);
  if (targetChoice_) targetChoice_->setValue(targetInvestmentId_);
  amountField_->setVisible(fixed);
  percentageField_->setVisible(!fixed);
  incomeTypesBlock_->setVisible(!fixed);
  for (const auto& [type, box] : incomeTypeBoxes_) {
    box->setChecked(std::find(incomeTypes_.begin(), incomeTypes_.end(), type) != incomeTypes_.end());
  }
  startDate_->setValueText(dayText(dates().start));
  endDate_->setValueText(dayText(dates().end));
  // The clear button is there just while its end has a date to clear.
  clearStart_->setVisible(dates().start.has_value());
  clearEnd_->setVisible(dates().end.has_value());
  refreshDates();
}

}  // namespace kestrova::ui
