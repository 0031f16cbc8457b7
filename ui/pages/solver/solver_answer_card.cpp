/*
 * Shows the solver's answer on a card whose widgets are mostly built once and then refilled. The
 * constructor lays out the sections; render fills the title, circle, headline and error from the
 * session, and calls showResult only when there is a result. showResult decides which sections
 * apply and passes on to showSavings, showNearby and showTrace, which rely on that result being
 * there. Sections that do not apply are hidden, not removed. The nearby chips and trace lines are
 * kept between renders, and the buttons only call the callbacks in actions_.
 */
#include "ui/pages/solver/solver_answer_card.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shaping/formatting.h"
#include "app/shaping/solver_display.h"
#include "app/state/solver/solver_savings_summary.h"
#include "engine/api/retirement_contribution_limits.h"
#include "engine/base/numbers.h"
#include "engine/solver/savings_rate_variable.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/pages/solver/solver_answer_view.h"
#include "ui/pages/solver/solver_value_circle.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/solver_answer_effect_texts.h"
#include "ui/text/solver_answer_texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

QString money(double amount) {
  return qs(app::formatCurrency(amount));
}

// No request counts as no floor. showResult uses this to word the achieved success rate.
bool asksForEndingFloor(const std::optional<engine::SolverRequest>& request) {
  if (!request) return false;
  for (const auto& criterion : request->evaluation.criteria) {
    if (criterion.type == engine::SimulationCriterionType::minFinalNetWorth) return true;
  }
  return false;
}

// The type() test is what makes the static_cast valid, so the two must stay together. Gives null
// without a request, without a variable, or for another kind of variable. The pointer is borrowed
// from the request and must not be kept beyond it.
const engine::SavingsRateVariable* savingsVariableOf(const std::optional<engine::SolverRequest>& request) {
  if (!request || !request->variable || request->variable->type() != engine::SolverVariableType::savingsRate) {
    return nullptr;
  }
  return static_cast<const engine::SavingsRateVariable*>(request->variable.get());
}

// A nearby value: passed or failed, highlighted when it is the answer.
QWidget* sensitivityChip(const engine::SolverEvaluationSummary& entry, app::SolverQuestion question, bool highlighted,
                         QWidget* parent) {
  auto* chip = new QFrame(parent);
  chip->setObjectName(QStringLiteral("solver-sensitivity-chip"));
  // Being the answer wins over pass or fail for the surface alone; mark, text colour and tooltip
  // still follow feasible. A highlighted entry that fails gets the callout surface with an error
  // mark, and its tooltip reads "Solver answer. Does not meet all conditions."
  chip->setProperty("surface", highlighted ? "callout" : (entry.feasible ? "notice" : "errorContainer"));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(Spacing::sm, Spacing::xs, Spacing::sm, Spacing::xs);
  row->setSpacing(Spacing::xs);
  auto* mark = new IconGlyph(entry.feasible ? IconName::checkCircleFilled : IconName::error, 16, chip);
  mark->setColorRole(entry.feasible ? QPalette::Highlight : QPalette::NoRole);
  row->addWidget(mark);
  const QString label = qs(sensitivityLabel(entry, question));
  auto* text = roleLabel(label, "label", chip);
  // Without wrapping the label stays on one line, and the flow layout moves whole chips to the
  // next row instead.
  text->setWordWrap(false);
  if (!entry.feasible) text->setProperty("textRole", "error");
  row->addWidget(text);
  const QString verdict = entry.feasible ? QStringLiteral("Meets") : QStringLiteral("Does not meet");
  chip->setToolTip((highlighted ? QStringLiteral("Solver answer. ") : QString()) + verdict +
                   QStringLiteral(" all conditions."));
  chip->setAccessibleName(label);
  return chip;
}

// Uses the same icons and colour roles as sensitivityChip. A change to the marks there has to be
// made in the legend too, or it stops explaining the chips.
QWidget* legendItem(IconName name, bool meets, const QString& text, QWidget* parent) {
  auto* item = new QWidget(parent);
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Spacing::xs);
  auto* mark = new IconGlyph(name, 16, item);
  mark->setColorRole(meets ? QPalette::Highlight : QPalette::NoRole);
  row->addWidget(mark);
  auto* label = roleLabel(text, "small", item);
  label->setWordWrap(false);
  row->addWidget(label);
  return item;
}

}  // namespace

// Builds the fixed part of the card; chips and trace lines are added later, as results need them.
// Signals are connected here and not in render, so repeated renders do not pile up connections and
// a click runs its action once.
SolverAnswerCard::SolverAnswerCard(Actions actions, QWidget* parent) : QFrame(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("solver-answer-card"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::lg + Spacing::xs, Spacing::lg, Spacing::lg + Spacing::xs, Spacing::lg);
  column->setSpacing(Spacing::md);
  title_ = roleLabel(QString(), "title", this);
  column->addWidget(title_);
  circle_ = new SolverValueCircle(this);
  column->addWidget(circle_, 0, Qt::AlignHCenter);
  headline_ = roleLabel(QString(), "title", this);
  headline_->setObjectName(QStringLiteral("solver-answer-headline"));
  column->addWidget(headline_);
  earlyEstimate_ = roleLabel(QStringLiteral("Early estimate — not yet proven against your conditions."), "muted", this);
  column->addWidget(earlyEstimate_);
  error_ = roleLabel(QString(), "error", this);
  error_->setObjectName(QStringLiteral("solver-answer-error"));
  column->addWidget(error_);

  // Parent of everything that needs a result, so render can hide it all with one call.
  resultSections_ = new QWidget(this);
  auto* sections = new QVBoxLayout(resultSections_);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(Spacing::md);
  explanation_ = roleLabel(QString(), nullptr, resultSections_);
  explanation_->setObjectName(QStringLiteral("solver-answer-explanation"));
  sections->addWidget(explanation_);
  taxLiquidity_ =
      new SolverRuleNote(QStringLiteral("Why accessible cash affected this answer"), QString(), resultSections_);
  taxLiquidity_->setObjectName(QStringLiteral("solver-spending-tax-liquidity"));
  sections->addWidget(taxLiquidity_);
  // Holds two forms of the same explanation, a disclosure for quick answers and a note for answers
  // from a plan. showResult shows one of them at most.
  retirementRule_ = new QWidget(resultSections_);
  retirementRule_->setObjectName(QStringLiteral("solver-retirement-answer-rule"));
  auto* rule = new QVBoxLayout(retirementRule_);
  rule->setContentsMargins(0, 0, 0, 0);
  retirementQuick_ = new DisclosureSection(QStringLiteral("solver-retirement-answer-changes"),
                                           QStringLiteral("What this date changes"), retirementRule_);
  retirementQuick_->body()->addWidget(
      roleLabel(QStringLiteral("Salary and annual savings stop when you retire."), nullptr, retirementQuick_));
  rule->addWidget(retirementQuick_);
  retirementPlan_ = new SolverRuleNote(QStringLiteral("What this date changes"), QString(), retirementRule_);
  rule->addWidget(retirementPlan_);
  sections->addWidget(retirementRule_);
  // Adds each label to the column as it creates it, so the order of the calls below is the order
  // on screen.
  const auto keyed = [&](const char* key, const char* role) {
    QLabel* label = roleLabel(QString(), role, resultSections_);
    label->setObjectName(QString::fromUtf8(key));
    sections->addWidget(label);
    return label;
  };
  savingsCost_ = keyed("solver-savings-cost", nullptr);
  savingsSplit_ = keyed("solver-savings-split", nullptr);
  savingsOverflow_ = keyed("solver-savings-401k-overflow", nullptr);
  savingsRealTerms_ = keyed("solver-savings-real-terms", "muted");
  totalReturn_ = keyed("solver-total-return-breakdown", nullptr);
  totalReturn_->setProperty("weight", "semibold");
  stale_ = keyed("solver-answer-stale", "error");
  // The text never changes, so it is set once here and showResult only switches its visibility.
  stale_->setText(QStringLiteral(
      "The plan or inputs changed while this answer was running. Run it again before applying or saving."));
  achieved_ = keyed("solver-answer-achieved-success", nullptr);

  callout_ = new QFrame(resultSections_);
  callout_->setObjectName(QStringLiteral("solver-save-callout"));
  callout_->setProperty("surface", "callout");
  callout_->setAccessibleName(QStringLiteral("Next: turn this answer into a plan"));
  auto* calloutColumn = new QVBoxLayout(callout_);
  calloutColumn->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  calloutColumn->setSpacing(Spacing::sm);
  auto* calloutTitle = roleLabel(QStringLiteral("Next: turn this answer into a plan"), nullptr, callout_);
  calloutTitle->setProperty("weight", "bold");
  calloutColumn->addWidget(calloutTitle);
  calloutColumn->addWidget(roleLabel(
      QStringLiteral("Find Answers is the quick way to an answer. A plan goes much further. Saving builds a full plan "
                     "from these numbers, which you can fine-tune to match your real situation and use to explore "
                     "improvements such as Social Security timing and Roth conversions."),
      nullptr, callout_));
  calloutButton_ = new QPushButton(QStringLiteral("Save as a plan"), callout_);
  calloutButton_->setObjectName(QStringLiteral("solver-save-callout-button"));
  calloutButton_->setAccessibleName(calloutButton_->text());
  calloutButton_->setProperty("variant", "filled");
  calloutButton_->setIcon(icon(IconName::add, QPalette::HighlightedText));
  // An action left unset makes the click do nothing. This button and save_ run the same action.
  connect(calloutButton_, &QPushButton::clicked, this, [this] {
    if (actions_.saveAsPlan) actions_.saveAsPlan();
  });
  calloutColumn->addWidget(calloutButton_, 0, Qt::AlignLeft);
  sections->addWidget(callout_);

  nearby_ = new QWidget(resultSections_);
  nearby_->setObjectName(QStringLiteral("solver-nearby-values"));
  auto* nearby = new QVBoxLayout(nearby_);
  nearby->setContentsMargins(0, 0, 0, 0);
  nearby->setSpacing(Spacing::sm);
  auto* nearbyTitle = roleLabel(QStringLiteral("Nearby values"), nullptr, nearby_);
  nearbyTitle->setProperty("weight", "semibold");
  nearby->addWidget(nearbyTitle);
  nearbyExplanation_ = roleLabel(QString(), "muted", nearby_);
  nearby->addWidget(nearbyExplanation_);
  chipsHost_ = new QWidget(nearby_);
  // The chips have a host and layout of their own, so showNearby can empty that layout without
  // touching the heading or the legend.
  chips_ = new FlowLayout(Spacing::sm, Spacing::sm, chipsHost_);
  chips_->setContentsMargins(0, 0, 0, 0);
  nearby->addWidget(chipsHost_);
  auto* legend = new QWidget(nearby_);
  auto* legendRow = new FlowLayout(Spacing::lg, Spacing::xs, legend);
  legendRow->setContentsMargins(0, 0, 0, 0);
  legendRow->addWidget(legendItem(IconName::checkCircleFilled, true, QStringLiteral("Meets all conditions"), legend));
  legendRow->addWidget(legendItem(IconName::error, false, QStringLiteral("Does not meet all conditions"), legend));
  nearby->addWidget(legend);
  sections->addWidget(nearby_);
  trace_ =
      new DisclosureSection(QStringLiteral("solver-search-trace"), QStringLiteral("Search trace"), resultSections_);
  sections->addWidget(trace_);

  auto* actionsRow = new QHBoxLayout;
  save_ = new QPushButton(QStringLiteral("Save as a plan"), resultSections_);
  save_->setObjectName(QStringLiteral("solver-save-button"));
  apply_ = new QPushButton(QStringLiteral("Apply to plan"), resultSections_);
  apply_->setObjectName(QStringLiteral("solver-apply-button"));
  for (QPushButton* button : {save_, apply_}) {
    button->setAccessibleName(button->text());
    button->setProperty("variant", "filled");
    actionsRow->addWidget(button);
  }
  actionsRow->addStretch(1);
  connect(save_, &QPushButton::clicked, this, [this] {
    if (actions_.saveAsPlan) actions_.saveAsPlan();
  });
  connect(apply_, &QPushButton::clicked, this, [this] {
    if (actions_.applyToPlan) actions_.applyToPlan();
  });
  sections->addLayout(actionsRow);
  column->addWidget(resultSections_);
}

void SolverAnswerCard::render(const SolverPageInputs& inputs) {
  const app::SolverSessionState& session = inputs.session;
  // A draft without a question is shown as a spending question, so the calls below always have one
  // to word their texts by.
  const app::SolverQuestion question = session.draft.question.value_or(app::SolverQuestion::spending);
  // The date comes from the recorded financial state and not from the system clock; without that
  // state it stays empty.
  const std::optional<engine::DateTime> today =
      inputs.financialState ? std::optional(inputs.financialState->currentDate) : std::nullopt;
  const SolverAnswerView view = solverAnswerView(session, solverAnswerPerson(session, inputs.household.get(), today));
  setLabelText(title_, qs(view.title));
  circle_->display(qs(view.valueText), qs(view.valueLabel),
                   view.ageReference ? std::optional(qs(*view.ageReference)) : std::nullopt, view.busy, view.failed);
  setLabelText(headline_, qs(view.headline));
  setStyleProperty(*headline_, "textRole", view.provisional ? QStringLiteral("muted") : QStringLiteral("title"));
  setShown(earlyEstimate_, view.provisional);
  setLabelText(error_, qs(session.error.value_or("")));
  // Error and result are shown independently of each other, so an error can stand above an earlier
  // answer that is still in the session.
  setShown(error_, session.error.has_value());
  setShown(resultSections_, session.result.has_value());
  // The only gate for showResult, which dereferences session.result without testing it again.
  if (session.result) showResult(inputs, question);
}

void SolverAnswerCard::showResult(const SolverPageInputs& inputs, app::SolverQuestion question) {
  const app::SolverSessionState& session = inputs.session;
  const engine::SolverResult& result = *session.result;
  // An answer is quick when its draft names no source plan. This picks between the two retirement
  // texts and between the Save and Apply buttons.
  const bool quick = !session.draft.sourcePlanId;
  setLabelText(explanation_, qs(resultExplanation(result, question)));

  const std::optional<std::string> liquidity = spendingTaxLiquidityExplanation(result, question);
  if (liquidity) taxLiquidity_->setTexts(QStringLiteral("Why accessible cash affected this answer"), qs(*liquidity));
  setShown(taxLiquidity_, liquidity.has_value());

  // A retirement question can end without an answer. The whole rule block is then hidden, and
  // *result.answer below is not reached.
  const bool retirementAnswer = question == app::SolverQuestion::retirement && result.answer;
  setShown(retirementRule_, retirementAnswer);
  setShown(retirementQuick_, retirementAnswer && quick);
  setShown(retirementPlan_, retirementAnswer && !quick);
  if (retirementAnswer && !quick) {
    retirementPlan_->setTexts(QStringLiteral("What this date changes"),
                              qs(retirementAnswerRuleText(*result.answer, inputs.sourcePlan.get())));
  }
  showSavings(inputs);

  const bool returnAnswer = question == app::SolverQuestion::requiredReturn && result.answer;
  if (returnAnswer) setLabelText(totalReturn_, qs(totalReturnBreakdown(result)));
  setShown(totalReturn_, returnAnswer);
  setShown(stale_, session.resultStale);
  // The rate is a fraction: 0.875 is multiplied to 87.5 before the percent sign is added. Without
  // a rate the label keeps its old text, but it is hidden below.
  if (result.achievedSuccessRate) {
    // Read from the request that was last run and not from the draft, so the words match the
    // conditions this rate belongs to.
    const QString outcome = asksForEndingFloor(session.lastRequest)
                                ? QStringLiteral("survives and clears your ending floor")
                                : QStringLiteral("succeeds");
    setLabelText(achieved_,
                 QStringLiteral("With market variability restored, this plan ") + outcome + QStringLiteral(" about ") +
                     qs(engine::fixedText(*result.achievedSuccessRate * 100, 1)) + QStringLiteral("% of the time."));
  }
  setShown(achieved_, result.achievedSuccessRate.has_value());

  // The same test that saveAnswerAsPlan makes before it opens its dialog, so the buttons are
  // enabled only when there is something for it to save.
  const bool saveable = session.hasUnsavedStandaloneAnswer();
  // plansLoaded has to be checked with the empty list, because a list that has not loaded yet is
  // no proof that the user has no plans. Once the answer is saved the callout may still show, but
  // with its button disabled.
  const bool firstPlanNudge = inputs.plansLoaded && inputs.plans.empty() && quick && result.answer;
  setShown(callout_, firstPlanNudge);
  calloutButton_->setEnabled(saveable);
  showNearby(result, question);
  setShown(trace_, inputs.showSearchTrace);
  if (inputs.showSearchTrace) showTrace(result, question);
  setShown(save_, quick);
  setShown(apply_, !quick);
  save_->setEnabled(saveable);
  // A stale answer no longer matches the plan or its inputs, so it cannot be applied; nor can a
  // result without an answer.
  apply_->setEnabled(!session.resultStale && result.answer.has_value());
}

// Fills the savings labels, which have two sources. With a source plan only the cost sentence is
// written and figures stays empty, which hides the split, overflow and real-terms lines. A quick
// answer builds figures, and the other lines follow from it.
void SolverAnswerCard::showSavings(const SolverPageInputs& inputs) {
  const app::SolverSessionState& session = inputs.session;
  const engine::SolverResult& result = *session.result;
  const engine::SavingsRateVariable* variable = savingsVariableOf(session.lastRequest);
  std::optional<app::SolverSavingsSummary> figures;
  if (session.draft.question == app::SolverQuestion::savings && variable && result.answer) {
    if (session.draft.sourcePlanId) {
      // The quick numbers are not the plan's: only the rate applied to the plan's income holds.
      setLabelText(savingsCost_, qs(savedPlanSavingsSentence(*result.answer, variable->referenceAnnualIncome())));
    } else {
      // The calendar year is taken from the system clock and handed to the summary together with
      // the contribution limit function.
      const int64_t year = QDate::currentDate().year();
      figures = app::buildSolverSavingsSummary(
          session.draft, year, result, variable->referenceAnnualIncome(),
          [](int64_t age, int64_t limitYear) { return engine::annualRetirementContributionLimit(age, limitYear); });
      if (figures)
        setLabelText(savingsCost_, qs(savingsCostSentence(*figures, session.draft.quickInputs.annualSpending)));
    }
  }
  // Repeats the conditions of the plan branch above, because figures is empty there and could not
  // tell that a sentence was written.
  const bool planSentence =
      session.draft.question == app::SolverQuestion::savings && variable && result.answer && session.draft.sourcePlanId;
  setShown(savingsCost_, figures.has_value() || planSentence);
  // The margin keeps floating-point noise from counting as extra savings. With 12,000 saved today,
  // a result of 12,000.0000005 is not more, while 12,001 is.
  const bool savesMore = figures && figures->savingsPerYear > figures->currentSavings + 1e-6;
  // Relies on savesMore to prove that figures is set. A summary with two shares must use the keys
  // "primary" and "spouse", because at() throws on a missing key.
  const bool split = savesMore && figures->savingsSplit.size() == 2;
  if (split) {
    const auto& shares = figures->savingsSplit;
    setLabelText(savingsSplit_, QStringLiteral("Save ") + money(figures->savingsPerYear) +
                                    QStringLiteral("/year as a household: ") + money(shares.at("primary")) +
                                    QStringLiteral(" for you and ") + money(shares.at("spouse")) +
                                    QStringLiteral(" for your spouse."));
  }
  setShown(savingsSplit_, split);
  // Both a missing overflow and one of zero hide the line. It does not depend on savesMore, so it
  // can show without the split.
  const bool overflow = figures && figures->preTaxOverflow && *figures->preTaxOverflow > 0;
  if (overflow) {
    setLabelText(savingsOverflow_, money(*figures->preTaxOverflow) +
                                       QStringLiteral(" a year of this is more than your 401(k) will accept. That "
                                                      "amount is invested in your taxable account instead, so it "
                                                      "still counts as savings — it just does not get the pre-tax "
                                                      "break."));
  }
  setShown(savingsOverflow_, overflow);
  setLabelText(savingsRealTerms_,
               QStringLiteral("This is a percentage of your income today, held steady in real terms. It does not "
                              "rise if your pay rises faster than inflation."));
  setShown(savingsRealTerms_, savesMore);
}

void SolverAnswerCard::showNearby(const engine::SolverResult& result, app::SolverQuestion question) {
  // An empty list hides the section and leaves the old chips and the remembered values alone, so
  // they still agree if the same list comes back.
  setShown(nearby_, !result.neighbourhood.empty());
  if (result.neighbourhood.empty()) return;
  setLabelText(nearbyExplanation_, qs(sensitivityExplanation(result, question)));
  // Avoids tearing down and rebuilding the chips on a render that brings the same data. The answer
  // is compared as well as the list, because it decides which chip is highlighted.
  if (result.neighbourhood == shownNeighbourhood_ && result.answer == shownAnswer_) return;
  shownNeighbourhood_ = result.neighbourhood;
  shownAnswer_ = result.answer;
  // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
  // Taking index 0 again and again empties the layout, and the null at the end stops the loop.
  while (QLayoutItem* item = chips_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& entry : result.neighbourhood) {
    chips_->addWidget(
        sensitivityChip(entry, question, sameSolverCandidate(entry.candidate, result.answer), chipsHost_));
  }
}

void SolverAnswerCard::showTrace(const engine::SolverResult& result, app::SolverQuestion question) {
  // One line a step, the lines kept and refilled in place.
  while (traceLines_.size() < result.trace.size()) {
    QLabel* line = roleLabel(QString(), "small", trace_);
    line->setObjectName(QStringLiteral("solver-search-trace-step"));
    trace_->body()->addWidget(line);
    traceLines_.push_back(line);
  }
  for (size_t i = 0; i < traceLines_.size(); ++i) {
    // Has to be tested before result.trace[i] is read, since there can be more lines than steps.
    const bool used = i < result.trace.size();
    if (used) setLabelText(traceLines_[i], qs(app::solverTraceLine(result.trace[i], question)));
    setShown(traceLines_[i], used);
  }
}

}  // namespace kestrova::ui
