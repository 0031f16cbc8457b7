/*
 * Draws one representative run of a simulation result for the chosen percentile band: final net
 * worth, a loading or failure line, a chart and the year-by-year table. render() is the one place
 * that brings the widgets up to date; a new result or band calls it directly, while state
 * watchers, Retry and finished loads ask for it through scheduleRender(). It picks the run through
 * selection_, settles which summaries, totals and legacy value to show, and then fills the chart
 * and table. A run without detail starts a load, but load() drops the run it gets back, so the
 * detail appears once setResult() brings a result that contains it.
 */
#include "ui/results/scenario_projection_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/shaping/chart_event_markers.h"
#include "app/shaping/formatting.h"
#include "app/shaping/projection_view_selection.h"
#include "app/shaping/simulation_notes.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_view_state.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/simulation/simulation_run_ranking.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/results/net_worth_percentile_rows.h"
#include "ui/results/projection_column_catalogue.h"
#include "ui/results/scenario_detail_table.h"
#include "ui/results/stored_plan_facts.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int bandWidth = 200;
constexpr int chartFieldWidth = 200;
constexpr int chartFieldMenuHeight = 400;
constexpr int firstLoadHeight = 460;
constexpr int spinnerWidth = 48;
// The key of the table's fold state in the plan's expanded ids. The watcher in the constructor and
// the read in renderDetail() must use the same key, or folding would not redraw the card.
const std::string tableSection = "scenario-detail-table";

QString loadDetailContext() {
  return QStringLiteral("load year-by-year simulation detail");
}

// The last completed year, for the "stopped early" note, so the last snapshot comes before the
// termination event. With a last snapshot in 2040 and a termination event in 2041 this gives 2040,
// and depletionYear() gives 2041.
int64_t stopYear(const engine::SimulationRunResult& run) {
  if (run.lastSnapshotDate) return run.lastSnapshotDate->year();
  if (run.terminationEventTime) return run.terminationEventTime->year();
  return run.endedAt.year();
}

// The year of the chart's depletion marker. It tries the same dates as stopYear() but puts the
// termination event first, since the marker stands for the event and not for the last finished
// year.
int64_t depletionYear(const engine::SimulationRunResult& run) {
  if (run.terminationEventTime) return run.terminationEventTime->year();
  if (run.lastSnapshotDate) return run.lastSnapshotDate->year();
  return run.endedAt.year();
}

// The last year any run of the result reaches.
std::optional<int64_t> fullHorizonEndYear(const engine::SimulationResult& result) {
  std::optional<int64_t> last;
  // Runs with detail count by the start of their last period, the others by their last yearly net
  // worth; a run with neither is passed over. Runs reaching 2050, nothing and 2055 give 2055.
  for (const auto& run : result.runResults) {
    std::optional<int64_t> year;
    if (hasDetail(run)) {
      year = run.summaries->at(run.summaries->size() - 1).period.start.year();
    } else if (run.yearlyNetWorth && !run.yearlyNetWorth->empty()) {
      year = run.yearlyNetWorth->back().year;
    }
    if (year && (!last || *year > *last)) last = year;
  }
  // Empty when no run gave a year; renderDetail() then falls back to the last shown year for its
  // markers.
  return last;
}

std::vector<DropdownEntry<app::ProjectionColumn>> chartFieldEntries() {
  std::vector<DropdownEntry<app::ProjectionColumn>> entries;
  for (const app::ProjectionColumn column : app::chartableProjectionColumns()) {
    entries.push_back({column, QString::fromUtf8(projectionColumnLabel(column).data())});
  }
  return entries;
}

std::vector<DropdownEntry<int>> bandEntries() {
  std::vector<DropdownEntry<int>> entries;
  for (const int percentile : app::selectableScenarioPercentiles()) {
    entries.push_back({percentile, QString::fromStdString(app::percentileLabel(percentile))});
  }
  return entries;
}

}  // namespace

ScenarioProjectionCard::ScenarioProjectionCard(app::reactive::ProviderContainer& container, std::string planId,
                                               const AppTheme& theme, DetailLoader loader, QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)), theme_(theme), loader_(std::move(loader)) {
  setObjectName(QStringLiteral("scenario-projection-card"));
  // An empty std::function tests false, so a caller's loader is kept. The default one copies the
  // id from planId_, because the parameter of that name has already been moved from, and it holds
  // the container by reference, so the container must outlive the loader.
  if (!loader_) {
    loader_ = [&container, planId = planId_](engine::SimulationRunResult run) {
      return container.notifier(app::planSimulationProvider(planId))->loadRunDetail(std::move(run));
    };
  }
  auto* sections = new QVBoxLayout(this);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(Spacing::lg);
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("scenario-detail-card"));
  card->setProperty("card", true);
  sections->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::sm);
  QLabel* title = plainLabel(QStringLiteral("Scenario Detail"));
  title->setProperty("textRole", "title");
  title->setProperty("weight", "semibold");
  column->addWidget(title);
  QLabel* hint = plainLabel(QStringLiteral("Pick a percentile band to inspect one representative run."));
  hint->setProperty("textRole", "small");
  column->addWidget(hint);
  // The starting 50 is replaced in each render() by the percentile selection_ holds, so the
  // dropdown follows the selection even when selectPercentile() is called from code.
  band_ = new LabeledDropdown<int>(
      QStringLiteral("Percentile band"), bandEntries(), 50,
      [this](const int& percentile) { selectPercentile(percentile); }, bandWidth);
  band_->setObjectName(QStringLiteral("scenario-percentile-band"));
  column->addWidget(band_);
  finalNetWorth_ = plainLabel();
  finalNetWorth_->setObjectName(QStringLiteral("scenario-final-net-worth"));
  finalNetWorth_->setProperty("weight", "semibold");
  column->addWidget(finalNetWorth_);
  stoppedEarly_ = plainLabel();
  stoppedEarly_->setProperty("textRole", "error");
  stoppedEarly_->setWordWrap(true);
  column->addWidget(stoppedEarly_);

  // The loading line; before any detail shows, it stands centred in a box as tall as the chart
  // and table will need, so the page does not jump when they arrive.
  statusBox_ = new QWidget;
  statusBox_->setObjectName(QStringLiteral("scenario-detail-loading"));
  auto* statusColumn = new QVBoxLayout(statusBox_);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  auto* statusRow = new QHBoxLayout;
  spinner_ = new QProgressBar;
  // An empty range makes QProgressBar show a busy animation instead of a percentage.
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedWidth(spinnerWidth);
  statusRow->addWidget(spinner_);
  status_ = plainLabel();
  status_->setObjectName(QStringLiteral("scenario-detail-status"));
  status_->setWordWrap(true);
  statusRow->addWidget(status_, 1);
  retry_ = new QPushButton(QStringLiteral("Retry"));
  retry_->setObjectName(QStringLiteral("scenario-detail-retry"));
  retry_->setAccessibleName(retry_->text());
  statusRow->addWidget(retry_);
  // The stretches above and below the row share the spare height equally, which centres the line
  // within the minimum height renderStatus() sets.
  statusColumn->addStretch(1);
  statusColumn->addLayout(statusRow);
  statusColumn->addStretch(1);
  column->addWidget(statusBox_);
  noDetail_ = plainLabel(QStringLiteral("No year-by-year detail available for this scenario."));
  column->addWidget(noDetail_);

  chartHeadingRow_ = new QWidget;
  auto* headingRow = new QHBoxLayout(chartHeadingRow_);
  headingRow->setContentsMargins(0, 0, 0, 0);
  chartHeading_ = plainLabel();
  chartHeading_->setObjectName(QStringLiteral("scenario-chart-heading"));
  chartHeading_->setProperty("weight", "semibold");
  headingRow->addWidget(chartHeading_, 1);
  chartField_ = new LabeledDropdown<app::ProjectionColumn>(
      QStringLiteral("Chart value"), chartFieldEntries(), app::ProjectionColumn::netWorth,
      [this](const app::ProjectionColumn& chosen) { chooseChartColumn(chosen); }, chartFieldWidth,
      chartFieldMenuHeight);
  chartField_->setObjectName(QStringLiteral("scenario-chart-field"));
  headingRow->addWidget(chartField_);
  column->addWidget(chartHeadingRow_);
  chart_ = new ProjectionFieldChart(theme_);
  column->addWidget(chart_);

  detail_ = new ScenarioDetailTable(container_, planId_, theme_);
  sections->addWidget(detail_);

  // The run is looked up at the click, so Retry acts on the band chosen now. The load itself is
  // started by the render that follows, when startLoad() accepts the run again.
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (const auto run = selectedRun()) selection_.retry(run->runIndex);
    scheduleRender();
  });
  // Takes over a watcher and lets its change signal ask for a redraw. The watchers live in
  // watchers_ as long as the card.
  const auto watch = [this](auto watcher) {
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &ScenarioProjectionCard::scheduleRender);
    watchers_.push_back(std::move(watcher));
  };
  // The selector for state the card uses entirely. Where it needs just a part, a narrower selector
  // is given, as for the stored plan facts and the fold state below.
  const auto whole = [](const auto& value) { return value; };
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::moneyDisplayModeProvider, whole, this));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::projectionChartFieldProvider, whole, this));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::plansProvider, storedPlanFacts(planId_), this));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::currentUserContextProvider, whole, this));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::projectionVisibleColumnsProvider(planId_), whole,
                                                      this));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::projectionVisibleUserIdsProvider(planId_), whole,
                                                      this));
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::projectionShowEmptyColumnsProvider(planId_),
                                                      whole, this));
  // Reduces the set of expanded sections to the one flag that concerns this table.
  watch(std::make_unique<app::reactive::StateWatcher>(
      container_, app::assumptionsExpansionProvider(planId_),
      [](const app::ExpandedIds& expanded) { return expanded.contains(tableSection); }, this));
  // There is no result yet, so this first pass hides the chart, the table and the net worth line
  // and leaves the "no detail" label.
  render();
}

void ScenarioProjectionCard::setResult(app::SimulationResultPtr result) {
  // Compares pointers, not contents: a changed result must come as a new object to be drawn, even
  // if its id is the same.
  if (result == result_) return;
  result_ = std::move(result);
  render();
}

void ScenarioProjectionCard::pinTableTo(QScrollArea* page) {
  detail_->pinTo(page);
}

void ScenarioProjectionCard::selectPercentile(int percentile) {
  if (percentile == selection_.selectedPercentile()) return;
  selection_.selectPercentile(percentile);
  render();
}

// Stores the choice without touching the chart. The watcher on the same provider then asks for the
// redraw, so a choice made here and one made elsewhere take the same path.
void ScenarioProjectionCard::chooseChartColumn(app::ProjectionColumn column) {
  // An exception must not leave a handler that Qt's event processing calls, so it is reported to
  // the user here.
  try {
    container_.notifier(app::projectionChartFieldProvider)->set(column);
  } catch (const std::exception&) {
    unexpectedFailureReport(this, "update the projection view")(std::current_exception());
  }
}

// Returns a copy. The ranking basis depends on the money display mode, so the same band can stand
// for another run once the mode changes.
std::optional<engine::SimulationRunResult> ScenarioProjectionCard::selectedRun() const {
  if (!result_) return std::nullopt;
  return selection_.selectedRun(*result_, rankingBasisFor(container_.read(app::moneyDisplayModeProvider)));
}

// Asks isHidden() rather than isVisible(), so the text is also given while the window around the
// card is not on screen. statusText() relies on the same distinction.
QString ScenarioProjectionCard::finalNetWorthText() const {
  return finalNetWorth_->isHidden() ? QString() : finalNetWorth_->text();
}

QString ScenarioProjectionCard::statusText() const {
  return statusBox_->isHidden() ? QString() : status_->text();
}

void ScenarioProjectionCard::scheduleRender() {
  nextRender_.request();
}

void ScenarioProjectionCard::render() {
  const app::MoneyDisplayMode mode = container_.read(app::moneyDisplayModeProvider);
  // Must come before selectedRun(), which picks from the selection's state for this result and
  // ranking basis.
  if (result_) selection_.refresh(*result_, rankingBasisFor(mode));
  const std::optional<engine::SimulationRunResult> run = selectedRun();
  band_->setValue(selection_.selectedPercentile());

  finalNetWorth_->setVisible(run.has_value());
  // Hidden by default on each pass and shown again below if it applies, so a note from an earlier
  // run cannot linger.
  stoppedEarly_->setVisible(false);
  if (run) {
    const double value =
        mode == app::MoneyDisplayMode::futureMoney ? run->finalNetWorth : run->finalNetWorthInflationAdjusted;
    finalNetWorth_->setText(QStringLiteral("Final net worth: ") +
                            QString::fromStdString(app::formatCurrencyWhole(value)));
    // The note speaks of the years on display, so it waits for the run's detail, even if the run
    // is already known to have run out of funds.
    if (hasDetail(*run) && engine::simulationRunRanOutOfFunds(*run)) {
      stoppedEarly_->setText(
          QStringLiteral("This run stopped early. Showing completed years through %1.").arg(stopYear(*run)));
      stoppedEarly_->setVisible(true);
    }
  }
  // The old pointer tells below whether other summaries are now on show. The account totals are
  // parsed from the JSON snapshots just on such a change, not on each redraw.
  const auto previous = shownSummaries_;
  shownSummaries_ = run ? selection_.shownSummaries(*run) : nullptr;
  // With nothing shown, the totals and legacy value go too. If an earlier run's summaries stay
  // while the selected run loads, neither branch applies, and the totals stay with the summaries
  // they belong to.
  if (!shownSummaries_) {
    shownTotals_.reset();
    shownLegacy_.reset();
  } else if (shownSummaries_ != previous && hasDetail(*run)) {
    shownTotals_ = std::make_shared<const app::AccountTotalsByYear>(app::accountTotalsByYearFromJson(run->snapshots));
  }
  // Asked again on each redraw, since the estimate can finish while the summaries stay the same.
  // It needs the totals set above. For a run without detail the earlier value is kept, matching
  // the kept table.
  if (run && hasDetail(*run)) shownLegacy_ = legacyEstimate(*run);
  renderStatus(run);
  noDetail_->setVisible(!run);
  chartHeadingRow_->setVisible(shownSummaries_ != nullptr);
  chart_->setVisible(shownSummaries_ != nullptr);
  detail_->setVisible(shownSummaries_ != nullptr);
  // The status line has already been set, so it can be painted before the load begins. startLoad()
  // decides whether a load is due, which keeps repeated redraws from starting the same one again.
  if (run && !hasDetail(*run) && selection_.startLoad(*run)) loadAfterFrame(*run);
  if (shownSummaries_) renderDetail(*run, mode);
}

void ScenarioProjectionCard::renderStatus(const std::optional<engine::SimulationRunResult>& run) {
  const bool keepPrevious = run && selection_.keepsPrevious(*run);
  const bool failed = run && selection_.hasFailed(run->runIndex);
  // True from the first render without detail, before the timer has started the load, so the line
  // does not wait for it. A failed run does not count as loading.
  const bool loading = run && !hasDetail(*run) && !failed;
  // The line is shown for a load or failure in two cases: an earlier run's detail is being kept,
  // or there is nothing to show at all.
  statusBox_->setVisible(run && (failed || loading) && (keepPrevious || !shownSummaries_));
  spinner_->setVisible(!failed);
  retry_->setVisible(failed);
  status_->setProperty("textRole", failed ? "error" : "muted");
  // Qt evaluates style sheet selectors on dynamic properties when a widget is polished, so a
  // changed textRole takes effect only after this unpolish and polish.
  status_->style()->unpolish(status_);
  status_->style()->polish(status_);
  if (failed) {
    status_->setText(keepPrevious
                         ? QStringLiteral("The selected detail could not be loaded. Keeping the previous table "
                                          "visible.")
                         : QStringLiteral("Year-by-year detail could not be loaded."));
  } else {
    status_->setText(keepPrevious ? QStringLiteral("Loading selected detail; keeping the current table visible...")
                                  : QStringLiteral("Loading year-by-year detail..."));
  }
  // The tall box is reserved while a run has nothing to show. Over a kept table the minimum drops
  // to 0, so the note takes just its own height.
  statusBox_->setMinimumHeight(!shownSummaries_ && run ? firstLoadHeight : 0);
}

// Needs a run with detail, as the last summary is read unchecked, and shownTotals_ already set for
// that run. It builds a key from the run's final balances, watches the estimate for that key and
// returns its value once there is one.
std::optional<engine::LegacyValueEstimate> ScenarioProjectionCard::legacyEstimate(
    const engine::SimulationRunResult& run) {
  const int64_t year = run.summaries->at(run.summaries->size() - 1).period.start.year();
  std::optional<app::LegacyBalances> key;
  if (shownTotals_) {
    // Without totals for the run's last year there is no key, and so no legacy value. A run ending
    // in 2028 with 600,000 and 800,000 tax-deferred gives the key {2028, 600,000, 800,000}; the
    // net worth is the nominal one in both money modes.
    if (const auto totals = shownTotals_->find(year); totals != shownTotals_->end()) {
      key = app::LegacyBalances{
          .taxYear = year, .finalNetWorth = run.finalNetWorth, .taxDeferredBalance = totals->second.taxDeferred};
    }
  }
  // The watcher is replaced only when the balances differ, so plain redraws keep the running one.
  // Dropping the old one first stops redraws for a run no longer shown.
  if (key != legacyKey_) {
    legacyKey_ = key;
    legacyWatcher_.reset();
    if (key) {
      legacyWatcher_ = std::make_unique<app::reactive::StateWatcher>(
          container_, app::legacyBalancesEstimateProvider(*key),
          [](const app::reactive::AsyncValue<std::optional<engine::LegacyValueEstimate>>& estimate) {
            // The end of loading or a failure is what calls for a redraw; the value itself is read
            // below.
            return std::pair(estimate.isLoading(), estimate.hasError());
          },
          this);
      connect(legacyWatcher_.get(), &app::reactive::StateWatcher::changed, this,
              &ScenarioProjectionCard::scheduleRender);
    }
  }
  if (!key) return std::nullopt;
  const auto estimate = container_.read(app::legacyBalancesEstimateProvider(*key));
  // Rules that cannot judge the run leave it without a legacy value.
  if (estimate.isLoading() || estimate.hasError() || !estimate.hasValue()) return std::nullopt;
  return estimate.value();
}

// Needs shownSummaries_ to be set and not empty, since its first and last periods are read
// directly.
void ScenarioProjectionCard::renderDetail(const engine::SimulationRunResult& run, app::MoneyDisplayMode mode) {
  const app::ProjectionColumn column = container_.read(app::projectionChartFieldProvider);
  chartHeading_->setText(QString::fromUtf8(projectionColumnLabel(column).data(),
                                           static_cast<qsizetype>(projectionColumnLabel(column).size())));
  chartField_->setValue(column);
  // The chart input takes a pointer to the totals. This shared empty map gives it a valid address,
  // beyond this call too, when there are none.
  static const app::AccountTotalsByYear noTotals;
  const app::AccountTotalsByYear& totals = shownTotals_ ? *shownTotals_ : noTotals;
  const auto household = container_.read(app::currentUserContextProvider);
  const std::vector<engine::UserProfile> users = app::orderedProjectionUsers(household.get());
  // Applies the same selector as the plans watcher, so what is drawn here is exactly what triggers
  // a redraw.
  const StoredPlanFacts stored = storedPlanFacts(planId_)(container_.read(app::plansProvider));
  const int64_t firstYear = shownSummaries_->front().period.start.year();
  // Taken over all runs, not just the shown one. If this run stops in 2040 and another reaches
  // 2055, the chart and its markers still go to 2055, so switching bands keeps the time span.
  const std::optional<int64_t> horizon = result_ ? fullHorizonEndYear(*result_) : std::nullopt;
  const int64_t lastYear = horizon.value_or(shownSummaries_->back().period.start.year());
  const std::optional<int64_t> depleted =
      engine::simulationRunRanOutOfFunds(run) ? std::optional(depletionYear(run)) : std::nullopt;
  chart_->setInput(
      {.current = {.summaries = shownSummaries_.get(), .accountTotals = &totals},
       .mode = mode,
       .column = column,
       .member = users.empty() ? std::nullopt : std::optional(users.front()),
       .lastYear = horizon,
       .markers = app::planEventMarkers(lastYear, stored.milestones, firstYear, stored.benefits, users, depleted)});

  const bool expanded = container_.read(app::assumptionsExpansionProvider(planId_)).contains(tableSection);
  // The table's source compares its shared pointers by address. Because render() keeps the same
  // totals object while the summaries are unchanged, a redraw without new data gives an equal
  // source.
  detail_->setInput({.source = {.summaries = shownSummaries_,
                                .totals = shownTotals_,
                                .mode = mode,
                                .showEmptyColumns = container_.read(app::projectionShowEmptyColumnsProvider(planId_)),
                                .milestones = stored.milestones,
                                .users = users,
                                .visibleColumns = container_.read(app::projectionVisibleColumnsProvider(planId_)),
                                .visibleUserIds = container_.read(app::projectionVisibleUserIdsProvider(planId_))},
                     .expanded = expanded,
                     .legacy = shownLegacy_});
}

void ScenarioProjectionCard::loadAfterFrame(engine::SimulationRunResult run) {
  // A zero timer runs after the current event is done. With the card as context it is dropped if
  // the card is destroyed first. A QCoro task starts at once and runs on after its Task object is
  // gone, so the local may end with the lambda.
  QTimer::singleShot(0, this, [this, run = std::move(run)] { const QCoro::Task<> loading = load(run); });
}

QCoro::Task<> ScenarioProjectionCard::load(engine::SimulationRunResult run) {
  // The card may be destroyed while the coroutine is suspended, so members are used after the wait
  // only if this pointer is still set.
  const QPointer<ScenarioProjectionCard> self(this);
  // Read before the run is moved into the loader, as the index is needed after the wait.
  const int64_t index = run.runIndex;
  selection_.loadStarted(index);
  try {
    // Called inside the try block, so a loader that throws before returning a task is handled like
    // one that fails later.
    QCoro::Task<engine::SimulationRunResult> loading = loader_(std::move(run));
    co_await std::move(loading);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // Reported even if the card is gone; only the note in selection_ needs the card.
    app::reportUnexpectedError(loadDetailContext().toStdString(), error);
    if (self) selection_.loadFailed(index, error);
  }
  if (!self) co_return;
  // Reached after success and failure alike. The redraw then shows the failure and Retry, or goes
  // on waiting for the result with the detail.
  selection_.loadEnded(index);
  scheduleRender();
}

}  // namespace kestrova::ui
