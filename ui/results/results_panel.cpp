/*
 * Shows a plan projection as one of five pages in a scroll area and keeps the pages that are not
 * on show for later. Everything enters through setInputs: it stores the inputs, viewFor picks the
 * page, showView builds it on first need and swaps it in, and a render method then fills the
 * widgets that the build step made, so building has to come first. On the results page the table
 * columns and the chart are redone only when their recorded source changes. What the user does
 * leaves as signals without altering the stored inputs; the column picker is the one dialog opened
 * from here.
 */
#include "ui/results/results_panel.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "app/shaping/projection_messages.h"
#include "app/shaping/simulation_notes.h"
#include "app/workers/error_message.h"
#include "engine/base/errors.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/widget_discard.h"
#include "ui/results/legacy_value_callout.h"
#include "ui/results/pinned_table_edges.h"
#include "ui/results/projection_column_catalogue.h"
#include "ui/results/projection_insight_strip.h"
#include "ui/results/projection_insights.h"
#include "ui/results/projection_stopped_card.h"
#include "ui/results/projection_table_toolbar.h"
#include "ui/results/solver_prompt.h"
#include "ui/results/verdict_block.h"
#include "ui/text/plain_label.h"
#include "ui/text/projection_verdict.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int verdictMaxWidth = 900;
// The toolbar gets the same key when it is built and at each update, since the key is part of its
// widgets' names.
const QString tableSection = QStringLiteral("projection-table");

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// A null role leaves the textRole property unset.
QLabel* label(const QString& text, const char* role, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (role != nullptr) label->setProperty("textRole", role);
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);
  line->setFixedHeight(1);
  return line;
}

// The divider and the verdict block that head a page of results.
VerdictBlock* addVerdictBlock(QVBoxLayout& layout) {
  // Works only on a layout already installed on a widget, as buildView does; otherwise there would
  // be no parent for the new parts.
  QWidget* content = layout.parentWidget();
  layout.addWidget(divider(content));
  auto* verdict = new VerdictBlock(content);
  verdict->setObjectName(QStringLiteral("projection-verdict"));
  layout.addWidget(verdict);
  return verdict;
}

// The prompt under a verdict of this tone; none under a neutral one.
std::optional<app::SolverQuestion> promptFor(app::VerdictTone tone) {
  // There is no default branch, so a compiler can point out a tone added later. Caution shares the
  // retirement question with the positive tone.
  switch (tone) {
    case app::VerdictTone::negative: return app::SolverQuestion::spending;
    case app::VerdictTone::positive:
    case app::VerdictTone::caution: return app::SolverQuestion::retirement;
    case app::VerdictTone::neutral: break;
  }
  return std::nullopt;
}

// The parent may be null, as when showPrompt calls it; the prompt then gets its parent when it is
// added to the slot's layout.
SolverPrompt* solverPrompt(app::SolverQuestion question, QWidget* parent) {
  if (question == app::SolverQuestion::spending) {
    return new SolverPrompt(question, QStringLiteral("Get the number that makes it last:"),
                            QStringLiteral("How much can I spend?"), parent);
  }
  return new SolverPrompt(question, QStringLiteral("There may be room to move:"),
                          QStringLiteral("When could I retire?"), parent);
}

// A place in the page for a part that comes and goes; hidden while empty, so that it takes no
// room and no spacing.
QWidget* partSlot(QVBoxLayout& layout, QWidget* parent) {
  auto* slot = new QWidget(parent);
  auto* inner = new QVBoxLayout(slot);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  slot->hide();
  layout.addWidget(slot);
  return slot;
}

// itemAt gives null for an empty layout, so an empty slot yields null here. Only the first item is
// looked at, which means a slot is to hold one widget at most.
QWidget* slotContent(QWidget* slot) {
  QLayoutItem* item = slot->layout()->itemAt(0);
  return item ? item->widget() : nullptr;
}

// Replaces what the slot holds. Passing the widget already shown changes nothing, which
// showStopCard relies on, and passing null empties and hides the slot.
void setSlotContent(QWidget* slot, QWidget* content) {
  if (QWidget* shown = slotContent(slot)) {
    if (shown == content) return;
    discardWidget(shown);
  }
  if (content) slot->layout()->addWidget(content);
  slot->setVisible(content != nullptr);
}

QProgressBar* busyBar(QWidget* parent) {
  auto* busy = new QProgressBar(parent);
  // A range from 0 to 0 makes a progress bar show that it is busy instead of a percentage.
  busy->setRange(0, 0);
  return busy;
}

// columns() returns a reference, so the empty answer has to outlive the call.
const ProjectionColumns noColumns;

// Discards the part and forgets it at once, so that a later input builds it anew.
template <typename T>
void drop(QPointer<T>& part) {
  discardWidget(part);
  // A QPointer clears itself only when its widget is destroyed. Setting it here makes the part
  // count as gone whenever that happens.
  part = nullptr;
}

}  // namespace

// What the table's columns are built from; the same source gives the same columns. The runs are
// held, so that a run at the address of one gone is never taken for it.
struct ResultsPanel::TableSource {
  PlanProjectionRunPtr run;
  // Null unless the comparison is on and the baseline has at least one year, so a baseline that
  // adds nothing to the table does not cause a rebuild.
  PlanProjectionRunPtr baseline;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  bool showEmptyColumns = false;
  std::optional<engine::PlanMilestones> milestones;
  std::vector<engine::UserProfile> users;
  app::ProjectionColumnSelection visibleColumns;
  std::vector<std::string> visibleUserIds;
  // Compares every field. Anything new that influences the columns has to become a field here, or
  // a change in it would leave the old columns standing.
  bool operator==(const TableSource&) const = default;
};

// What the chart is drawn from.
struct ResultsPanel::ChartSource {
  PlanProjectionRunPtr run;
  PlanProjectionRunPtr baseline;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  // The table's source has no such field, so choosing another chart value redraws the chart and
  // keeps the columns. In the same way, the visible columns are missing here because they do not
  // touch the chart.
  app::ProjectionColumn column = app::ProjectionColumn::netWorth;
  std::vector<engine::UserProfile> users;
  std::optional<engine::PlanMilestones> milestones;
  std::optional<engine::SocialSecurityBenefits> benefits;
  std::optional<double> startingNetWorth;
  bool operator==(const ChartSource&) const = default;
};

namespace {

// Takes `next` as the last source when it differs from it; whether it did.
template <typename Source>
bool takeChanged(std::unique_ptr<Source>& last, Source next) {
  // Nothing is recorded before the first call, so the first source counts as changed.
  if (last && *last == next) return false;
  last = std::make_unique<Source>(std::move(next));
  return true;
}

// A run's yearly account totals, worked out the first time they are asked for.
const app::AccountTotalsByYear& totalsOf(std::optional<app::AccountTotalsByYear>& totals,
                                         const engine::PlanProjectionRun& run) {
  // The table and the chart of one render share the same optional, so the totals are computed once
  // at most, and not at all when neither needs them. The reference points into that optional and
  // lasts no longer than it does.
  if (!totals) totals = app::accountTotalsByYearFromSnapshots(run.snapshots);
  return *totals;
}

}  // namespace

ResultsPanel::ResultsPanel(const AppTheme& theme, ErrorReporter reportError, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      reportError_(std::move(reportError)),
      fonts_(projectionTableFonts(font(), theme.fontScale)),
      page_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("results-panel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page_);
  // The page takes the width of the viewport, and the sideways bar is switched off below. The wide
  // table scrolls by a bar of its own instead.
  page_->setWidgetResizable(true);
  page_->setFrameShape(QFrame::NoFrame);
  page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Empty inputs put a first page up, so view_ is set from construction on.
  setInputs({});
}

// The page on show belongs to the scroll area and is deleted with it, while a page taken out has
// no owner but this list.
ResultsPanel::~ResultsPanel() {
  // The pages put aside have no parent to delete them.
  for (const QPointer<QWidget>& view : views_) {
    // Null stands for a page that was not built. The parent check leaves the shown page to Qt,
    // which would otherwise delete it a second time.
    if (view && !view->parent()) delete view.data();
  }
}

// Loading and failure come before any run that the inputs may still carry. After that the number
// of completed years decides: a run that ran out of funds in its tenth year has summaries and gets
// the results page, one that ran out before its first year ended gets the early stop page, and no
// run at all gives the empty page.
ResultsPanel::View ResultsPanel::viewFor(const ResultsPanelInputs& inputs) {
  switch (inputs.projection) {
    case ResultsPanelInputs::Projection::loading: return View::loading;
    case ResultsPanelInputs::Projection::failed: return View::failed;
    case ResultsPanelInputs::Projection::done: break;
  }
  const auto& run = inputs.run;
  if (run && !run->summaries.empty()) return View::results;
  const bool stopped = run && run->status == engine::PlanProjectionStatus::outOfFunds;
  return stopped ? View::stoppedBeforeFirstYear : View::empty;
}

// The order counts. The build and render methods read inputs_, so it is stored first, and the page
// has to exist before it is filled.
void ResultsPanel::setInputs(ResultsPanelInputs inputs) {
  inputs_ = std::move(inputs);
  const View view = viewFor(inputs_);
  showView(view);
  switch (view) {
    case View::failed: renderFailed(); break;
    case View::stoppedBeforeFirstYear: renderStoppedBeforeFirstYear(); break;
    case View::results: renderResults(); break;
    case View::loading:
    case View::empty: break;
  }
  // An open picker follows each new input, whichever page is on show.
  if (picker_) picker_->setState(pickerState());
  // New content can change the height of the parts above the table, so the pinned header and
  // scroll bar are placed again.
  if (edges_) edges_->pin();
}

// The model keeps its columns while another page is shown, so the current view decides and not
// whether the model is filled.
const ProjectionColumns& ResultsPanel::columns() const {
  return view_ == View::results ? model_.columns() : noColumns;
}

// The header outlives a switch to another page, hence the check of the view. On the results page
// the answer is still null while the table is folded.
ProjectionTableHeader* ResultsPanel::tableHeader() const {
  return view_ == View::results ? header_.data() : nullptr;
}

ProjectionTableBody* ResultsPanel::tableBody() const {
  return view_ == View::results ? body_.data() : nullptr;
}

QScrollBar* ResultsPanel::tableScrollBar() const {
  return view_ == View::results ? tableScrollBar_.data() : nullptr;
}

// Built from the inputs alone, both on opening and on each update, so the ticks show what the
// inputs say.
ProjectionColumnPickerState ResultsPanel::pickerState() const {
  return {inputs_.visibleColumns, inputs_.visibleUserIds, app::orderedProjectionUsers(inputs_.household.get())};
}

// A second request while the picker is open does nothing.
void ResultsPanel::openColumnPicker() {
  if (picker_) return;
  const QScreen* shown = screen();
  const QSize screenSize = shown ? shown->availableGeometry().size() : QSize(800, 600);
  // The empty columns are handed over once, at construction; later updates carry ticks and members
  // only.
  picker_ = new ProjectionColumnPicker(columns().emptyColumns, screenSize, this);
  // Closing deletes the dialog, so the next opening builds a new one with the empty columns of
  // that moment.
  picker_->setAttribute(Qt::WA_DeleteOnClose);
  picker_->setState(pickerState());
  connect(picker_, &ProjectionColumnPicker::presetChosen, this, &ResultsPanel::columnPresetChosen);
  connect(picker_, &ProjectionColumnPicker::columnToggled, this, &ResultsPanel::columnToggled);
  connect(picker_, &ProjectionColumnPicker::userToggled, this, &ResultsPanel::ageColumnToggled);
  connect(picker_, &ProjectionColumnPicker::showAllRequested, this, &ResultsPanel::allColumnsRequested);
  // open() returns at once, unlike exec(), so new inputs can go on reaching the picker while it is
  // up.
  picker_->open();
}

// The action is put into the middle of a sentence, so it has to be a verb phrase: "save the plan"
// gives "Unable to save the plan. Please try again."
void ResultsPanel::reportUnexpected(const std::string& action, const std::exception_ptr& error) {
  if (reportError_) reportError_(action, error);
  showSnackBar(this, QStringLiteral("Unable to %1. Please try again.").arg(qs(action)));
}

// The same failure can arrive with several inputs in a row, so an error whose message equals the
// last reported one is not passed on again. Errors are told apart by message alone: A, A, B leads
// to two reports.
void ResultsPanel::reportOnce(const std::exception_ptr& error) {
  std::string key = app::errorMessage(error, "unknown error");
  if (key == lastReported_) return;
  lastReported_ = std::move(key);
  if (reportError_) reportError_("Run projection", error);
}

void ResultsPanel::showView(View view) {
  // Staying on the page leaves its scroll position and focus alone.
  if (view == view_) return;
  QScrollBar* scroll = page_->verticalScrollBar();
  // Empty only on the first call, from the constructor, when there is no page to put away.
  if (view_) {
    const auto left = static_cast<size_t>(*view_);
    scrolls_[left] = scroll->value();
    // The focus waits in the scroll area while its page is away, and goes back with the page.
    QWidget* focused = QApplication::focusWidget();
    // With no focused widget the test is false and nothing is remembered. Focus outside the page
    // is not remembered either.
    focused_[left] = views_[left]->isAncestorOf(focused) ? focused : nullptr;
    if (focused_[left]) page_->setFocus(Qt::OtherFocusReason);
    // Out of the scroll area without being deleted: it comes back as it was left.
    page_->takeWidget();
  }
  // The pinned header and scroll bar are children of the viewport and not of the page, so they do
  // not leave with it and have to be hidden or shown here.
  setPinnedVisible(view == View::results);
  const auto shown = static_cast<size_t>(view);
  QPointer<QWidget>& page = views_[shown];
  // Built on the first visit and kept, so later visits find the widgets, scroll position and focus
  // again.
  if (!page) page = buildView(view);
  view_ = view;
  // The scroll area takes ownership of the page. It would delete a page it still held, which is
  // why the old one was taken out above.
  page_->setWidget(page);
  // Set after the page is in, because the bar limits the value to the range it has at that moment.
  scroll->setValue(scrolls_[shown]);
  // Unless the user has moved it elsewhere meanwhile.
  if (focused_[shown] && QApplication::focusWidget() == page_) focused_[shown]->setFocus(Qt::OtherFocusReason);
}

// The page starts without a parent and gets one in showView. Its layout is installed on it from
// the start, so the build methods can reach it through the layout.
QWidget* ResultsPanel::buildView(View view) {
  auto* content = new QWidget;
  content->setProperty("page", true);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(24, 16, 24, 24);
  layout->setSpacing(16);
  switch (view) {
    case View::loading: buildLoading(*layout); break;
    case View::failed: buildFailed(*layout); break;
    case View::empty: layout->addStretch(1); break;
    case View::stoppedBeforeFirstYear: buildStoppedBeforeFirstYear(*layout); break;
    case View::results: buildResults(*layout); break;
  }
  return content;
}

void ResultsPanel::buildLoading(QVBoxLayout& layout) {
  QWidget* content = layout.parentWidget();
  auto* busy = busyBar(content);
  busy->setMaximumWidth(240);
  layout.addStretch(1);
  layout.addWidget(busy, 0, Qt::AlignHCenter);
  layout.addWidget(label(QStringLiteral("Running projection…"), "muted", content), 0, Qt::AlignHCenter);
  layout.addStretch(1);
}

void ResultsPanel::buildFailed(QVBoxLayout& layout) {
  failureCard_ = new ProjectionStoppedCard(layout.parentWidget());
  layout.addWidget(failureCard_);
  layout.addStretch(1);
}

// The reporter receives the error itself, once per message, while the card is given wording made
// from its text on every call.
void ResultsPanel::renderFailed() {
  reportOnce(inputs_.error);
  failureCard_->setMessage(app::projectionFailureMessage(app::errorMessage(inputs_.error, "unknown error")));
}

void ResultsPanel::buildStoppedBeforeFirstYear(QVBoxLayout& layout) {
  QWidget* content = layout.parentWidget();
  earlyVerdict_ = addVerdictBlock(layout);
  // The question is fixed at build time and needs no render step, because this page is reached
  // only when the funds ran out.
  auto* prompt = solverPrompt(app::SolverQuestion::spending, content);
  connect(prompt, &SolverPrompt::pressed, this, &ResultsPanel::solverPromptPressed);
  layout.addWidget(prompt);
  earlyStopCard_ = new ProjectionStoppedCard(content);
  layout.addWidget(earlyStopCard_);
  auto* heading = label(QStringLiteral("Net Worth"), "title", content);
  heading->setObjectName(QStringLiteral("projection-chart-heading"));
  layout.addWidget(heading);
  // Separate from chart_, since this page and the results page can both exist at once.
  earlyChart_ = new ProjectionFieldChart(theme_, content);
  layout.addWidget(earlyChart_);
  auto* noRows =
      label(QStringLiteral("Projection stopped before completing its first year; no annual rows are available."),
            "muted", content);
  noRows->setObjectName(QStringLiteral("projection-no-annual-rows"));
  layout.addWidget(noRows);
  layout.addStretch(1);
}

void ResultsPanel::renderStoppedBeforeFirstYear() {
  // viewFor chooses this page only when a run is present.
  const auto& run = *inputs_.run;
  // With no completed year there is no ending amount, so the verdict is asked for without one.
  earlyVerdict_->setVerdict(projectionVerdictFor(std::nullopt, run),
                            app::simulationCrossReference(inputs_.simulation.get()), verdictMaxWidth);
  earlyStopCard_->setMessage(app::projectionStoppedMessage(run));
  const auto users = app::orderedProjectionUsers(inputs_.household.get());
  const std::optional<int64_t> stopYear = run.stoppedAt ? std::optional(run.stoppedAt->year()) : std::nullopt;
  const std::vector<engine::ProjectionPeriodSummary> none;
  earlyChart_->setInput({.current = {.summaries = &none, .run = &run, .startingNetWorth = inputs_.startingNetWorth},
                         .mode = inputs_.mode,
                         .column = app::ProjectionColumn::netWorth,
                         .member = users.empty() ? std::nullopt : std::optional(users.front()),
                         .lastYear = stopYear,
                         .markers = app::planEventMarkers(stopYear.value_or(run.endDate.year()), inputs_.milestones,
                                                          run.startDate.year(), inputs_.benefits, users, stopYear)});
}

// Runs once per panel. The widgets are added in reading order, and the slots reserve the places of
// parts that depend on the inputs, so a part that appears later still lands where it belongs.
void ResultsPanel::buildResults(QVBoxLayout& layout) {
  QWidget* content = layout.parentWidget();
  verdict_ = addVerdictBlock(layout);
  promptSlot_ = partSlot(layout, content);
  stopSlot_ = partSlot(layout, content);
  layout.addWidget(label(QStringLiteral("Projection insights"), "title", content));
  insights_ = new ProjectionInsightStrip(content);
  layout.addWidget(insights_);

  // Chart heading, compare chip and column choice.
  auto* headingRow = new QWidget(content);
  headingRow_ = new QHBoxLayout(headingRow);
  headingRow_->setContentsMargins(0, 0, 0, 0);
  chartHeading_ = label(QString(), "title", headingRow);
  chartHeading_->setObjectName(QStringLiteral("projection-chart-heading"));
  headingRow_->addWidget(chartHeading_);
  headingRow_->addStretch(1);
  // Keeps the order of chartableProjectionColumns(), since renderResults works out the selected
  // index from that list.
  std::vector<DropdownEntry<app::ProjectionColumn>> chartable;
  for (app::ProjectionColumn column : app::chartableProjectionColumns()) {
    chartable.push_back({column, qs(std::string(projectionColumnLabel(column)))});
  }
  chartColumnChooser_ = new LabeledDropdown<app::ProjectionColumn>(
      QStringLiteral("Chart value"), std::move(chartable), inputs_.chartColumn,
      [this](const app::ProjectionColumn& column) { emit chartColumnChosen(column); }, 200, 400, headingRow);
  chartColumnChooser_->setObjectName(QStringLiteral("projection-chart-field"));
  headingRow_->addWidget(chartColumnChooser_);
  layout.addWidget(headingRow);

  chart_ = new ProjectionFieldChart(theme_, content);
  layout.addWidget(chart_);
  // A provisional input without counts; renderResults supplies the real one within the same
  // setInputs call.
  toolbar_ = new ProjectionTableToolbar(
      {.title = QStringLiteral("Year-by-Year Projection"), .sectionKey = tableSection}, content);
  connect(toolbar_, &ProjectionTableToolbar::sectionToggled, this, &ResultsPanel::tableToggled);
  connect(toolbar_, &ProjectionTableToolbar::showEmptyColumnsToggled, this, &ResultsPanel::showEmptyColumnsToggled);
  // Handled here, while the other two signals of the toolbar are passed on to the panel's own
  // listeners.
  connect(toolbar_, &ProjectionTableToolbar::columnsRequested, this, &ResultsPanel::openColumnPicker);
  layout.addWidget(toolbar_);
  tableSlot_ = partSlot(layout, content);
  legacySlot_ = partSlot(layout, content);
  layout.addStretch(1);
}

// viewFor guarantees a run with at least one summary, which the calls to back() below depend on.
void ResultsPanel::renderResults() {
  const auto& run = *inputs_.run;
  const bool stopped = run.status == engine::PlanProjectionStatus::outOfFunds;
  const bool comparing = inputs_.hasCalculationChanges && inputs_.compareBaseline;
  // Two degrees of baseline are kept apart. A loaded baseline without any year stays out of the
  // table, the insights and the chart, but its legacy estimate still reaches the callout.
  const engine::PlanProjectionRun* baseline = comparing && inputs_.baseline ? inputs_.baseline.get() : nullptr;
  const bool baselineHasYears = baseline != nullptr && !baseline->summaries.empty();
  const PlanProjectionRunPtr shownBaseline = baselineHasYears ? inputs_.baseline : nullptr;
  std::optional<app::AccountTotalsByYear> totals;
  std::optional<app::AccountTotalsByYear> baselineTotals;
  const auto users = app::orderedProjectionUsers(inputs_.household.get());

  // The columns are the costly part: an input that leaves their source as it was keeps them.
  if (takeChanged(tableSource_, {.run = inputs_.run,
                                 .baseline = shownBaseline,
                                 .mode = inputs_.mode,
                                 .showEmptyColumns = inputs_.showEmptyColumns,
                                 .milestones = inputs_.milestones,
                                 .users = users,
                                 .visibleColumns = inputs_.visibleColumns,
                                 .visibleUserIds = inputs_.visibleUserIds})) {
    // Stays at its default when there is nothing to compare with.
    ProjectionBaseline tableBaseline;
    if (baselineHasYears) tableBaseline = {baseline->summaries, totalsOf(baselineTotals, *baseline)};
    // The header and the body were built on this same model, so a table already on the page gets
    // the new columns through it. The columns are built for a folded table too, because the
    // toolbar shows their counts. The flag is turned round: the builder is told whether to hide
    // empty columns.
    model_.setColumns(buildProjectionColumns(totalsOf(totals, run), inputs_.mode, !inputs_.showEmptyColumns,
                                             inputs_.milestones, run.summaries, projectionTableText(fonts_), users,
                                             inputs_.visibleColumns, inputs_.visibleUserIds, tableBaseline,
                                             run.baseSnapshot.date));
  }

  const auto& last = run.summaries.back();
  // The net worth of the last completed year, converted to the chosen money mode; the verdict and
  // through it the prompt rest on this figure.
  const double ending = app::projectSummaryMoneyValue(inputs_.mode, last, last.totalNetworth());
  const app::Verdict verdict = projectionVerdictFor(ending, run);
  verdict_->setVerdict(verdict, app::simulationCrossReference(inputs_.simulation.get()), verdictMaxWidth);
  showPrompt(promptFor(verdict.tone));
  showStopCard(stopped);

  // The index of the run's own last year, used for its legacy value. The saved plan uses the index
  // of its own last year below, as the two runs can end in different years.
  const double lastIndex = last.relativeInflationIndex;
  ProjectionInsightSide draftSide{
      run.summaries, stopped, run.stoppedAt,
      inputs_.legacy ? std::optional(legacyDisplayValue(inputs_.mode, inputs_.legacy->netOfTaxLegacyValue, lastIndex))
                     : std::nullopt};
  // Left empty without baseline years, so the chips are made from the draft alone.
  std::optional<ProjectionInsightSide> savedSide;
  if (baselineHasYears) {
    const double savedIndex = baseline->summaries.back().relativeInflationIndex;
    savedSide = ProjectionInsightSide{
        baseline->summaries, baseline->status == engine::PlanProjectionStatus::outOfFunds, baseline->stoppedAt,
        inputs_.baselineLegacy
            ? std::optional(legacyDisplayValue(inputs_.mode, inputs_.baselineLegacy->netOfTaxLegacyValue, savedIndex))
            : std::nullopt};
  }
  insights_->setChips(projectionInsightChips(draftSide, savedSide, inputs_.mode));

  chartHeading_->setText(qs(std::string(projectionColumnLabel(inputs_.chartColumn))));
  showCompareChip();
  const auto& chartable = app::chartableProjectionColumns();
  const auto chosen = std::ranges::find(chartable, inputs_.chartColumn);
  // The position in the list serves as the index: the third chartable column gives 2. A column
  // that is not in the list gives −1 and no wrong entry.
  chartColumnChooser_->setCurrentIndex(chosen == chartable.end() ? -1 : static_cast<int>(chosen - chartable.begin()));

  if (takeChanged(chartSource_, {.run = inputs_.run,
                                 .baseline = shownBaseline,
                                 .mode = inputs_.mode,
                                 .column = inputs_.chartColumn,
                                 .users = users,
                                 .milestones = inputs_.milestones,
                                 .benefits = inputs_.benefits,
                                 .startingNetWorth = inputs_.startingNetWorth})) {
    // Set only for a run that stopped and says when. If funds run out in 2043 in a plan ending in
    // 2055, both the last year and the year passed for the markers are 2043; without a stop the
    // markers get 2055 and no last year is set.
    const std::optional<int64_t> stopYear =
        stopped && run.stoppedAt ? std::optional(run.stoppedAt->year()) : std::nullopt;
    ProjectionFieldChartInput chartInput{
        .current = {.summaries = &run.summaries,
                    .accountTotals = &totalsOf(totals, run),
                    .run = &run,
                    .startingNetWorth = inputs_.startingNetWorth},
        .mode = inputs_.mode,
        .column = inputs_.chartColumn,
        .member = users.empty() ? std::nullopt : std::optional(users.front()),
        .lastYear = stopYear,
        .markers = app::planEventMarkers(stopYear.value_or(run.endDate.year()), inputs_.milestones,
                                         run.startDate.year(), inputs_.benefits, users, stopYear)};
    if (baselineHasYears) {
      chartInput.baseline = ProjectionChartRun{
          .summaries = &baseline->summaries, .accountTotals = &totalsOf(baselineTotals, *baseline), .run = baseline};
    }
    chart_->setInput(chartInput);
  }

  // Read after the columns may have been replaced, so the toolbar's counts match the table.
  const auto& rendered = model_.columns();
  toolbar_->setInput({.title = QStringLiteral("Year-by-Year Projection"),
                      .emptyColumnCount = static_cast<int64_t>(rendered.emptyColumns.size()),
                      .sectionKey = tableSection,
                      .summaryLine = qs(app::projectionTableSummaryLine(static_cast<int64_t>(rendered.columns.size()),
                                                                        static_cast<int64_t>(run.summaries.size()))),
                      .expanded = inputs_.tableExpanded,
                      .showEmptyColumns = inputs_.showEmptyColumns});
  showTable();
  showLegacyCallout(lastIndex, baseline, baselineHasYears);
}

void ResultsPanel::showPrompt(std::optional<app::SolverQuestion> question) {
  // An unchanged question keeps its widget. A verdict going from positive to caution asks about
  // retirement both times, so the prompt stays as it is.
  if (question == promptQuestion_) return;
  promptQuestion_ = question;
  SolverPrompt* prompt = question ? solverPrompt(*question, nullptr) : nullptr;
  if (prompt) connect(prompt, &SolverPrompt::pressed, this, &ResultsPanel::solverPromptPressed);
  setSlotContent(promptSlot_, prompt);
}

// The cast holds because this slot is given nothing but stopped cards.
void ResultsPanel::showStopCard(bool stopped) {
  auto* card = static_cast<ProjectionStoppedCard*>(slotContent(stopSlot_));
  // A card already shown is used again, and handing it back to the slot below has no effect.
  if (stopped && !card) card = new ProjectionStoppedCard;
  setSlotContent(stopSlot_, stopped ? card : nullptr);
  // Set on each render, since a new run may have stopped for another reason or at another time.
  if (stopped) card->setMessage(app::projectionStoppedMessage(*inputs_.run));
}

// Loading and failed exclude each other, and both require calculation changes with the comparison
// switched on. Parts that no longer apply go first; without changes the chip goes as well and
// nothing is added.
void ResultsPanel::showCompareChip() {
  const bool loading = inputs_.hasCalculationChanges && inputs_.compareBaseline && inputs_.baselineLoading;
  const bool failed = inputs_.hasCalculationChanges && inputs_.compareBaseline && !loading && inputs_.baselineFailed;
  if (!loading) drop(baselineLoading_);
  if (!failed) drop(baselineUnavailable_);
  if (!inputs_.hasCalculationChanges) {
    drop(compareChip_);
    return;
  }
  QWidget* row = chartHeading_->parentWidget();
  // Each after the heading and its stretch, before the column choice.
  const auto place = [&](QWidget* part) { headingRow_->insertWidget(headingRow_->indexOf(chartColumnChooser_), part); };
  // Each part goes in just before the column choice. With the heading at 0, the stretch at 1 and
  // the choice at 2, the chip takes 2 and a busy bar added after it takes 3, so the chip stays on
  // the left.
  if (!compareChip_) {
    compareChip_ = new QPushButton(QStringLiteral("Compare with saved plan"), row);
    compareChip_->setObjectName(QStringLiteral("projection-compare-baseline-toggle"));
    compareChip_->setIcon(icon(IconName::compare, QPalette::Highlight, 18));
    compareChip_->setCheckable(true);
    compareChip_->setChecked(inputs_.compareBaseline);
    // Connected after the first setChecked, so that the starting state is not sent out as a choice
    // by the user.
    connect(compareChip_, &QPushButton::toggled, this, &ResultsPanel::compareToggled);
    place(compareChip_);
  } else if (compareChip_->isChecked() != inputs_.compareBaseline) {
    // setChecked would emit toggled, and the panel would report a change that came from its own
    // inputs.
    const QSignalBlocker quiet(compareChip_);
    compareChip_->setChecked(inputs_.compareBaseline);
  }
  if (loading && !baselineLoading_) {
    baselineLoading_ = busyBar(row);
    baselineLoading_->setFixedWidth(48);
    place(baselineLoading_);
  }
  if (failed && !baselineUnavailable_) {
    baselineUnavailable_ = label(QStringLiteral("Baseline unavailable"), "error", row);
    place(baselineUnavailable_);
  }
}

void ResultsPanel::showTable() {
  if (!inputs_.tableExpanded) {
    removeTable();
    return;
  }
  // A table already built is kept and receives its new columns through the model.
  if (body_) return;
  const ProjectionTableColors colors = ProjectionTableColors::of(theme_);
  // The header and the sideways scroll bar live on the page's viewport so that they can stay
  // at its top and bottom edges while the rows scroll under them; their slots in the page keep
  // their places.
  header_ = new ProjectionTableHeader(&model_, fonts_, theme_.fontScale, page_->viewport());
  tableScrollBar_ = new QScrollBar(Qt::Horizontal, page_->viewport());
  tableScrollBar_->setObjectName(QStringLiteral("projection-table-scroll-bar"));
  // Has no parent until setSlotContent adds it to the slot's layout.
  auto* table = new QWidget;
  auto* tableLayout = new QVBoxLayout(table);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(0);
  auto* headerSlot = new QWidget(table);
  // Holds a gap as high as the header, so the first row starts below it; the slot at the foot does
  // the same for the scroll bar.
  headerSlot->setFixedHeight(header_->height());
  tableLayout->addWidget(headerSlot);
  body_ = new ProjectionTableBody(&model_, fonts_, colors, theme_.fontScale, table);
  body_->setAccessibleTitle(QStringLiteral("Year-by-Year Projection"));
  tableLayout->addWidget(body_);
  auto* barSlot = new QWidget(table);
  barSlot->setFixedHeight(tableScrollBar_->sizeHint().height());
  tableLayout->addWidget(barSlot);
  setSlotContent(tableSlot_, table);
  // No pointer is kept. The last argument is the parent, so the syncer goes when the body goes.
  new ProjectionTableScrollSyncer(header_, body_, tableScrollBar_, body_);
  edges_ = new PinnedTableEdges(page_, header_, tableScrollBar_, headerSlot, barSlot, body_->scrollingPart(), table);
  // A widget added to a parent already on the screen stays hidden until it is shown, and no layout
  // does that for these two.
  setPinnedVisible(true);
  // Gives them their places at once, without waiting for a scroll or a resize.
  edges_->pin();
}

// The header and the scroll bar live on the viewport, so they are dropped on their own; the rest
// goes with the table in the slot. It also runs on each render of a folded table, when there is
// nothing left to remove.
void ResultsPanel::removeTable() {
  drop(header_);
  drop(tableScrollBar_);
  setSlotContent(tableSlot_, nullptr);
  // Forgotten here so that showTable builds a new table on the next unfolding.
  body_ = nullptr;
  edges_ = nullptr;
}

void ResultsPanel::setPinnedVisible(bool visible) {
  for (QWidget* pinned : std::initializer_list<QWidget*>{header_, tableScrollBar_}) {
    // Null while the table is folded, and before it was first built.
    if (pinned) pinned->setVisible(visible);
  }
}

// Under the unfolded table only.
void ResultsPanel::showLegacyCallout(double lastIndex, const engine::PlanProjectionRun* baseline,
                                     bool baselineHasYears) {
  if (!inputs_.tableExpanded || !inputs_.legacy) {
    setSlotContent(legacySlot_, nullptr);
    return;
  }
  LegacyValueCalloutInput callout{
      .estimate = *inputs_.legacy, .relativeInflationIndex = lastIndex, .mode = inputs_.mode};
  // Needs a loaded baseline, with or without years, while the index below needs its last year.
  if (baseline) callout.baselineEstimate = inputs_.baselineLegacy;
  if (baselineHasYears) callout.baselineRelativeInflationIndex = baseline->summaries.back().relativeInflationIndex;
  // Updates the callout in place when there is one. The cast holds because this slot is given
  // nothing but legacy callouts.
  if (auto* shown = static_cast<LegacyValueCallout*>(slotContent(legacySlot_))) {
    shown->setInput(callout);
  } else {
    setSlotContent(legacySlot_, new LegacyValueCallout(callout));
  }
}

}  // namespace kestrova::ui
