/*
 * Gathers the solver's inputs in one collapsible card and chooses between the quick-numbers form
 * and the plan form. The constructor creates the parts that last; render() passes each new session
 * state on to them, settles whether the card is open and keeps the cash reserve editor in step.
 * That editor belongs to one source, so it is created on the first render and replaced when the
 * plan changes. Its edits go to the draft through saveCashReserve() and return with a later
 * render.
 */
#include "ui/pages/solver/solver_inputs_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/data/global_settings.h"
#include "app/shaping/formatting.h"
#include "app/state/core/app_clock.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/clickable_area.h"
#include "ui/pages/solver/solver_conditions_panel.h"
#include "ui/pages/solver/solver_market_assumptions_panel.h"
#include "ui/pages/solver/solver_quick_inputs_form.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

// Both validity callbacks of the cash editor use this key, so that discarding invalid text clears
// the mark set for it.
constexpr const char* cashRangeKey = "cashManagementPolicy.range";

// What a plan without a cash band of its own keeps: no minimum and no maximum.
CashPolicyPtr noCashLimits() {
  // Static, so each render hands the editor the same object rather than a new but equal policy.
  static const auto policy = std::make_shared<const engine::CashRangePolicy>(
      engine::CashRangePolicy{.shortfallAction = engine::CashShortfallAction::retainIncome,
                              .surplusAction = engine::CashSurplusAction::doNothing,
                              .isInflationAdjusted = false});
  return policy;
}

}  // namespace

QString solverInputsSummary(const app::SolverDraft& draft, const engine::FinancialPlan* sourcePlan) {
  QString conditions = QStringLiteral("fast projection, steady returns");
  // The floor is named only along with a success rate. A rate of 0.9 without a floor gives "Quick
  // numbers · 90% success".
  if (draft.requireSuccessRate) {
    conditions =
        QString::number(app::GlobalSettings::successRatePercent(draft.minSuccessRate)) + QStringLiteral("% success");
    if (draft.requireTerminalNetWorth) {
      conditions += QStringLiteral(" · ends above ") + qs(app::formatCurrencyCompact(draft.terminalNetWorth));
    }
  }
  const QString source = sourcePlan ? QStringLiteral("From ") + qs(sourcePlan->name) : QStringLiteral("Quick numbers");
  return source + QStringLiteral(" · ") + conditions;
}

SolverInputsCard::SolverInputsCard(app::reactive::ProviderContainer& container, OpenPlanTab openTab,
                                   LinkRowsToRetirement linkRows, QWidget* parent)
    : QFrame(parent), container_(container) {
  setObjectName(QStringLiteral("solver-inputs-card"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::lg + Spacing::xs, Spacing::lg, Spacing::lg + Spacing::xs, Spacing::lg);
  column->setSpacing(Spacing::lg);
  auto* header = new ClickableArea(this);
  header->setObjectName(QStringLiteral("solver-inputs-header"));
  header->setAccessibleName(QStringLiteral("Your inputs"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(roleLabel(QStringLiteral("Your inputs"), "title", header));
  summary_ = roleLabel(QString(), "muted", header);
  titles->addWidget(summary_);
  headerRow->addLayout(titles, 1);
  toggle_ = new QToolButton(header);
  toggle_->setObjectName(QStringLiteral("solver-inputs-toggle"));
  headerRow->addWidget(toggle_, 0, Qt::AlignTop);
  column->addWidget(header);
  connect(header, &QAbstractButton::clicked, this, &SolverInputsCard::toggle);
  // The button lies inside the clickable header but takes its own mouse clicks, so it needs its
  // own connection to the same slot.
  connect(toggle_, &QToolButton::clicked, this, &SolverInputsCard::toggle);

  body_ = new QWidget(this);
  auto* body = new QVBoxLayout(body_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(Spacing::lg);
  quick_ = new SolverQuickInputsForm(container, body_);
  // Copies openTab; the move on the next line has to stay last, or this form could be given an
  // emptied callback.
  planForm_ = new SolverPlanQuestionForm(container, openTab, std::move(linkRows), body_);
  market_ = new SolverMarketAssumptionsPanel(container, std::move(openTab), body_);
  conditions_ = new SolverConditionsPanel(container, body_);
  for (QWidget* part : std::initializer_list<QWidget*>{quick_, planForm_, market_, conditions_}) body->addWidget(part);
  column->addWidget(body_);
}

void SolverInputsCard::toggle() {
  expanded_ = !isExpanded();
  // From here on render() no longer opens or closes the card when the source changes.
  userToggled_ = true;
  refreshExpansion();
}

void SolverInputsCard::refreshExpansion() {
  const bool open = isExpanded();
  setShown(body_, open);
  // The summary stands in for the inputs while they are hidden.
  setShown(summary_, !open);
  toggle_->setToolTip(open ? QStringLiteral("Hide inputs") : QStringLiteral("Show inputs"));
  toggle_->setAccessibleName(toggle_->toolTip());
  toggle_->setIcon(icon(open ? IconName::chevronUp : IconName::chevronDown, QPalette::WindowText));
}

void SolverInputsCard::render(const SolverPageInputs& inputs) {
  const bool withPlan = inputs.sourcePlan != nullptr;
  // The first state follows the plan id, which can be set before the plan itself is there. A draft
  // with an id starts closed, and when its plan then arrives the branch below closes it again, so
  // it does not flicker open.
  if (!expanded_) {
    expanded_ = !inputs.session.draft.sourcePlanId;
  } else if (!userToggled_ && shownWithPlan_ && *shownWithPlan_ != withPlan) {
    expanded_ = !withPlan;
  }
  // Recorded after the comparison above, which needs the previous render's value.
  shownWithPlan_ = withPlan;
  refreshExpansion();
  setLabelText(summary_, solverInputsSummary(inputs.session.draft, inputs.sourcePlan.get()));
  setShown(quick_, !withPlan);
  setShown(planForm_, withPlan);
  // Only the visible form is rendered; the hidden one keeps its last content until its source is
  // back.
  if (!withPlan) quick_->render(inputs);
  if (withPlan) planForm_->render(inputs);
  market_->render(inputs);
  renderCashReserve(inputs);
  conditions_->render(inputs);
}

// Picks the policy to show in this order: the draft's override, the plan's own policy, then no
// limits.
void SolverInputsCard::renderCashReserve(const SolverPageInputs& inputs) {
  const app::SolverDraft& draft = inputs.session.draft;
  const engine::FinancialPlanPtr& plan = inputs.sourcePlan;
  CashPolicyPtr policy;
  if (draft.cashPolicyOverride) {
    // Only this editor sets the override: while it stands, the editor gets its own object back.
    if (!cashOverride_) cashOverride_ = std::make_shared<const engine::CashRangePolicy>(*draft.cashPolicyOverride);
    policy = cashOverride_;
  } else {
    // Forgets the old object, so that a later override is built from the draft and not taken from
    // an earlier one.
    cashOverride_.reset();
    policy = plan && plan->cashManagementPolicy ? plan->cashManagementPolicy : noCashLimits();
  }
  // For a plan, the editor's "today" is the plan's start date; the clock is read only for quick
  // numbers.
  const engine::DateTime start = plan ? plan->startDate : container_.read(app::clockProvider)().toUtc();
  CashPolicyEditor::Input input{
      .policy = policy, .defaultInflationBaseDate = start, .today = engine::CurrentFinancialState::empty(start)};
  const std::string key = plan ? plan->id : std::string("quick");
  if (!cashReserve_ || key != cashReserveKey_) {
    // Another plan gets an editor of its own; the old one goes with what it held.
    delete cashReserve_;
    cashReserveKey_ = key;
    // Weak, so the editor's callbacks do not keep the notifier alive and do nothing once it is
    // gone.
    const std::weak_ptr<app::SolverNotifier> solver = container_.notifier(app::solverProvider);
    cashReserve_ = new CashPolicyEditor(
        std::move(input), [this](const CashPolicyPtr& changed) { saveCashReserve(changed); },
        {.mode = CashPolicyEditor::Mode::simplified,
         .onValidityChanged =
             [solver](bool valid) {
               if (const auto notifier = solver.lock()) notifier->setNumberFieldValidity(cashRangeKey, valid);
             },
         .onInvalidDiscarded =
             [solver] {
               if (const auto notifier = solver.lock()) notifier->clearNumberFieldValidityIfMounted(cashRangeKey);
             }},
        body_);
    cashReserve_->setObjectName(QStringLiteral("solver-cash-policy-") + QString::fromStdString(key));
    // The cast holds because the constructor gives body_ a QVBoxLayout. Looking up the position of
    // the conditions panel puts each new editor directly above it.
    auto* layout = static_cast<QVBoxLayout*>(body_->layout());
    layout->insertWidget(layout->indexOf(conditions_), cashReserve_);
  } else {
    // The same source keeps its widget, so the render that follows an edit does not destroy the
    // editor in use.
    cashReserve_->setInput(std::move(input));
  }
  cashReserve_->setEnabled(!inputs.running());
}

// The policy must not be null, as it is dereferenced below.
void SolverInputsCard::saveCashReserve(const CashPolicyPtr& policy) {
  // Set before the draft is updated, so a render caused by that update already finds the editor's
  // own object.
  cashOverride_ = policy;
  // Reads the provider's current draft, so changes made by the other panels are kept.
  app::SolverDraft draft = container_.read(app::solverProvider).draft;
  draft.cashPolicyOverride = *policy;
  container_.notifier(app::solverProvider)->updateDraft(draft.touch("cashManagementPolicy"));
}

}  // namespace kestrova::ui
