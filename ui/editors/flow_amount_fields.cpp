/*
 * Edits the amount, frequency and growth of a flow item. The user types an amount per period,
 * while the item stores an annual amount, so the two are converted through the chosen frequency.
 * The amount and rate texts live in controllers passed in by the caller; frequency and growth mode
 * are held here. A change of either choice calls onChanged_, and refresh() brings the widgets in
 * line with the held state.
 */
#include "ui/editors/flow_amount_fields.h"

#include <array>

#include "app/shaping/plan_metrics.h"
#include "engine/state/value_ranges.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/form_choice.h"
#include "ui/editors/form_number_text.h"
#include "ui/text/enum_labels.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

using engine::Frequency;

// Every frequency but never, which no form offers.
constexpr std::array offeredFrequencies{Frequency::annual,  Frequency::semiAnnual,  Frequency::quarterly,
                                        Frequency::monthly, Frequency::semiMonthly, Frequency::biWeekly,
                                        Frequency::weekly,  Frequency::daily,       Frequency::oneTime};
constexpr std::array growthModes{FlowGrowthMode::none, FlowGrowthMode::planInflation, FlowGrowthMode::fixedAnnualRate};

QString growthModeLabel(FlowGrowthMode mode) {
  switch (mode) {
    case FlowGrowthMode::none: return QStringLiteral("No growth");
    case FlowGrowthMode::planInflation: return QStringLiteral("Use plan inflation");
    case FlowGrowthMode::fixedAnnualRate: return QStringLiteral("Use fixed annual rate");
  }
  return {};
}

// Fixed names for the snapshot, kept apart from the labels so that rewording a label does not
// alter it.
const char* growthModeName(FlowGrowthMode mode) {
  switch (mode) {
    case FlowGrowthMode::none: return "none";
    case FlowGrowthMode::planInflation: return "planInflation";
    case FlowGrowthMode::fixedAnnualRate: return "fixedAnnualRate";
  }
  return "";
}

// The inflation flag wins over a rate: an item with both opens as plan inflation. A rate of 0
// still counts as a fixed rate, since only its presence is tested.
FlowGrowthMode growthModeOf(const engine::FlowEntity* item) {
  if (!item) return FlowGrowthMode::none;
  if (item->isInflationAdjusted) return FlowGrowthMode::planInflation;
  return item->annualGrowthRate ? FlowGrowthMode::fixedAnnualRate : FlowGrowthMode::none;
}

QString amountLabel(Frequency frequency) {
  return frequencyLabel(frequency) + QStringLiteral(" amount");
}

QString perPeriodText(Frequency frequency, double annualAmount) {
  return QString::fromStdString(app::perPeriodAmountText(frequency, annualAmount));
}

}  // namespace

// frequency_ must be declared ahead of pristineAmountText_ in the class, because the text is
// worked out from it and members are initialised in declaration order.
FlowAmountFields::FlowAmountFields(const QString& key, const engine::FlowEntity* initial,
                                   engine::Frequency newItemFrequency, TextController* amount, TextController* growth,
                                   std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent),
      amount_(amount),
      growth_(growth),
      onChanged_(std::move(onChanged)),
      frequency_(initial ? initial->frequency() : newItemFrequency),
      pristineAnnualAmount_(initial ? std::optional(initial->annualAmount) : std::nullopt),
      pristineAmountText_(initial ? perPeriodText(frequency_, initial->annualAmount) : QString()),
      growthMode_(growthModeOf(initial)) {
  amount_->setText(pristineAmountText_);
  // `initial` is not null here when it is read: growthModeOf gives the fixed rate only for an
  // existing item.
  growth_->setText(growthMode_ == FlowGrowthMode::fixedAnnualRate ? rateText(initial->annualGrowthRate, 1) : QString());

  auto* flow = new FlowLayout(Spacing::lg, Spacing::md, this);
  QWidget* block = nullptr;
  frequencyChoice_ = formChoice<Frequency>(
      key + QStringLiteral("-frequency-field"), QStringLiteral("Frequency"),
      entriesOf<Frequency>(offeredFrequencies, frequencyLabel), [this](Frequency f) { setFrequency(f); }, &block, this);
  frequencyChoice_->setFixedWidth(180);
  flow->addWidget(block);
  amountField_ = new MoneyTextField(amount_,
                                    {.label = amountLabel(frequency_),
                                     .helpTextBuilder = [this](const QString&) -> std::optional<QString> {
                                       // Works from the held frequency and the controller's text,
                                       // so the text passed to the builder is not needed.
                                       const auto echo = app::annualAmountEcho(frequency_, annualAmount());
                                       return echo ? std::optional(QString::fromStdString(*echo)) : std::nullopt;
                                     }},
                                    this);
  amountField_->lineEdit()->setObjectName(key + QStringLiteral("-amount-field"));
  amountField_->setMinimumWidth(200);
  flow->addWidget(amountField_);
  growthChoice_ = formChoice<FlowGrowthMode>(
      key + QStringLiteral("-growth-mode-field"), QStringLiteral("Growth"),
      entriesOf<FlowGrowthMode>(growthModes, growthModeLabel),
      [this](FlowGrowthMode mode) {
        growthMode_ = mode;
        onChanged_();
      },
      &block, this);
  growthChoice_->setFixedWidth(220);
  flow->addWidget(block);
  auto* rate = new PercentageTextField(growth_, {.label = QStringLiteral("Fixed annual rate")}, this);
  rate->lineEdit()->setObjectName(key + QStringLiteral("-fixed-growth-rate-field"));
  rate->lineEdit()->setAccessibleName(QStringLiteral("Fixed annual rate"));
  rate->setMinimumWidth(160);
  rateBlock_ = rate;
  flow->addWidget(rateBlock_);
  // Comes last because it writes to both choices, the amount field and the rate block, which must
  // all exist by then.
  refresh();
}

// Sends along the text last filled in by the form and the annual amount it stood for, because a
// per-period text may be rounded: 1,000 a year is 83.333... a month, which no short text holds
// exactly.
double FlowAmountFields::annualAmount() const {
  return app::annualAmountFor(amount_->text().toStdString(), frequency_, pristineAmountText_.toStdString(),
                              pristineAnnualAmount_);
}

// Asks only for a readable rate when the fixed rate is chosen. The amount is judged in
// inputProblem().
bool FlowAmountFields::canSave() const {
  return growthMode_ != FlowGrowthMode::fixedAnnualRate || rateOf(growth_->text()).has_value();
}

// Reports the first problem found: the amount text, then the yearly total, then the rate. The rate
// is checked only while it is in use, so text left in the hidden field blocks nothing.
std::optional<QString> FlowAmountFields::inputProblem() const {
  if (std::optional<QString> problem = moneyTextProblem(amount_->text())) return problem;
  // A small amount paid often can still add up to more than a plan holds.
  if (!engine::isMoneyAmount(annualAmount())) return QString::fromUtf8(Texts::moneyAmountProblem);
  if (growthMode_ != FlowGrowthMode::fixedAnnualRate) return std::nullopt;
  return rateTextProblem(growth_->text(), &engine::isAnnualRate, Texts::annualRateProblem);
}

void FlowAmountFields::setFrequency(engine::Frequency frequency) {
  // Must be read before frequency_ changes. With 1,500 a month this gives 18,000, the amount shown
  // after a switch to annual; read afterwards, the 1,500 would be taken as the yearly amount.
  const double annual = annualAmount();
  frequency_ = frequency;
  // The new text and its annual amount become the pristine pair before the field is set, so a
  // listener that asks for the annual amount during setText finds a matching pair.
  pristineAnnualAmount_ = annual;
  pristineAmountText_ = perPeriodText(frequency, annual);
  amount_->setText(pristineAmountText_);
  onChanged_();
}

// The texts are trimmed, so added spaces at the ends are not a change. The growth text goes in
// whatever the mode.
void FlowAmountFields::appendSnapshot(FormSnapshot& snapshot) const {
  snapshot.emplace_back("amount", trimmedText(amount_));
  snapshot.emplace_back("growth", trimmedText(growth_));
  snapshot.emplace_back("frequency", nameText(engine::jsonName(frequency_)));
  snapshot.emplace_back("growthMode", QString::fromUtf8(growthModeName(growthMode_)));
}

void FlowAmountFields::applyTo(engine::FlowEntity& item) const {
  item.eventFrequency = frequency_;
  item.annualAmount = annualAmount();
  // The value is the amount per period, next to the yearly one above: 2,100 a month gives 2,100
  // here and 25,200 there. Text that is not a number gives 0.
  item.value = numberOr(amount_->text(), 0);
  item.inflationAdjustedValue = item.value;
  // Modes other than the fixed rate clear the rate, so an item never leaves here with both a rate
  // and the inflation flag.
  item.annualGrowthRate = growthMode_ == FlowGrowthMode::fixedAnnualRate ? rateOf(growth_->text()) : std::nullopt;
  item.isInflationAdjusted = growthMode_ == FlowGrowthMode::planInflation;
}

void FlowAmountFields::refresh() {
  frequencyChoice_->setValue(frequency_);
  growthChoice_->setValue(growthMode_);
  amountField_->setLabel(amountLabel(frequency_));
  amountField_->lineEdit()->setAccessibleName(amountLabel(frequency_));
  const auto echo = app::annualAmountEcho(frequency_, annualAmount());
  // An empty text removes the help line when there is no yearly amount to show.
  amountField_->setHelpText(echo ? QString::fromStdString(*echo) : QString());
  // Only hides the field. The typed rate stays in its controller and is there again when the fixed
  // rate is chosen once more.
  rateBlock_->setVisible(growthMode_ == FlowGrowthMode::fixedAnnualRate);
}

}  // namespace kestrova::ui
