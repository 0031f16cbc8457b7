/*
 * Builds and drives the inline form for one Roth conversion strategy. Typed text lives in four
 * text controllers, and state_ holds a copy of it together with every other choice. An edit copies
 * the texts into state_, changes it, pushes it to the widgets through refresh and, if it makes a
 * valid strategy, hands a new one to the owner. The owner's strategies come in through setInput,
 * which either reloads the whole form or only refreshes it, so that the form's own change coming
 * back leaves half-typed text alone.
 */
#include "ui/editors/roth_conversion_strategy_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "engine/base/numbers.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/controls/year_range_selector.h"
#include "ui/editors/form_text_field.h"
#include "ui/editors/roth_strategies.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int fieldWidth = 220;

// Holds only what the form shows or sorts accounts by: id, name and type, one line per account in
// list order. A rename, an added account or a new order changes the string; a new balance alone
// does not, so it never causes a reload.
std::string accountSignatureOf(const std::vector<engine::InvestmentAccountPtr>& accounts) {
  std::string signature;
  for (const auto& account : accounts) {
    signature += account->id + "|" + account->name + "|" + std::string(engine::jsonName(account->type)) + "\n";
  }
  return signature;
}

// Wraps its text, since the messages passed here can be full sentences in a narrow form.
QLabel* smallLabel(const QString& text, const char* role, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

QLabel* fieldCaption(const QString& text, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setProperty("textRole", "label");
  return label;
}

// A drop-down under its label, `width` wide.
QWidget* labelled(const QString& label, QWidget* control, int width, QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::xs);
  layout->addWidget(fieldCaption(label, block));
  // The control must sit directly inside this block: refresh hides a drop-down together with its
  // caption by hiding the control's parentWidget.
  control->setParent(block);
  control->setFixedWidth(width);
  layout->addWidget(control);
  return block;
}

QString topRateLabel(double rate) {
  // Rounding matters because a rate such as 0.29 times 100 lands just below 29 in a double, and
  // cutting off the fraction would show 28%.
  return QString::number(engine::roundToInt64(rate * 100)) + QStringLiteral("%");
}

}  // namespace

RothConversionStrategyForm::RothConversionStrategyForm(Input input,
                                                       std::function<void(engine::RothConversionStrategyPtr)> onChanged,
                                                       QWidget* parent)
    : QWidget(parent), input_(std::move(input)), onChanged_(std::move(onChanged)) {
  // The controllers come before the fields, which take them as constructor arguments.
  name_ = new TextController({}, this);
  annualAmount_ = new TextController({}, this);
  maxConversion_ = new TextController({}, this);
  targetEffectiveRate_ = new TextController({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::md);

  auto* first = new QWidget(this);
  auto* firstRow = new FlowLayout(Spacing::lg, Spacing::sm, first);
  firstRow->setContentsMargins(0, 0, 0, 0);
  auto* name = new FormTextField(
      name_, {.key = QStringLiteral("roth-strategy-name-field"), .label = QStringLiteral("Name")}, first);
  name->setFixedWidth(260);
  // Unlike the numbers, the name is applied at each change of its text. The loading_ check keeps
  // load's own setText from being taken for an edit.
  connect(name_, &TextController::textChanged, this, [this] {
    if (loading_) return;
    readTexts();
    refresh();
    emitIfValid();
  });
  firstRow->addWidget(name);
  kind_ = new ChoiceDropdown<RothStrategyKind>(
      QStringLiteral("Strategy"), [this](const std::optional<RothStrategyKind>& kind) {
        if (!kind) return;
        update([kind](RothStrategyFormState& state) {
          state.kind = *kind;
          // A kind's figure may hold unusable text from before the switch. It is replaced only if
          // its check reports an error, so a valid amount survives going to another kind and back.
          // The new kind is set first because the checks are handed the whole state.
          if (state.kind == RothStrategyKind::scheduled && rothAnnualAmountError(state))
            state.annualAmount = QStringLiteral("0");
          if (state.kind == RothStrategyKind::effectiveRate && rothEffectiveRateError(state)) {
            state.targetEffectiveRate = QStringLiteral("15");
          }
        });
      });
  kind_->setObjectName(QStringLiteral("roth-strategy-type-field"));
  kind_->setEntries({{RothStrategyKind::scheduled, QStringLiteral("Fixed amount")},
                     {RothStrategyKind::fillBracket, QStringLiteral("Fill Tax Bracket")},
                     {RothStrategyKind::effectiveRate, QStringLiteral("Effective Tax Rate")}});
  firstRow->addWidget(labelled(QStringLiteral("Strategy"), kind_, fieldWidth, first));
  layout->addWidget(first);
  nameError_ = smallLabel(QString(), "error", this);
  layout->addWidget(nameError_);

  // Numbers apply when their field is left; Enter leaves it.
  const auto commitOnLeave = [](QLineEdit* edit) {
    // Enter only drops the focus, so it commits through the same onFocus(false) call as clicking
    // elsewhere.
    connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
  };
  // Runs on both gaining and losing focus, but only the loss hands a strategy to the owner.
  const auto onFocus = [this](bool focused) {
    readTexts();
    refresh();
    if (!focused) emitIfValid();
  };
  // While typing, the state and the error messages follow each change, but nothing is emitted: on
  // the way to 5000, the plan never sees 5, 50 or 500.
  const auto onTyped = [this](const QString&) {
    readTexts();
    refresh();
  };
  auto* second = new QWidget(this);
  auto* secondRow = new FlowLayout(Spacing::lg, Spacing::sm, second);
  secondRow->setContentsMargins(0, 0, 0, 0);
  auto* annual = new MoneyTextField(
      annualAmount_, {.label = QStringLiteral("Annual amount"), .onChanged = onTyped, .onFocusChange = onFocus},
      second);
  annual->lineEdit()->setObjectName(QStringLiteral("roth-annual-amount-field"));
  annual->lineEdit()->setAccessibleName(QStringLiteral("Annual amount"));
  annual->setFixedWidth(fieldWidth);
  commitOnLeave(annual->lineEdit());
  annualAmountField_ = annual;
  secondRow->addWidget(annual);
  topRate_ =
      new ChoiceDropdown<double>(QStringLiteral("Target top tax rate"), [this](const std::optional<double>& rate) {
        if (rate) update([rate](RothStrategyFormState& state) { state.targetTopRate = *rate; });
      });
  topRate_->setObjectName(QStringLiteral("roth-target-top-tax-rate-field"));
  QWidget* topRateBlock = labelled(QStringLiteral("Target top tax rate"), topRate_, fieldWidth, second);
  secondRow->addWidget(topRateBlock);
  auto* rate = new PercentageTextField(targetEffectiveRate_,
                                       {.label = QStringLiteral("Target effective tax rate"),
                                        .helpText = QStringLiteral("All-in, incl. state"),
                                        .onChanged = onTyped,
                                        .onFocusChange = onFocus},
                                       second);
  rate->lineEdit()->setObjectName(QStringLiteral("roth-target-effective-rate-field"));
  rate->lineEdit()->setAccessibleName(QStringLiteral("Target effective tax rate"));
  rate->setFixedWidth(fieldWidth);
  commitOnLeave(rate->lineEdit());
  effectiveRateField_ = rate;
  secondRow->addWidget(rate);
  auto* maximum = new MoneyTextField(
      maxConversion_,
      {.label = QStringLiteral("Max annual conversion (optional)"), .onChanged = onTyped, .onFocusChange = onFocus},
      second);
  maximum->lineEdit()->setObjectName(QStringLiteral("roth-max-conversion-field"));
  maximum->lineEdit()->setAccessibleName(QStringLiteral("Max annual conversion (optional)"));
  maximum->setFixedWidth(fieldWidth + 40);
  commitOnLeave(maximum->lineEdit());
  maxConversionField_ = maximum;
  secondRow->addWidget(maximum);
  inflation_ = new QCheckBox(QStringLiteral("Adjust for inflation"), second);
  inflation_->setObjectName(QStringLiteral("roth-inflation-adjusted-checkbox"));
  inflation_->setAccessibleName(inflation_->text());
  // Listens to clicked, which Qt sends for user action only; refresh's setChecked therefore
  // doesn't come back here as an edit.
  connect(inflation_, &QCheckBox::clicked, this, [this](bool ticked) {
    update([ticked](RothStrategyFormState& state) { state.inflationAdjusted = ticked; });
  });
  secondRow->addWidget(inflation_);
  layout->addWidget(second);
  numberError_ = smallLabel(QString(), "error", this);
  layout->addWidget(numberError_);

  years_ = new YearRangeSelector({.yearLabel = [this](int64_t year) { return yearLabel(year); },
                                  .onChanged =
                                      [this](int64_t start, int64_t end) {
                                        // While the range is moving, only state_ follows, so a
                                        // refresh in between sets the selector to the current
                                        // years. The plan gets the new range once, from
                                        // onChangeEnd.
                                        state_.startYear = start;
                                        state_.endYear = end;
                                      },
                                  .onChangeEnd =
                                      [this](int64_t start, int64_t end) {
                                        update([start, end](RothStrategyFormState& state) {
                                          state.startYear = start;
                                          state.endYear = end;
                                        });
                                      }},
                                 this);
  years_->setObjectName(QStringLiteral("roth-year-range-selector"));
  layout->addWidget(years_);

  sourcesBlock_ = new QWidget(this);
  auto* sources = new QVBoxLayout(sourcesBlock_);
  sources->setContentsMargins(0, 0, 0, 0);
  sources->setSpacing(Spacing::xs);
  auto* caption = fieldCaption(QStringLiteral("Source accounts (drag rows to set drain order):"), sourcesBlock_);
  sources->addWidget(caption);
  sources_ = new AppReorderableList<RothSourceEntry>(
      {},
      {.keyOf = [](const RothSourceEntry& entry) { return "roth-source-account-" + entry.accountId; },
       .itemBuilder =
           [](const RothSourceEntry& entry) {
             // itemUpdater casts this widget back to QLabel, so the builder has to return the
             // label itself and not a wrapper around it.
             auto* label = plainLabel(entry.accountName);
             label->setObjectName(QStringLiteral("roth-source-account-") + QString::fromStdString(entry.accountId));
             return static_cast<QWidget*>(label);
           },
       .leadingBuilder = [this](const RothSourceEntry& entry) { return sourceRow(entry); },
       .itemUpdater = [](QWidget* content,
                         const RothSourceEntry& entry) { static_cast<QLabel*>(content)->setText(entry.accountName); },
       .onReorder =
           [this](std::vector<RothSourceEntry> order) {
             // Capturing order by reference is sound because update runs the change before it
             // returns. The order of state.sources is the drain order.
             update([&order](RothStrategyFormState& state) { state.sources = std::move(order); });
           }},
      sourcesBlock_);
  sources->addWidget(sources_);
  sourcesError_ = smallLabel(QStringLiteral("Select at least one source account."), "error", sourcesBlock_);
  sourcesError_->setObjectName(QStringLiteral("roth-source-account-error"));
  sources->addWidget(sourcesError_);
  layout->addWidget(sourcesBlock_);
  noSources_ =
      smallLabel(QStringLiteral("Add a tax-deferred investment account before editing this strategy."), "error", this);
  layout->addWidget(noSources_);

  destination_ = new ChoiceDropdown<std::string>(
      QStringLiteral("Destination account"), [this](const std::optional<std::string>& id) {
        // An empty choice is ignored, so the drop-down can replace the destination but not clear
        // it.
        if (id) update([id](RothStrategyFormState& state) { state.destination = id; });
      });
  destination_->setObjectName(QStringLiteral("roth-destination-account-field"));
  layout->addWidget(labelled(QStringLiteral("Destination account"), destination_, 280, this));
  noDestination_ =
      smallLabel(QStringLiteral("Add a Roth IRA account on the Current Financials page before editing this strategy."),
                 "error", this);
  layout->addWidget(noDestination_);
  auto* hint =
      smallLabel(QStringLiteral("Valid changes update the plan draft automatically. Numeric entries are applied "
                                "when you finish editing the field. Use the plan-level Save or Discard actions to "
                                "finish."),
                 "small", this);
  hint->setObjectName(QStringLiteral("roth-inline-live-edit-hint"));
  layout->addWidget(hint);
  // Has to stay last: load ends in refresh, which touches every widget created above.
  load();
}

// Builds the tick box in front of a source row. It has no parent here; refresh later finds it by
// object name among the children of sources_, so the name format must match in both places.
QWidget* RothConversionStrategyForm::sourceRow(const RothSourceEntry& entry) {
  auto* box = new QCheckBox;
  box->setObjectName(QStringLiteral("roth-source-checkbox-") + QString::fromStdString(entry.accountId));
  box->setAccessibleName(entry.accountName);
  box->setChecked(entry.selected);
  // The id is copied into the handler because entry is only a reference for the duration of this
  // call. Matching by id rather than by position keeps the box tied to its account after rows are
  // dragged.
  connect(box, &QCheckBox::clicked, this, [this, id = entry.accountId](bool ticked) {
    update([&](RothStrategyFormState& state) {
      for (RothSourceEntry& source : state.sources) {
        if (source.accountId == id) source.selected = ticked;
      }
    });
  });
  return box;
}

// Takes the owner's current data. The strategy must not be null, since load and emitIfValid
// dereference it.
void RothConversionStrategyForm::setInput(Input input) {
  const std::string signature = accountSignatureOf(input.investmentAccounts);
  const bool accountsChanged = signature != accountSignature_;
  const bool ownEcho = echoes_.isOwnEcho(input.strategy);
  // Needs the previous input_, so it is worked out before the new one is moved in. The same
  // strategy again, or one the form emitted, doesn't count as coming from elsewhere.
  const bool fromElsewhere = input.strategy != input_.strategy && !ownEcho;
  input_ = std::move(input);
  // Changed accounts force a reload even for the form's own strategy, because the source rows in
  // state_ are built from the account list only in load.
  if (accountsChanged || fromElsewhere) {
    echoes_.forget();
    load();
  } else {
    // state_ and the typed texts stay as they are, while new plan years, the current year and the
    // user's ages still reach the widgets.
    refresh();
  }
}

void RothConversionStrategyForm::load() {
  accountSignature_ = accountSignatureOf(input_.investmentAccounts);
  state_ = rothFormStateOf(*input_.strategy, input_.planStartYear, input_.investmentAccounts);
  // Without this flag, setting the name would run its handler, and readTexts would copy the
  // previous strategy's amounts over the ones just put into state_. The lines below would then
  // write those old amounts back, and the handler could emit the mixture.
  loading_ = true;
  name_->setText(state_.name);
  annualAmount_->setText(state_.annualAmount);
  maxConversion_->setText(state_.maxConversion);
  targetEffectiveRate_->setText(state_.targetEffectiveRate);
  loading_ = false;
  // Reads the texts back so that state_ matches what the controllers hold after the load.
  readTexts();
  refresh();
}

void RothConversionStrategyForm::readTexts() {
  state_.name = name_->text();
  state_.annualAmount = annualAmount_->text();
  state_.maxConversion = maxConversion_->text();
  state_.targetEffectiveRate = targetEffectiveRate_->text();
}

// The path for every choice other than typed text. The change runs at once, on a state that
// already includes the current texts, so ticking a box while 5000 stands in the amount field emits
// both together.
void RothConversionStrategyForm::update(const std::function<void(RothStrategyFormState&)>& change) {
  readTexts();
  change(state_);
  // Only these two texts are written back, since switching the kind can replace them with "0" or
  // "15". A new change that alters the name or the maximum would need its own setText here.
  annualAmount_->setText(state_.annualAmount);
  targetEffectiveRate_->setText(state_.targetEffectiveRate);
  refresh();
  emitIfValid();
}

void RothConversionStrategyForm::emitIfValid() {
  // Gives null while the form doesn't make a valid strategy; the edit then stays in the form and
  // the plan keeps its last valid one. The second argument is the strategy last handed in, not the
  // one last emitted.
  const engine::RothConversionStrategyPtr strategy = rothStrategyOf(state_, *input_.strategy);
  if (!strategy) return;
  // Recorded before the callback, because the owner may answer with setInput before onChanged_
  // returns, and the strategy must be recognised by then.
  echoes_.emitted(strategy);
  onChanged_(strategy);
}

QString RothConversionStrategyForm::yearLabel(int64_t year) const {
  // Without a primary user the label is the bare year, such as 2040; with one it reads like "2040
  // (age 67)".
  if (!input_.primaryUser) return QString::number(year);
  return QStringLiteral("%1 (age %2)").arg(year).arg(input_.primaryUser->ageAtYearEnd(year));
}

// Pushes state_ and input_ into the widgets. It emits nothing and leaves the text controllers
// alone, which is why it can run at each keystroke without disturbing the typing.
void RothConversionStrategyForm::refresh() {
  kind_->setValue(state_.kind);
  annualAmountField_->setVisible(state_.kind == RothStrategyKind::scheduled);
  topRate_->parentWidget()->setVisible(state_.kind == RothStrategyKind::fillBracket);
  std::vector<DropdownEntry<double>> rates;
  for (const double rate : rothTopRateChoices(state_.targetTopRate)) rates.push_back({rate, topRateLabel(rate)});
  // The entries go in before the value, so that the value is set against the new list.
  topRate_->setEntries(std::move(rates));
  topRate_->setValue(state_.targetTopRate);
  effectiveRateField_->setVisible(state_.kind == RothStrategyKind::effectiveRate);
  maxConversionField_->setVisible(state_.kind != RothStrategyKind::scheduled);
  inflation_->setChecked(state_.inflationAdjusted);

  const std::optional<QString> nameError = rothNameError(state_);
  nameError_->setText(nameError.value_or(QString()));
  nameError_->setVisible(nameError.has_value());
  // One label serves three checks, and the first error found wins: annual amount, then effective
  // rate, then maximum conversion.
  std::optional<QString> numberError = rothAnnualAmountError(state_);
  if (!numberError) numberError = rothEffectiveRateError(state_);
  if (!numberError) numberError = rothMaxConversionError(state_);
  numberError_->setText(numberError.value_or(QString()));
  numberError_->setVisible(numberError.has_value());

  const int64_t first = rothFirstSelectableYear(input_.planStartYear, input_.planEndYear, input_.currentYear);
  // The bounds come before the range, so the years are applied within the current limits.
  years_->setBounds(first, input_.planEndYear);
  years_->setRange(state_.startYear, state_.endYear);

  const bool hasSources = !state_.sources.empty();
  sourcesBlock_->setVisible(hasSources);
  noSources_->setVisible(!hasSources);
  sources_->setItems(state_.sources);
  // itemUpdater renews only a row's name, so the ticks of rows that already exist are set here,
  // after setItems has brought the rows up to date.
  for (const RothSourceEntry& entry : state_.sources) {
    if (auto* box = sources_->findChild<QCheckBox*>(QStringLiteral("roth-source-checkbox-") +
                                                    QString::fromStdString(entry.accountId))) {
      box->setChecked(entry.selected);
    }
  }
  sourcesError_->setVisible(rothSourcesError(state_).has_value());

  std::vector<DropdownEntry<std::string>> destinations;
  for (const auto& account : input_.investmentAccounts) {
    if (isEligibleRothDestination(*account))
      destinations.push_back({account->id, QString::fromStdString(account->name)});
  }
  // Must be read before the move on the next line, which leaves the vector's contents unspecified.
  const bool hasDestinations = !destinations.empty();
  destination_->setEntries(std::move(destinations));
  destination_->setValue(state_.destination);
  destination_->parentWidget()->setVisible(hasDestinations);
  noDestination_->setVisible(!hasDestinations);
}

}  // namespace kestrova::ui
