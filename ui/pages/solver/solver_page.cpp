/*
 * Builds the Find Answers column once and afterwards repaints it in place from provider state.
 * Provider changes queue a sync, which takes one snapshot of the session, plans, household and
 * settings, decides which parts are visible and renders those from it. The session listener also
 * compares the old state with the new one, so that the start of a run scrolls to the answer and a
 * first quick-numbers answer brings up an offer to save it. Saving, applying, opening a plan and
 * linking rows run as tasks whose failures are written to the app's error log.
 */
#include "ui/pages/solver/solver_page.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/services/built_in_data_folders.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/settings/simulation_settings_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/state/solver/solver_save_prompt.h"
#include "app/state/solver/solver_search_trace_switch.h"
#include "ui/controls/leave_check_while_shown.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/snack_bar.h"
#include "ui/pages/solver/answer_leave_offer.h"
#include "ui/pages/solver/example_answer_preview.h"
#include "ui/pages/solver/link_rows_dialog.h"
#include "ui/pages/solver/save_answer_as_plan.h"
#include "ui/pages/solver/solver_answer_card.h"
#include "ui/pages/solver/solver_inputs_card.h"
#include "ui/pages/solver/solver_question_picker.h"
#include "ui/pages/solver/solver_run_controls.h"
#include "ui/pages/solver/solver_source_picker.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/solver_answer_texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int columnMaxWidth = 1040;
// About 30 repaints a second while a run reports its progress.
constexpr int runningRepaintMs = 33;

// Built outside the coroutine (GCC 12 miscompiles string literals in them).
DialogQuestion firstAnswerQuestion(const QString& headline) {
  // Button positions carry meaning: askThenSave takes answer 1 as the save button, so a new order
  // of buttons has to change that test, buttonKeys and filledButton together.
  return {.key = QStringLiteral("solver-first-answer-prompt"),
          .title = QStringLiteral("Turn this answer into a plan?"),
          .headline = headline,
          .text = QStringLiteral("Find Answers is the quick way to an answer. Save it as a plan and you "
                                 "can fine-tune it to match your real situation, then explore "
                                 "improvements such as Social Security timing and Roth conversions. You "
                                 "can also do this later with Save as a plan under the answer."),
          .buttons = {QStringLiteral("Keep exploring"), QStringLiteral("Save as a plan")},
          .buttonKeys = {QStringLiteral("solver-first-answer-prompt-dismiss"),
                         QStringLiteral("solver-first-answer-prompt-save")},
          .filledButton = 1,
          .maximumWidth = 440};
}

// The parameters are taken by value so that they live in the coroutine's frame while the dialog is
// open, after the caller's own copies are gone.
QCoro::Task<> askThenSave(QPointer<SolverPage> page, DialogAsker ask, DialogQuestion question,
                          std::function<void()> save) {
  QCoro::Task<std::optional<int>> asking = ask(page, question);
  const std::optional<int> answer = co_await std::move(asking);
  // The page can be destroyed while the dialog is open, so the pointer is checked after the wait.
  // No answer, or 0 for the first button, saves nothing.
  if (page && answer == 1) save();
}

// True only for a finished load without error that found no plans. A list still loading or failed
// is unknown rather than empty, so a user whose plans have not arrived is not taken for a new one.
bool loadedAndEmpty(const app::reactive::AsyncValue<app::PlanList>& plans) {
  return !plans.isLoading() && !plans.hasError() && plans.hasValue() && plans.value().empty();
}

}  // namespace

// The parts are created before any listener is attached, because sync uses each of them without a
// null check. The sync at the end draws the first frame without waiting for a provider to change.
SolverPage::SolverPage(app::reactive::ProviderContainer& container, DialogAsker ask, QWidget* parent)
    : QWidget(parent), container_(container), ask_(std::move(ask)) {
  setObjectName(QStringLiteral("solver-page-host"));
  setProperty("page", true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("solver-page"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The content is laid out to the viewport's width and scrolls only downwards. With the
  // horizontal bar off, a part whose minimum width exceeds the viewport is cut off, so each part
  // has to fit a narrow window by itself.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(scroll_);

  auto* outer = new QWidget;
  outer->setProperty("page", true);
  auto* centring = new QHBoxLayout(outer);
  centring->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
  column_ = new QWidget(outer);
  column_->setMaximumWidth(columnMaxWidth);
  // Without an alignment, Qt centres a widget in its layout cell once the cell is wider than the
  // widget's maximum, which keeps the column in the middle of a wide window.
  centring->addWidget(column_, 1);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xl);
  auto* heading = new QVBoxLayout;
  heading->setSpacing(Spacing::xs);
  heading->addWidget(roleLabel(QStringLiteral("Find Answers"), "headline", column_));
  heading->addWidget(roleLabel(QStringLiteral("Pick a question and use a few quick numbers or an existing plan to find "
                                              "an answer. You can turn an answer from quick numbers into a plan "
                                              "afterwards."),
                               "muted", column_));
  column->addLayout(heading);
  questions_ = new SolverQuestionPicker(container_, column_);
  sources_ = new SolverSourcePicker(container_, column_);
  // This callback and the next capture the page; the card that receives them is a descendant of
  // the page and is deleted with it.
  const OpenPlanTab openTab = [this](const std::string& planId, app::PlanWorkspaceTab tab) {
    openPlanTab(planId, tab);
  };
  const LinkRowsToRetirement linkRows = [this](const engine::FinancialPlanPtr& plan, const std::string& userId) {
    linkRowsToRetirement(plan, userId);
  };
  inputs_ = new SolverInputsCard(container_, openTab, linkRows, column_);
  run_ = new SolverRunControls(container_, column_);
  answer_ =
      new SolverAnswerCard({.saveAsPlan = [this] { saveAsPlan(); }, .applyToPlan = [this] { applyToPlan(); }}, column_);
  example_ = new ExampleAnswerPreview(column_);
  for (QWidget* part : std::initializer_list<QWidget*>{questions_, sources_, inputs_, run_, answer_, example_}) {
    column->addWidget(part);
  }
  // Takes up the spare height, so the parts stay at the top when they are shorter than the window.
  column->addStretch(1);
  // Qt needs the content's layout in place before setWidget, which also takes ownership of outer,
  // created without a parent.
  scroll_->setWidget(outer);

  // The changed values are ignored, since sync reads everything again; several changes in one turn
  // therefore cost one repaint.
  const auto resync = [this](auto&&, auto&&) { scheduleSync(); };
  watching_.push_back(container_.listen(app::solverProvider, [this](const auto& previous, const auto& next) {
    if (next.hasValue()) {
      // Null stands for no earlier state, which sessionChanged treats as neither running nor
      // holding a result.
      const app::SolverSessionState* before = previous.hasValue() ? &previous.value() : nullptr;
      sessionChanged(before, next.value());
    }
    scheduleSync();
  }));
  watching_.push_back(container_.listen(app::plansProvider, resync));
  watching_.push_back(container_.listen(app::currentUserContextProvider, resync));
  watching_.push_back(container_.listen(app::currentFinancialStateProvider, resync));

  new LeaveCheckWhileShown(this, container_,
                           answerLeaveOffer(
                               this, container_, [this](QWidget*) { saveAsPlan(); }, ask_));
  // Each time the page opens, untouched quick numbers follow the household.
  QTimer::singleShot(0, this, [this] {
    // Runs in a later turn of the event loop, after the constructor has returned; with the page as
    // context object, the call is dropped if the page is destroyed first.
    startReportingFailure(
        container_.notifier(app::solverProvider)->prefillStandaloneInputs(),
        [](const std::exception_ptr& error) { app::reportUnexpectedError("Fill in quick numbers", error); });
  });
  // sync begins with restart(), which is undefined on a QElapsedTimer that was never started.
  sinceSync_.start();
  sync();
}

SolverPage::~SolverPage() = default;

// Merges changes into one pending sync and spaces syncs out during a run. If the last sync was 10
// ms ago, the next waits 33 - 10 = 23 ms; after 50 ms the difference is negative and is raised to
// 0. Outside a run the delay is 0. A sync already queued keeps its delay even if the run ends
// meanwhile.
void SolverPage::scheduleSync() {
  if (nextSync_.queued()) return;
  const bool running = container_.read(app::solverProvider).isRunning();
  nextSync_.request(running ? std::max<int>(0, runningRepaintMs - static_cast<int>(sinceSync_.elapsed())) : 0);
}

void SolverPage::watchSource(const std::optional<std::string>& planId) {
  // Every sync calls this, so an unchanged id must leave the listeners alone instead of
  // subscribing again on each repaint.
  if (planId == watchedSource_) return;
  watchedSource_ = planId;
  source_.clear();
  if (!planId) return;
  const auto resync = [this](auto&&, auto&&) { scheduleSync(); };
  source_.push_back(container_.listen(app::draftPlanProvider(*planId), resync));
  source_.push_back(container_.listen(app::simulationSettingsProvider(*planId), resync));
}

// Fills what can be read unconditionally. The source plan, its settings, the trace switch and the
// jurisdictions depend on the session and are added by sync.
SolverPageInputs SolverPage::readInputs() const {
  SolverPageInputs inputs;
  inputs.session = container_.read(app::solverProvider);
  const auto plans = container_.read(app::plansProvider);
  // A list that comes with an error is dropped. One that is being reloaded is still used, but
  // plansLoaded stays false until the load ends.
  if (const app::PlanList* list = plans.valueOrNull(); list && !plans.hasError()) {
    inputs.plans = *list;
    inputs.plansLoaded = !plans.isLoading();
  }
  inputs.household = container_.read(app::currentUserContextProvider);
  const auto state = container_.read(app::currentFinancialStateProvider);
  if (const app::CurrentFinancialStatePtr* today = state.valueOrNull()) inputs.financialState = *today;
  return inputs;
}

void SolverPage::sync() {
  sinceSync_.restart();
  SolverPageInputs inputs = readInputs();
  const std::optional<std::string>& sourceId = inputs.session.draft.sourcePlanId;
  // The draft can name a plan that is not in the list, for instance before the plans have loaded.
  // Such a source is neither watched nor read, and sourcePlan stays null.
  const bool listed = sourceId && std::any_of(inputs.plans.begin(), inputs.plans.end(),
                                              [&](const auto& plan) { return plan->id == *sourceId; });
  watchSource(listed ? sourceId : std::nullopt);
  if (listed) {
    try {
      inputs.sourcePlan = container_.read(app::draftPlanProvider(*sourceId));
    } catch (const std::exception&) {
      // A draft that cannot be read leaves the page without a source plan instead of aborting the
      // whole repaint.
      inputs.sourcePlan = nullptr;
    }
    const auto settings = container_.read(app::simulationSettingsProvider(*sourceId));
    if (const app::SimulationSettings* loaded = settings.valueOrNull()) inputs.simulationSettings = *loaded;
  }
  // The search trace switch is watched only while there is an answer to trace.
  if (inputs.session.result && !searchTrace_) {
    searchTrace_ = container_.listen(app::showSolverSearchTraceProvider, [this](auto&&, auto&&) { scheduleSync(); });
  } else if (!inputs.session.result && searchTrace_) {
    searchTrace_.reset();
  }
  if (searchTrace_) inputs.showSearchTrace = container_.read(app::showSolverSearchTraceProvider);
  // Subscribed once a state is first chosen and, unlike the trace switch, not released when the
  // choice is cleared; the list stays watched for the life of the page.
  if (inputs.session.draft.quickInputs.stateCode && !jurisdictions_) {
    jurisdictions_ = container_.listen(app::localTaxJurisdictionsProvider, [this](auto&&, auto&&) { scheduleSync(); });
  }
  if (jurisdictions_) {
    const auto list = container_.read(app::localTaxJurisdictionsProvider);
    if (const auto* loaded = list.valueOrNull(); loaded && !list.hasError()) inputs.jurisdictions = *loaded;
  }

  // Hidden parts are not rendered and may hold old content, so showing one and rendering it belong
  // in the same sync.
  const bool asked = inputs.session.draft.question.has_value();
  questions_->render(inputs);
  sources_->render(inputs);
  setShown(inputs_, asked);
  setShown(run_, asked);
  if (asked) {
    inputs_->render(inputs);
    run_->render(inputs);
  }
  // An error alone is enough to show the card, so a run that fails before any result still has a
  // place to say so.
  const bool answerShown = inputs.running() || inputs.session.result || inputs.session.error;
  setShown(answer_, answerShown);
  if (answerShown) answer_->render(inputs);
  setShown(example_, !asked);
}

// Acts on transitions, not on states: progress events go from running to running and do not scroll
// again, and a result that replaces another does not bring the offer back.
void SolverPage::sessionChanged(const app::SolverSessionState* previous, const app::SolverSessionState& next) {
  if ((!previous || !previous->isRunning()) && next.isRunning()) {
    QTimer::singleShot(0, this, [this] { revealAnswer(); });
  }
  if ((!previous || !previous->result) && next.hasUnsavedStandaloneAnswer()) offerToSaveFirstAnswer();
}

void SolverPage::revealAnswer() {
  // Syncs at once instead of waiting for the queued call, because the card must be shown and
  // filled before its position is measured.
  sync();
  // isVisibleTo asks whether the card would show if the page did, so this holds for a page that is
  // itself hidden. The run may have been cleared since the call was queued.
  if (!answer_->isVisibleTo(this)) return;
  // The card just shown makes the page taller: the column, then the page, then the scroll
  // range take its height before the scroll's end is known.
  column_->layout()->activate();
  scroll_->widget()->layout()->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const int top = answer_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
  QScrollBar* bar = scroll_->verticalScrollBar();
  auto* scrolling = new QPropertyAnimation(bar, "value", this);
  scrolling->setDuration(300);
  scrolling->setEasingCurve(QEasingCurve::OutCubic);
  scrolling->setStartValue(bar->value());
  // With the card at 900 and a scroll range ending at 600, the animation ends at 600. Aiming at
  // 900 would make the bar hit its limit and stop before the easing is done.
  scrolling->setEndValue(std::min(top, bar->maximum()));
  scrolling->start(QAbstractAnimation::DeleteWhenStopped);
}

void SolverPage::offerToSaveFirstAnswer() {
  if (!loadedAndEmpty(container_.read(app::plansProvider))) return;
  const app::SolverSessionState session = container_.read(app::solverProvider);
  if (container_.read(app::solverSavePromptProvider).firstAnswerPromptShown || !session.result) return;
  // Marked before the dialog opens, so another answer arriving in the meantime cannot queue a
  // second prompt.
  container_.notifier(app::solverSavePromptProvider)->markFirstAnswerPromptShown();
  // Worded now, from the result just checked, so the dialog keeps describing this answer even if
  // the session changes before it opens.
  const QString headline =
      qs(resultHeadline(*session.result, session.draft.question.value_or(app::SolverQuestion::spending)));
  QTimer::singleShot(0, this, [page = QPointer<SolverPage>(this), headline] {
    if (!page) return;
    const DialogQuestion question = firstAnswerQuestion(headline);
    // QCoro starts the coroutine at the call and keeps its frame until it finishes, so dropping
    // the task at the end of this lambda does not cancel the dialog.
    const QCoro::Task<> asking = askThenSave(page, page->ask_, question, [page] {
      if (page) page->saveAsPlan();
    });
  });
}

// Shared by the answer card, the leave offer and the first-answer prompt.
void SolverPage::saveAsPlan() {
  startReportingFailure(saveAnswerAsPlan(this, container_),
                        [](const std::exception_ptr& error) { app::reportUnexpectedError("Save plan", error); });
}

void SolverPage::applyToPlan() {
  startReportingFailure(container_.notifier(app::solverProvider)->applyToPlan(),
                        [page = QPointer<SolverPage>(this)](const std::exception_ptr& error) {
                          app::reportUnexpectedError("Apply answer", error);
                          if (page) showSnackBar(page, QStringLiteral("Unable to apply answer. Please try again."));
                        });
}

void SolverPage::openPlanTab(const std::string& planId, app::PlanWorkspaceTab tab) {
  startReportingFailure(container_.notifier(app::navigatorProvider)->openPlan(planId, tab),
                        [](const std::exception_ptr& error) { app::reportUnexpectedError("Open plan", error); });
}

void SolverPage::linkRowsToRetirement(const engine::FinancialPlanPtr& plan, const std::string& userId) {
  startReportingFailure(
      askToLinkIncomeRowsToRetirement(this, container_, plan, userId),
      [](const std::exception_ptr& error) { app::reportUnexpectedError("Link income to retirement", error); });
}

}  // namespace kestrova::ui
