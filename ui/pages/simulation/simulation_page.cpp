/*
 * Builds the Simulation tab of a plan and keeps it in step with the app's providers. Watchers on
 * those providers ask for a sync, which reads the current state afresh and either swaps the whole
 * view, when the tax profile became complete or incomplete, or updates the widgets in place. User
 * actions go the other way: they start work on a provider, and the outcome returns through the
 * watchers. build must come before syncSimulation, which uses the widgets it made. The scroll area
 * outlives these swaps and keeps its position per plan.
 */
#include "ui/pages/simulation/simulation_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <tuple>

#include "app/shaping/chart_event_markers.h"
#include "app/shaping/projection_view_selection.h"
#include "app/shaping/simulation_notes.h"
#include "app/state/navigation/page_scroll_position.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/state/simulation/yearly_percentile_series_provider.h"
#include "ui/charts/yearly_net_worth_percentile_chart.h"
#include "ui/controls/app_card.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/controls/widget_discard.h"
#include "ui/pages/cards/tax_profile_required_card.h"
#include "ui/pages/simulation/simulation_settings_drawer.h"
#include "ui/results/ask_find_answers.h"
#include "ui/results/net_worth_percentiles_panel.h"
#include "ui/results/scenario_projection_card.h"
#include "ui/results/simulation_config_form.h"
#include "ui/results/solver_prompt.h"
#include "ui/results/stored_plan_facts.h"
#include "ui/results/success_rate_circle.h"
#include "ui/results/verdict_block.h"
#include "ui/text/plain_label.h"
#include "ui/text/simulation_verdict.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int columnMaxWidth = 1040;
constexpr int sideBySideWidth = 720;
constexpr int distributionMaxWidth = 420;
constexpr int errorMaxWidth = 560;
constexpr int circleSize = 220;
constexpr int controlsMaxWidth = 560;
constexpr int yearlyLoadingHeight = 240;
constexpr int yearlySpinnerWidth = 160;
constexpr const char* navigateAction = "open Settings";
constexpr const char* findAnswersAction = "open Find Answers";

// Settings that are still loading without a value, or that failed, count as incomplete, so the
// page shows the tax profile card until a usable value is there.
bool completeTaxProfileIn(const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
  if (settings.hasError() || !settings.hasValue()) return false;
  return app::hasCompleteTaxProfile(settings.value().userContext.get());
}

// Loading, failed, and the result when there is one.
auto simulationState = [](const app::reactive::AsyncValue<app::SimulationResultPtr>& value) {
  return std::tuple(value.isLoading(), value.hasError(), value.hasValue() ? value.value() : nullptr);
};

QLabel* titleLabel(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setProperty("textRole", "headline");
  return label;
}

QLabel* mutedLine(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setProperty("textRole", "muted");
  label->setWordWrap(true);
  return label;
}

}  // namespace

SimulationPage::SimulationPage(app::reactive::ProviderContainer& container, std::string planId, ThemeSource theme,
                               QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("simulation-page"));
  setProperty("page", true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll_ = scroll;
  // Also the key under which keepScrollPosition stores the place, so the plan id in it keeps the
  // plans' positions apart.
  scroll->setObjectName(QStringLiteral("simulation-page-") + QString::fromStdString(planId_));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* centring = new QHBoxLayout(content);
  centring->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::xl, Spacing::xl);
  auto* inner = new QWidget;
  inner->setMaximumWidth(columnMaxWidth);
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Spacing::lg);
  centring->addWidget(inner);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  // Connected before sync adds the content, so that no change of the scroll range is missed.
  keepScrollPosition(scroll->verticalScrollBar());

  // This has to be the first watcher: build cuts the list back to one entry and relies on that
  // entry being this one. The fallbacks, 0.9 and future money, are the same as in syncSimulation.
  watch(app::globalSettingsProvider, [](const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
    return std::tuple(completeTaxProfileIn(settings), settings.hasValue() ? settings.value().successRateTarget : 0.9,
                      settings.hasValue() ? settings.value().moneyDisplayMode : app::MoneyDisplayMode::futureMoney);
  });
  sync();
}

AppErrorState* SimulationPage::yearlyError() const {
  return yearlyError_;
}

// Stores the scroll position as it changes and brings the page back to it later. With 900 stored,
// a range that grows to 400 is ignored and one that grows to 1200 moves the bar to 900.
void SimulationPage::keepScrollPosition(QScrollBar* bar) {
  const std::string key = scroll_->objectName().toStdString();
  if (const int stored = container_.read(app::pageScrollPositionProvider(key)); stored > 0) scrollToRestore_ = stored;
  // The content grows as its parts arrive: go back once it is tall enough.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (!scrollToRestore_ || maximum < *scrollToRestore_) return;
    const int position = *scrollToRestore_;
    // Cleared before the bar moves, because the valueChanged handler below ignores positions while
    // a restore is waiting.
    scrollToRestore_.reset();
    bar->setValue(position);
  });
  // A scroll of the user's own goes before one still waiting.
  connect(bar, &QScrollBar::actionTriggered, this, [this] { scrollToRestore_.reset(); });
  connect(bar, &QScrollBar::valueChanged, this, [this, key](int position) {
    // While the content is still shorter than the stored place, a lower position is the layout's, not the user's.
    if (scrollToRestore_) return;
    // Qt calls this from its event handling, which an exception must not pass through, so a
    // failure is reported here.
    try {
      container_.notifier(app::pageScrollPositionProvider(key))->set(position);
    } catch (const std::exception&) {
      unexpectedFailureReport(this, "keep the scroll position")(std::current_exception());
    }
  });
}

// Calls scheduleSync when the selected part of a provider's state changes. The watcher lives as
// long as its entry in watchers_, so shrinking that list is what stops the watching.
template <typename P, typename Select>
void SimulationPage::watch(const P& provider, Select select) {
  auto watcher = std::make_unique<app::reactive::StateWatcher>(container_, provider, std::move(select), this);
  connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &SimulationPage::scheduleSync);
  watchers_.push_back(std::move(watcher));
}

// Goes through nextSync_ instead of calling sync: sync can reach build, which destroys all
// watchers but the first, and the signal that led here may come from one of those.
void SimulationPage::scheduleSync() {
  nextSync_.request();
}

void SimulationPage::sync() {
  const bool complete = completeTaxProfileIn(container_.read(app::globalSettingsProvider));
  // shownComplete_ is empty at first and an empty optional differs from false as well as from
  // true, so the first call builds a view in either case. After that only a change of completeness
  // rebuilds.
  if (shownComplete_ != complete) build(complete);
  // With an incomplete profile the widgets that syncSimulation writes to don't exist.
  if (complete) syncSimulation();
}

// Replaces everything below the scroll area's column and sets up the watchers that fit the new
// view. The widgets come out empty, so a caller that passes true must run syncSimulation
// afterwards.
void SimulationPage::build(bool complete) {
  shownComplete_ = complete;
  // Only the settings watcher stays: without a profile nothing of the simulation is watched.
  watchers_.resize(1);
  discardWidget(main_);
  // These point into the view just discarded. The accessors hand most of them out, and placeHeader
  // and eventFilter take a null header_ to mean that there is no header.
  circle_ = nullptr;
  header_ = nullptr;
  scenario_ = nullptr;
  yearlyChart_ = nullptr;
  yearlyError_ = nullptr;
  distribution_ = nullptr;
  verdict_ = nullptr;
  main_ = complete ? buildSimulation() : buildTaxProfileGate();
  column_->addWidget(main_);
  if (!complete) return;
  // Each provider that syncSimulation and syncYearly read is watched here or, for the settings, by
  // the first watcher. A new read there needs a watcher too, or the page would show its old value
  // until something else changed.
  watch(app::planSimulationProvider(planId_), simulationState);
  watch(app::planSimulationProgressProvider(planId_),
        [](const std::optional<engine::SimulationProgress>& progress) { return progress; });
  // The mode is all this page shows of the review, so other edits of the draft are left out of the
  // selected value.
  watch(app::planReviewProvider(planId_), [](const app::reactive::AsyncValue<app::PlanReviewState>& review) {
    return review.hasValue() && !review.hasError() ? std::optional(review.value().draftSimulationSettings.mode)
                                                   : std::nullopt;
  });
  watch(app::simulationProvider(planId_), [](const app::reactive::AsyncValue<app::PlanProjectionRunPtr>& run) {
    return !run.isLoading() && run.hasValue() ? run.value() : nullptr;
  });
  watch(app::yearlyPercentileSeriesProvider(planId_),
        [](const app::reactive::AsyncValue<app::YearlyPercentileSeriesPtr>& series) {
          return std::tuple(series.isLoading(), series.hasError(), series.hasValue() ? series.value() : nullptr);
        });
  // storedPlanFacts gives a selector for this plan; syncYearly applies the same one, so what is
  // watched is what the chart markers use.
  watch(app::plansProvider, storedPlanFacts(planId_));
  watch(app::currentUserContextProvider, [](const auto& household) { return household; });
}

QWidget* SimulationPage::buildTaxProfileGate() {
  auto* gate = new QWidget;
  auto* column = new QVBoxLayout(gate);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  column->addWidget(titleLabel(QStringLiteral("Simulation")));
  column->addWidget(mutedLine(QStringLiteral(
      "Stress-test this plan across many possible futures. Add Users info first so tax calculations use the right "
      "rules.")));
  column->addWidget(new TaxProfileRequiredCard([this] { go({.destination = app::ShellDestination::settings}); }));
  column->addStretch(1);
  return gate;
}

// Makes the widgets once, without data. Parts that come and go, the solver prompt and the error
// panels, get empty slots, so that they can be added later without disturbing the order of the
// column.
QWidget* SimulationPage::buildSimulation() {
  // Asked for on each build, so a rebuild after a palette change draws with the new colours.
  const AppTheme theme = theme_();
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::lg);
  column->addWidget(titleLabel(QStringLiteral("Simulation")));
  column->addWidget(mutedLine(QStringLiteral(
      "Stress-test this plan across many possible futures. Tap the circle to run the simulation; results show how "
      "often the plan survives and the range of final net worth.")));

  // The "Simulation Run" card: the method, the settings and the run button.
  auto* controls = new QWidget;
  controls->setMaximumWidth(controlsMaxWidth);
  // The method on one line, the actions on the next, so that a narrow card still shows both.
  auto* controlsColumn = new QVBoxLayout(controls);
  controlsColumn->setContentsMargins(0, 0, 0, 0);
  controlsColumn->setSpacing(Spacing::sm);
  controlsColumn->addWidget(
      new SimulationConfigForm(container_, planId_, SimulationConfigFormLayout::compactRunControls));
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* edit = new QPushButton(icon(IconName::tune, QPalette::ButtonText, 18), QStringLiteral("Edit settings"));
  edit->setObjectName(QStringLiteral("simulation-edit-settings"));
  edit->setAccessibleName(edit->text());
  edit->setProperty("variant", "text");
  connect(edit, &QPushButton::clicked, this, &SimulationPage::openSettings);
  actions->addWidget(edit);
  runButton_ = new QPushButton(icon(IconName::play, QPalette::HighlightedText, 18), QStringLiteral("Run simulation"));
  // The new button starts with the play icon and the flag must say so. If it stayed true after a
  // rebuild during a run, syncSimulation would see no change and never set the hourglass.
  runButtonShowsRunning_ = false;
  runButton_->setObjectName(QStringLiteral("simulation-run-button"));
  runButton_->setProperty("variant", "filled");
  connect(runButton_, &QPushButton::clicked, this, &SimulationPage::run);
  actions->addWidget(runButton_);
  controlsColumn->addLayout(actions);
  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  modeDescription_ = plainLabel();
  modeDescription_->setProperty("textRole", "small");
  bodyColumn->addWidget(modeDescription_);
  bodyColumn->addWidget(new SimulationConfigForm(container_, planId_, SimulationConfigFormLayout::runSummary));
  column->addWidget(new AppCard({.title = QStringLiteral("Simulation Run"), .trailing = controls, .child = body}));

  verdict_ = new VerdictBlock;
  verdict_->setObjectName(QStringLiteral("simulation-verdict"));
  column->addWidget(verdict_);
  promptSlot_ = new QWidget;
  new QVBoxLayout(promptSlot_);
  promptSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(promptSlot_);

  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("simulation-results-header"));
  // The header's own resize decides its direction, see eventFilter.
  header->installEventFilter(this);
  header_ = new QBoxLayout(QBoxLayout::LeftToRight, header);
  header_->setContentsMargins(0, 0, 0, 0);
  header_->setSpacing(Spacing::xl);
  circle_ = new SuccessRateCircle(theme, circleSize);
  circle_->setObjectName(QStringLiteral("simulation-success-rate-circle"));
  connect(circle_, &SuccessRateCircle::runRequested, this, &SimulationPage::run);
  distribution_ = new NetWorthPercentilesPanel;
  distribution_->setMaximumWidth(distributionMaxWidth);
  header_->addStretch(1);
  header_->addWidget(circle_, 0, Qt::AlignCenter);
  header_->addWidget(distribution_, 0, Qt::AlignCenter);
  header_->addStretch(1);
  column->addWidget(header);

  errorSlot_ = new QWidget;
  new QVBoxLayout(errorSlot_);
  errorSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(errorSlot_);

  auto* yearly = new QWidget;
  auto* yearlyColumn = new QVBoxLayout(yearly);
  yearlyColumn->setContentsMargins(0, 0, 0, 0);
  yearlyLoading_ = new QWidget;
  yearlyLoading_->setFixedHeight(yearlyLoadingHeight);
  auto* loadingColumn = new QVBoxLayout(yearlyLoading_);
  auto* spinner = new QProgressBar;
  spinner->setObjectName(QStringLiteral("simulation-yearly-loading"));
  // An empty range makes the bar a busy indicator without a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedWidth(yearlySpinnerWidth);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  yearlyColumn->addWidget(yearlyLoading_);
  yearlyErrorSlot_ = new QWidget;
  new QVBoxLayout(yearlyErrorSlot_);
  yearlyErrorSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  yearlyColumn->addWidget(yearlyErrorSlot_);
  yearlyStatus_ = mutedLine({});
  yearlyColumn->addWidget(yearlyStatus_);
  yearlyChart_ = new YearlyNetWorthPercentileChart(theme);
  yearlyColumn->addWidget(yearlyChart_);
  yearlyCard_ = new AppCard({.title = QStringLiteral("Yearly Net Worth"), .child = yearly});
  yearlyCard_->setObjectName(QStringLiteral("simulation-yearly-net-worth-card"));
  column->addWidget(yearlyCard_);

  scenario_ = new ScenarioProjectionCard(container_, planId_, theme);
  scenario_->pinTableTo(scroll_);
  column->addWidget(scenario_);
  column->addStretch(1);
  placeHeader();
  return view;
}

// Writes the whole simulation state to the widgets, whatever changed. It runs for each progress
// step too, so prompts and error panels are made once and kept instead of being replaced on each
// pass.
void SimulationPage::syncSimulation() {
  const auto simulation = container_.read(app::planSimulationProvider(planId_));
  const bool running = simulation.isLoading();
  const bool failed = simulation.hasError();
  // A run in progress hides the earlier result, even if the provider still holds it: the yearly
  // card, the distribution and the scenario disappear until the run ends.
  const app::SimulationResultPtr result = simulation.hasValue() && !running ? simulation.value() : nullptr;
  const auto settings = container_.read(app::globalSettingsProvider);
  const double target = settings.hasValue() ? settings.value().successRateTarget : 0.9;
  const app::MoneyDisplayMode mode =
      settings.hasValue() ? settings.value().moneyDisplayMode : app::MoneyDisplayMode::futureMoney;

  runButton_->setEnabled(!running);
  runButton_->setText(running  ? QStringLiteral("Running...")
                      : result ? QStringLiteral("Re-run simulation")
                               : QStringLiteral("Run simulation"));
  runButton_->setAccessibleName(runButton_->text());
  // The text is simply set again, but the icon is made anew only when the running state flips.
  if (running != runButtonShowsRunning_) {
    runButtonShowsRunning_ = running;
    runButton_->setIcon(icon(running ? IconName::hourglass : IconName::play, QPalette::HighlightedText, 18));
  }
  const auto review = container_.read(app::planReviewProvider(planId_));
  const bool reviewed = review.hasValue() && !review.hasError() && !review.isLoading();
  modeDescription_->setVisible(reviewed);
  if (reviewed) {
    modeDescription_->setText(review.value().draftSimulationSettings.mode == app::SimulationMode::random
                                  ? QStringLiteral("Monte Carlo samples random annual returns.")
                                  : QStringLiteral("Resampled history stitches random blocks of market history into "
                                                   "independent paths."));
  }

  const app::Verdict verdict = simulationVerdictFor(result.get(), target);
  const auto projection = container_.read(app::simulationProvider(planId_));
  const app::PlanProjectionRunPtr run =
      !projection.isLoading() && projection.hasValue() && !projection.hasError() ? projection.value() : nullptr;
  std::string explanation = "Projection answers a different question: one fixed-return path, not a range of them.";
  if (const auto note = app::deterministicPercentileNote(mode, run.get(), result.get())) explanation += " " + *note;
  verdict_->setVerdict(verdict, explanation);

  // Help is offered only for a result that falls short. Without a result there is no prompt,
  // whatever tone the verdict has.
  const bool prompts =
      result && (verdict.tone == app::VerdictTone::caution || verdict.tone == app::VerdictTone::negative);
  if (prompts && !prompt_) {
    prompt_ = new SolverPrompt(app::SolverQuestion::requiredReturn, QStringLiteral("Find what would close the gap:"),
                               QStringLiteral("What return do I need?"));
    connect(prompt_, &SolverPrompt::pressed, this, [this](app::SolverQuestion question) {
      startReportingFailure(askFindAnswersAboutPlan(container_, planId_, question), reportFailure(findAnswersAction));
    });
    promptSlot_->layout()->addWidget(prompt_);
  } else if (!prompts && prompt_) {
    discardWidget(prompt_);
    prompt_ = nullptr;
  }

  const auto progress = container_.read(app::planSimulationProgressProvider(planId_));
  // The result goes in as a plain pointer; the shared one above keeps it alive during this call.
  SuccessRateCircleState circle{.running = running, .failed = failed, .result = result.get()};
  if (progress) circle.progress = std::pair(progress->completed, progress->totalRuns);
  circle_->setState(circle);
  distribution_->setVisible(result != nullptr);
  if (result) distribution_->setInput(result, mode);

  // One panel stands for as long as the failure lasts. Its retry invalidates the provider and
  // doesn't go through run().
  if (failed && !error_) {
    error_ = new AppErrorState(QStringLiteral("run the simulation"), std::nullopt,
                               [this] { container_.invalidate(app::planSimulationProvider(planId_)); });
    error_->setMaximumWidth(errorMaxWidth);
    errorSlot_->layout()->addWidget(error_);
  } else if (!failed && error_) {
    discardWidget(error_);
    error_ = nullptr;
  }
  // A hidden slot takes no spacing in the column, so no double gap is left when there is no error.
  errorSlot_->setVisible(failed);

  yearlyCard_->setVisible(result != nullptr);
  scenario_->setVisible(result != nullptr);
  scenario_->setResult(result);
  syncYearly(result);
}

// Fills the yearly card with one of four states: loading, failed, no data or the chart. Without a
// result the card is hidden and its contents are left as they were.
void SimulationPage::syncYearly(const app::SimulationResultPtr& result) {
  if (!result) return;
  const auto series = container_.read(app::yearlyPercentileSeriesProvider(planId_));
  const app::YearlyPercentileSeriesPtr shown =
      series.hasValue() && !series.isLoading() && !series.hasError() ? series.value() : nullptr;
  // Loading goes before failure: while a failed series is being built again, the spinner shows and
  // the error panel goes away.
  const bool failed = !series.isLoading() && series.hasError();
  yearlyLoading_->setVisible(series.isLoading());
  if (failed && !yearlyError_) {
    yearlyError_ = new AppErrorState(QStringLiteral("build the simulation chart"), std::nullopt,
                                     [this] { container_.invalidate(app::yearlyPercentileSeriesProvider(planId_)); });
    yearlyErrorSlot_->layout()->addWidget(yearlyError_);
  } else if (!failed && yearlyError_) {
    discardWidget(yearlyError_);
    yearlyError_ = nullptr;
  }
  yearlyErrorSlot_->setVisible(failed);
  yearlyStatus_->setVisible(!series.isLoading() && !failed);
  if (!shown || shown->isEmpty()) {
    yearlyStatus_->setText(QStringLiteral("No yearly net worth data available."));
  } else {
    yearlyStatus_->setText(QStringLiteral("Percentile trajectories across %1 runs.").arg(shown->runCount));
  }
  yearlyChart_->setVisible(shown && !shown->isEmpty());
  // Leaves before years.front() and years.back() below, which need at least one year.
  if (!shown || shown->isEmpty()) return;
  const auto settings = container_.read(app::globalSettingsProvider);
  const bool today = settings.hasValue() && settings.value().moneyDisplayMode == app::MoneyDisplayMode::todayMoney;
  const auto household = container_.read(app::currentUserContextProvider);
  const std::vector<engine::UserProfile> users = app::orderedProjectionUsers(household.get());
  const StoredPlanFacts stored = storedPlanFacts(planId_)(container_.read(app::plansProvider));
  // The first of the ordered users is the chart's member, or none when the household has no users.
  // The marker call takes the last year first and the first year only after the milestones; both
  // are years, so a swap would still compile.
  yearlyChart_->setInput({.years = shown->years,
                          .percentiles = shown->percentiles,
                          .member = users.empty() ? std::nullopt : std::optional(users.front()),
                          .values = today ? shown->realValues : shown->nominalValues,
                          .markers = app::planEventMarkers(shown->years.back(), stored.milestones, shown->years.front(),
                                                           stored.benefits, users)});
}

// Serves both the button and the circle. Nothing is returned: progress, result and failure reach
// the page through the watched providers.
void SimulationPage::run() {
  // A field still being edited commits its text first.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  startReportingFailure(container_.notifier(app::planSimulationProvider(planId_))->run(),
                        reportFailure("run the simulation"));
}

void SimulationPage::openSettings() {
  // As in run, a field being edited commits its text before the drawer opens on the same plan's
  // settings.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  auto* drawer = new SimulationSettingsDrawer(container_, planId_, window());
  // Each call makes a new drawer, so a closed one must delete itself or it would stay with the
  // window.
  drawer->setAttribute(Qt::WA_DeleteOnClose);
  drawer->open();
}

void SimulationPage::placeHeader() {
  if (!header_) return;
  // The width the header has inside the page's margins, not the page's own.
  const int width = header_->parentWidget()->width();
  // A header 720 wide puts the circle beside the distribution; at 719 they are stacked.
  const QBoxLayout::Direction direction = width >= sideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (header_->direction() != direction) header_->setDirection(direction);
}

// Follows the header and not the page, since the column stops growing at its maximum width while
// the page goes on. The event is passed on, so the header still lays itself out.
bool SimulationPage::eventFilter(QObject* watched, QEvent* event) {
  if (header_ && watched == header_->parentWidget() && event->type() == QEvent::Resize) placeHeader();
  return QWidget::eventFilter(watched, event);
}

bool SimulationPage::event(QEvent* event) {
  // The charts and the circle draw with the theme's colours: a new theme builds them again.
  if (event->type() == QEvent::ApplicationPaletteChange && shownComplete_) {
    // Completeness hasn't changed, so sync would not rebuild; build is called directly and the
    // new, empty widgets are filled at once. Before the first build shownComplete_ is empty and
    // there is nothing to redraw.
    build(*shownComplete_);
    if (*shownComplete_) syncSimulation();
  }
  return QWidget::event(event);
}

void SimulationPage::go(app::NavigationRequest request) {
  startReportingFailure(container_.notifier(app::navigatorProvider)->go(std::move(request)),
                        reportFailure(navigateAction));
}

FailureReport SimulationPage::reportFailure(const char* action) {
  return unexpectedFailureReport(this, action);
}

}  // namespace kestrova::ui
