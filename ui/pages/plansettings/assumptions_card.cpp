/*
 * Keeps six percent fields and one immutable plan in step. A plan from outside enters through
 * setPlan(), which refreshes only the fields whose rates changed. Leaving or submitting a field
 * runs applyTyped(), which reads all six texts, derives a new plan and passes it to save();
 * reset() takes the same way out with default rates. save() notes each plan it sends, so that
 * setPlan() can recognise it on its return and leave newer typing alone.
 */
#include "ui/pages/plansettings/assumptions_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/text_controller.h"
#include "ui/pages/plansettings/plan_assumption_rates.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

namespace {

// From this width of the card two groups share a row.
constexpr int twoGroupsFrom = 760;
// Both the spacing of the flow layout and the amount fitGroups() subtracts; the two have to agree
// or a pair no longer fits its row.
constexpr int groupGap = 16;

}  // namespace

// Describes one field while body() builds it. The instances live in a local array there, so a
// pointer to one must not be kept after body() returns.
struct AssumptionsCard::Field {
  TextController* controller;
  const char* key;
  const char* label;
  int width;
  const char* tooltip;
};

// The controllers belong to the card and not to the section's body, so setPlan() can fill them
// whether or not the body has been built. They are created before the section, whose child
// function uses them.
AssumptionsCard::AssumptionsCard(OnSave onSave, QWidget* parent) : QWidget(parent), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("assumptions-card"));
  inflation_ = new TextController({}, this);
  growth_ = new TextController({}, this);
  dividendYield_ = new TextController({}, this);
  cashRate_ = new TextController({}, this);
  bondYield_ = new TextController({}, this);
  bondInterestYield_ = new TextController({}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  section_ = new CollapsibleSection(
      {.title = QStringLiteral("Projection Assumptions"), .child = [this] { return body(); }}, this);
  layout->addWidget(section_);
}

void AssumptionsCard::setPlan(const engine::FinancialPlanPtr& plan) {
  // Compares pointers, not contents: the same object again is ignored, while an equal plan in a
  // new object goes on. A null plan leaves the last one in place.
  if (!plan || plan == plan_) return;
  const bool ownEcho = echoes_.isOwnEcho(plan);
  // Must be read before plan_ is replaced, since it holds the texts of the outgoing plan. It is
  // empty for the first plan, which makes showRates() fill every field.
  const std::optional<AssumptionRateTexts> before = plan_ ? std::optional(assumptionRateTextsOf(*plan_)) : std::nullopt;
  plan_ = plan;
  // Updated for the card's own plans too, because the summary shows stored rates and not what is
  // being typed.
  section_->setCollapsedSummary(assumptionsSummary(*plan_));
  // Its own plans were shown when they went out: one that comes back after the user went on
  // typing changes no field.
  if (!ownEcho) showRates(assumptionRateTextsOf(*plan_), before);
}

void AssumptionsCard::showRates(const AssumptionRateTexts& texts, const std::optional<AssumptionRateTexts>& before) {
  // Only the rates that changed: a change of another card keeps what is being typed here.
  const auto show = [&before](TextController* field, const QString& text, QString AssumptionRateTexts::*rate) {
    // Compares the old plan's text with the new plan's, not with the field. If only the growth
    // rate differs, growth_ alone is set and a half-typed inflation rate survives.
    if (!before || (*before).*rate != text) field->setText(text);
  };
  show(inflation_, texts.inflation, &AssumptionRateTexts::inflation);
  show(growth_, texts.growth, &AssumptionRateTexts::growth);
  show(dividendYield_, texts.dividendYield, &AssumptionRateTexts::dividendYield);
  show(cashRate_, texts.cashRate, &AssumptionRateTexts::cashRate);
  show(bondYield_, texts.bondYield, &AssumptionRateTexts::bondYield);
  show(bondInterestYield_, texts.bondInterestYield, &AssumptionRateTexts::bondInterestYield);
}

// The order matters: the plan is noted as the card's own before onSave_ runs, in case the callback
// leads straight back to setPlan(). plan_ is not touched here; it changes only when a plan arrives
// through setPlan().
void AssumptionsCard::save(const engine::FinancialPlanPtr& plan) {
  // With no earlier texts to compare, all six fields are rewritten in the form the plan gives
  // them, replacing what was typed.
  showRates(assumptionRateTextsOf(*plan), std::nullopt);
  echoes_.emitted(plan);
  onSave_(plan);
}

QWidget* AssumptionsCard::body() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::lg);

  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = plainLabel(QStringLiteral("Market assumptions"), body);
  title->setProperty("weight", "semibold");
  titles->addWidget(title);
  auto* line = plainLabel(QStringLiteral("Annual rates used by the deterministic projection for this plan."), body);
  line->setProperty("textRole", "muted");
  line->setWordWrap(true);
  titles->addWidget(line);
  header->addLayout(titles, 1);
  auto* resetButton =
      new QPushButton(icon(IconName::refresh, QPalette::ButtonText, 18), QStringLiteral("Reset assumptions"), body);
  resetButton->setObjectName(QStringLiteral("assumptions-reset"));
  resetButton->setAccessibleName(QStringLiteral("Reset assumptions"));
  resetButton->setProperty("variant", "text");
  connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
  header->addWidget(resetButton, 0, Qt::AlignTop);
  layout->addLayout(header);

  // The groups below pick their fields by position, so reordering this list means changing those
  // indexes too.
  const Field fields[] = {
      {inflation_, "assumptions-inflation-field", "Inflation", 180,
       "Annual inflation rate used to adjust future cash flows and today-money values."},
      {cashRate_, "assumptions-cash-rate-field", "Cash interest rate", 180,
       "Expected annual return for cash accounts."},
      {growth_, "assumptions-growth-field", "Growth rate", 220, "Expected annual stock price growth before dividends."},
      {dividendYield_, "assumptions-dividend-yield-field", "Stock dividend yield", 220,
       "Expected annual stock dividend yield. Used by projections and Monte Carlo runs. Resampled History uses the "
       "recorded S&P 500 dividend yields from the market data it samples."},
      {bondYield_, "assumptions-bond-yield-field", "Bond total return", 180,
       "Expected annual total return for bond investments, including both interest income and market-price "
       "movement."},
      {bondInterestYield_, "assumptions-bond-interest-yield-field", "Bond interest yield", 180,
       "Annual bond interest income. It must be nonnegative and is ordinary income in taxable accounts. This stays "
       "fixed in Monte Carlo runs; the total-return volatility is reflected in bond price changes."},
  };
  groups_ = new QWidget(body);
  // The area can change width without the card doing so, for instance when it is first laid out,
  // so its own resizes are watched as well.
  groups_->installEventFilter(this);
  auto* flow = new FlowLayout(groupGap, groupGap, groups_);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(group(QStringLiteral("Inflation"), {&fields[0]}, groups_));
  flow->addWidget(group(QStringLiteral("Cash"), {&fields[1]}, groups_));
  flow->addWidget(group(QStringLiteral("Stock growth, excluding dividends"), {&fields[2], &fields[3]}, groups_));
  flow->addWidget(group(QStringLiteral("Bonds"), {&fields[4], &fields[5]}, groups_));
  layout->addWidget(groups_);
  return body;
}

QWidget* AssumptionsCard::group(const QString& title, const std::vector<const Field*>& fields, QWidget* parent) {
  auto* group = new QWidget(parent);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::sm);
  auto* heading = plainLabel(title, group);
  heading->setProperty("weight", "semibold");
  layout->addWidget(heading);
  auto* row = new QWidget(group);
  auto* flow = new FlowLayout(Spacing::lg, Spacing::sm, row);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const Field* field : fields) {
    const QString label = QString::fromUtf8(field->label);
    // Either way of finishing an edit applies all the fields: the submitted text is ignored,
    // because applyTyped() reads the controllers. Gaining focus does nothing.
    auto* edit = new PercentageTextField(field->controller,
                                         {.label = label,
                                          .onSubmitted = [this](const QString&) { applyTyped(); },
                                          .onFocusChange =
                                              [this](bool focused) {
                                                if (!focused) applyTyped();
                                              }},
                                         row);
    edit->lineEdit()->setObjectName(QString::fromUtf8(field->key));
    edit->lineEdit()->setAccessibleName(label);
    edit->setToolTip(plainToolTip(QString::fromUtf8(field->tooltip)));
    // A fixed width makes the flow layout wrap whole fields onto a new line instead of squeezing
    // them.
    edit->setFixedWidth(field->width);
    flow->addWidget(edit);
  }
  layout->addWidget(row);
  return group;
}

bool AssumptionsCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == groups_ && event->type() == QEvent::Resize) fitGroups();
  // The event is only observed; the base class result lets it go on to the watched widget.
  return QWidget::eventFilter(watched, event);
}

void AssumptionsCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // There is nothing to fit until body() has made the groups. The card's own resize matters
  // because its width is what decides between one and two columns.
  if (groups_) fitGroups();
}

void AssumptionsCard::fitGroups() {
  // The card's width decides; two groups then share what its padding leaves.
  const int width = groups_->width();
  // With the card at 760 and an area of, say, 728, each group gets (728 - 16) / 2 = 356, and 356 +
  // 16 + 356 fills the row. An odd remainder is rounded down, so the pair still fits. At 759 each
  // group takes the whole 728.
  const int groupWidth = this->width() >= twoGroupsFrom ? (width - groupGap) / 2 : width;
  // Direct children are the groups themselves; a recursive search would also resize the fields and
  // labels inside them.
  for (QWidget* group : groups_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // A group already at its width is skipped, since setting it again could start another layout
    // pass and lead back here.
    if (group->width() != groupWidth) group->setFixedWidth(groupWidth);
  }
}

void AssumptionsCard::applyTyped() {
  if (!plan_) return;
  const AssumptionRateTexts texts{.inflation = inflation_->text(),
                                  .growth = growth_->text(),
                                  .dividendYield = dividendYield_->text(),
                                  .cashRate = cashRate_->text(),
                                  .bondYield = bondYield_->text(),
                                  .bondInterestYield = bondInterestYield_->text()};
  // A rate the plan cannot hold is refused as a whole, never saved as a default.
  if (const std::optional<QString> problem = typedAssumptionsProblem(texts)) {
    // Puts back all six stored rates, so valid edits waiting in the other fields are dropped along
    // with the bad one.
    showRates(assumptionRateTextsOf(*plan_), std::nullopt);
    showSnackBar(this, *problem);
    return;
  }
  const std::optional<engine::FinancialPlanPtr> typed = withTypedAssumptions(*plan_, texts);
  // Here only the two bond fields go back to their stored values. The other four keep what was
  // typed, unsaved, and are read again the next time a field is left or submitted.
  if (!typed) {
    const AssumptionRateTexts stored = assumptionRateTextsOf(*plan_);
    bondYield_->setText(stored.bondYield);
    bondInterestYield_->setText(stored.bondInterestYield);
    showSnackBar(this, QStringLiteral("Bond total return must be greater than -100%, and bond interest yield cannot "
                                      "be negative."));
    return;
  }
  save(*typed);
}

void AssumptionsCard::reset() {
  // Starts from the last plan received, and save() then overwrites any unsaved typing. Before a
  // first plan arrives the button does nothing.
  if (plan_) save(withDefaultAssumptions(*plan_));
}

}  // namespace kestrova::ui
