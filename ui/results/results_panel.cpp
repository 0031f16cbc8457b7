#include "ui/results/results_panel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>

#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "app/shaping/projection_messages.h"
#include "app/shaping/simulation_notes.h"
#include "app/workers/error_message.h"
#include "engine/base/errors.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/snack_bar.h"
#include "ui/results/legacy_value_callout.h"
#include "ui/results/projection_column_catalogue.h"
#include "ui/results/projection_insights.h"
#include "ui/results/projection_table_scrolling.h"
#include "ui/results/projection_table_toolbar.h"
#include "ui/results/solver_prompt.h"
#include "ui/results/verdict_block.h"
#include "ui/text/plain_label.h"
#include "ui/text/projection_verdict.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int verdictMaxWidth = 900;
const QString tableSection = QStringLiteral("projection-table");

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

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

QWidget* stopCard(const std::string& message, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("projection-stopped-card"));
  card->setProperty("surface", "errorContainer");
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  row->setSpacing(Spacing::md);
  row->addWidget(new IconGlyph(IconName::error, 24, card), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  texts->addWidget(label(QStringLiteral("Projection stopped"), "title", card));
  texts->addWidget(label(qs(message), nullptr, card));
  row->addLayout(texts, 1);
  return card;
}

SolverPrompt* spendingPrompt(QWidget* parent) {
  return new SolverPrompt(app::SolverQuestion::spending, QStringLiteral("Get the number that makes it last:"),
                          QStringLiteral("How much can I spend?"), parent);
}

// None under a neutral verdict.
SolverPrompt* promptFor(app::VerdictTone tone, QWidget* parent) {
  switch (tone) {
    case app::VerdictTone::negative: return spendingPrompt(parent);
    case app::VerdictTone::positive:
    case app::VerdictTone::caution:
      return new SolverPrompt(app::SolverQuestion::retirement, QStringLiteral("There may be room to move:"),
                              QStringLiteral("When could I retire?"), parent);
    case app::VerdictTone::neutral: break;
  }
  return nullptr;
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
  page_->setWidgetResizable(true);
  page_->setFrameShape(QFrame::NoFrame);
  page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(page_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ResultsPanel::pinTable);
  page_->viewport()->installEventFilter(this);
  rebuild();
}

void ResultsPanel::setInputs(ResultsPanelInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
  if (picker_) picker_->setState(pickerState());
}

ProjectionColumnPickerState ResultsPanel::pickerState() const {
  return {inputs_.visibleColumns, inputs_.visibleUserIds, app::orderedProjectionUsers(inputs_.household.get())};
}

void ResultsPanel::openColumnPicker() {
  if (picker_) return;
  const QScreen* shown = screen();
  const QSize screenSize = shown ? shown->availableGeometry().size() : QSize(800, 600);
  picker_ = new ProjectionColumnPicker(model_.columns().emptyColumns, screenSize, this);
  picker_->setAttribute(Qt::WA_DeleteOnClose);
  picker_->setState(pickerState());
  connect(picker_, &ProjectionColumnPicker::presetChosen, this, &ResultsPanel::columnPresetChosen);
  connect(picker_, &ProjectionColumnPicker::columnToggled, this, &ResultsPanel::columnToggled);
  connect(picker_, &ProjectionColumnPicker::userToggled, this, &ResultsPanel::ageColumnToggled);
  connect(picker_, &ProjectionColumnPicker::showAllRequested, this, &ResultsPanel::allColumnsRequested);
  picker_->open();
}

void ResultsPanel::reportUnexpected(const std::string& action, const std::exception_ptr& error) {
  if (reportError_) reportError_(action, error);
  showSnackBar(this, QStringLiteral("Unable to %1. Please try again.").arg(qs(action)));
}

void ResultsPanel::reportOnce(const std::exception_ptr& error) {
  std::string key = app::errorMessage(error, "unknown error");
  if (key == lastReported_) return;
  lastReported_ = std::move(key);
  if (reportError_) reportError_("Run projection", error);
}

void ResultsPanel::rebuild() {
  const int scroll = page_->verticalScrollBar()->value();
  auto* content = new QWidget;
  content->setProperty("page", true);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(24, 16, 24, 24);
  layout->setSpacing(16);
  header_ = nullptr;
  body_ = nullptr;
  headerSlot_ = nullptr;
  tableScrollBar_ = nullptr;
  tableScrollBarSlot_ = nullptr;
  ProjectionColumns noColumns;

  switch (inputs_.projection) {
    case ResultsPanelInputs::Projection::loading: {
      model_.setColumns(noColumns);
      auto* busy = new QProgressBar(content);
      busy->setRange(0, 0);
      busy->setMaximumWidth(240);
      layout->addStretch(1);
      layout->addWidget(busy, 0, Qt::AlignHCenter);
      layout->addWidget(label(QStringLiteral("Running projection…"), "muted", content), 0, Qt::AlignHCenter);
      layout->addStretch(1);
      break;
    }
    case ResultsPanelInputs::Projection::failed:
      model_.setColumns(noColumns);
      reportOnce(inputs_.error);
      layout->addWidget(
          stopCard(app::projectionFailureMessage(app::errorMessage(inputs_.error, "unknown error")), content));
      layout->addStretch(1);
      break;
    case ResultsPanelInputs::Projection::done: {
      const auto& run = inputs_.run;
      if (!run || (run->summaries.empty() && run->status != engine::PlanProjectionStatus::outOfFunds)) {
        model_.setColumns(noColumns);
        layout->addStretch(1);
      } else if (run->summaries.empty()) {
        model_.setColumns(noColumns);
        buildStoppedBeforeFirstYear(content);
      } else {
        buildResults(content);
      }
      break;
    }
  }
  page_->setWidget(content);
  page_->verticalScrollBar()->setValue(scroll);
  pinTable();
}

QWidget* ResultsPanel::buildStoppedBeforeFirstYear(QWidget* content) {
  auto* layout = static_cast<QVBoxLayout*>(content->layout());
  const auto& run = *inputs_.run;
  layout->addWidget(divider(content));
  auto* verdict = new VerdictBlock(content);
  verdict->setObjectName(QStringLiteral("projection-verdict"));
  verdict->setVerdict(projectionVerdictFor(std::nullopt, run), app::simulationCrossReference(inputs_.simulation.get()),
                      verdictMaxWidth);
  layout->addWidget(verdict);
  auto* prompt = spendingPrompt(content);
  connect(prompt, &SolverPrompt::pressed, this, &ResultsPanel::solverPromptPressed);
  layout->addWidget(prompt);
  layout->addWidget(stopCard(app::projectionStoppedMessage(run), content));
  auto* heading = label(QStringLiteral("Net Worth"), "title", content);
  heading->setObjectName(QStringLiteral("projection-chart-heading"));
  layout->addWidget(heading);
  const auto users = app::orderedProjectionUsers(inputs_.household.get());
  const std::optional<int64_t> stopYear = run.stoppedAt ? std::optional(run.stoppedAt->year()) : std::nullopt;
  auto* chart = new ProjectionFieldChart(theme_, content);
  const std::vector<engine::ProjectionPeriodSummary> none;
  chart->setInput({.current = {.summaries = &none, .run = &run, .startingNetWorth = inputs_.startingNetWorth},
                   .mode = inputs_.mode,
                   .column = app::ProjectionColumn::netWorth,
                   .member = users.empty() ? std::nullopt : std::optional(users.front()),
                   .lastYear = stopYear,
                   .markers = app::planEventMarkers(stopYear.value_or(run.endDate.year()), inputs_.milestones,
                                                    run.startDate.year(), inputs_.benefits, users, stopYear)});
  layout->addWidget(chart);
  auto* noRows =
      label(QStringLiteral("Projection stopped before completing its first year; no annual rows are available."),
            "muted", content);
  noRows->setObjectName(QStringLiteral("projection-no-annual-rows"));
  layout->addWidget(noRows);
  layout->addStretch(1);
  return content;
}

QWidget* ResultsPanel::buildResults(QWidget* content) {
  auto* layout = static_cast<QVBoxLayout*>(content->layout());
  const auto& run = *inputs_.run;
  const bool stopped = run.status == engine::PlanProjectionStatus::outOfFunds;
  const bool comparing = inputs_.hasCalculationChanges && inputs_.compareBaseline;
  const engine::PlanProjectionRun* baseline = comparing && inputs_.baseline ? inputs_.baseline.get() : nullptr;
  const bool baselineHasYears = baseline != nullptr && !baseline->summaries.empty();
  const auto totals = app::accountTotalsByYearFromSnapshots(run.snapshots);
  const auto baselineTotals =
      baseline ? app::accountTotalsByYearFromSnapshots(baseline->snapshots) : app::AccountTotalsByYear{};
  const auto users = app::orderedProjectionUsers(inputs_.household.get());

  ProjectionBaseline tableBaseline;
  if (baselineHasYears) tableBaseline = {baseline->summaries, baselineTotals};
  model_.setColumns(buildProjectionColumns(totals, inputs_.mode, !inputs_.showEmptyColumns, inputs_.milestones,
                                           run.summaries, projectionTableText(fonts_), users, inputs_.visibleColumns,
                                           inputs_.visibleUserIds, tableBaseline));

  const auto& last = run.summaries.back();
  const double ending = app::projectSummaryMoneyValue(inputs_.mode, last, last.totalNetworth());
  const app::Verdict verdict = projectionVerdictFor(ending, run);

  layout->addWidget(divider(content));
  auto* verdictBlock = new VerdictBlock(content);
  verdictBlock->setObjectName(QStringLiteral("projection-verdict"));
  verdictBlock->setVerdict(verdict, app::simulationCrossReference(inputs_.simulation.get()), verdictMaxWidth);
  layout->addWidget(verdictBlock);

  if (auto* prompt = promptFor(verdict.tone, content)) {
    connect(prompt, &SolverPrompt::pressed, this, &ResultsPanel::solverPromptPressed);
    layout->addWidget(prompt);
  }
  if (stopped) layout->addWidget(stopCard(app::projectionStoppedMessage(run), content));

  // Insight chips.
  const double lastIndex = last.relativeInflationIndex;
  ProjectionInsightSide draftSide{
      run.summaries, stopped, run.stoppedAt,
      inputs_.legacy ? std::optional(legacyDisplayValue(inputs_.mode, inputs_.legacy->netOfTaxLegacyValue, lastIndex))
                     : std::nullopt};
  std::optional<ProjectionInsightSide> savedSide;
  if (baselineHasYears) {
    const double savedIndex = baseline->summaries.back().relativeInflationIndex;
    savedSide = ProjectionInsightSide{
        baseline->summaries, baseline->status == engine::PlanProjectionStatus::outOfFunds, baseline->stoppedAt,
        inputs_.baselineLegacy
            ? std::optional(legacyDisplayValue(inputs_.mode, inputs_.baselineLegacy->netOfTaxLegacyValue, savedIndex))
            : std::nullopt};
  }
  layout->addWidget(label(QStringLiteral("Projection insights"), "title", content));
  auto* chipsRow = new QWidget(content);
  chipsRow->setObjectName(QStringLiteral("projection-insight-strip"));
  auto* chips = new FlowLayout(Spacing::sm, Spacing::sm, chipsRow);
  chips->setContentsMargins(0, 0, 0, 0);
  for (const auto& chip : projectionInsightChips(draftSide, savedSide, inputs_.mode)) {
    auto* box = new QFrame(chipsRow);
    box->setProperty("card", true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    column->addWidget(label(qs(chip.label), "small", box));
    column->addWidget(label(qs(chip.value), "label", box));
    if (chip.change) {
      auto* change = label(qs(*chip.change), nullptr, box);
      change->setProperty("tone", chip.change->starts_with('-') ? "negative" : "positive");
      change->setProperty("weight", "bold");
      column->addWidget(change);
    } else if (chip.note) {
      column->addWidget(label(qs(*chip.note), "small", box));
    }
    chips->addWidget(box);
  }
  layout->addWidget(chipsRow);

  // Chart heading, compare chip and column choice.
  auto* headingRow = new QWidget(content);
  auto* heading = new QHBoxLayout(headingRow);
  heading->setContentsMargins(0, 0, 0, 0);
  auto* title = label(qs(std::string(projectionColumnLabel(inputs_.chartColumn))), "title", headingRow);
  title->setObjectName(QStringLiteral("projection-chart-heading"));
  heading->addWidget(title);
  heading->addStretch(1);
  if (inputs_.hasCalculationChanges) {
    auto* chip = new QPushButton(QStringLiteral("Compare with saved plan"), headingRow);
    chip->setObjectName(QStringLiteral("projection-compare-baseline-toggle"));
    chip->setIcon(icon(IconName::compare, QPalette::Highlight, 18));
    chip->setCheckable(true);
    chip->setChecked(inputs_.compareBaseline);
    connect(chip, &QPushButton::toggled, this, &ResultsPanel::compareToggled);
    heading->addWidget(chip);
    if (inputs_.compareBaseline && inputs_.baselineLoading) {
      auto* busy = new QProgressBar(headingRow);
      busy->setRange(0, 0);
      busy->setFixedWidth(48);
      heading->addWidget(busy);
    } else if (inputs_.compareBaseline && inputs_.baselineFailed) {
      heading->addWidget(label(QStringLiteral("Baseline unavailable"), "error", headingRow));
    }
  }
  std::vector<DropdownEntry<app::ProjectionColumn>> chartable;
  for (app::ProjectionColumn column : app::chartableProjectionColumns()) {
    chartable.push_back({column, qs(std::string(projectionColumnLabel(column)))});
  }
  auto* chooser = new LabeledDropdown<app::ProjectionColumn>(
      QStringLiteral("Chart value"), std::move(chartable), inputs_.chartColumn,
      [this](const app::ProjectionColumn& column) { emit chartColumnChosen(column); }, 200, 400, headingRow);
  chooser->setObjectName(QStringLiteral("projection-chart-field"));
  heading->addWidget(chooser);
  layout->addWidget(headingRow);

  const std::optional<int64_t> stopYear =
      stopped && run.stoppedAt ? std::optional(run.stoppedAt->year()) : std::nullopt;
  auto* chart = new ProjectionFieldChart(theme_, content);
  ProjectionFieldChartInput chartInput{
      .current = {.summaries = &run.summaries,
                  .accountTotals = &totals,
                  .run = &run,
                  .startingNetWorth = inputs_.startingNetWorth},
      .mode = inputs_.mode,
      .column = inputs_.chartColumn,
      .member = users.empty() ? std::nullopt : std::optional(users.front()),
      .lastYear = stopYear,
      .markers = app::planEventMarkers(stopYear.value_or(run.endDate.year()), inputs_.milestones, run.startDate.year(),
                                       inputs_.benefits, users, stopYear)};
  if (baselineHasYears) {
    chartInput.baseline =
        ProjectionChartRun{.summaries = &baseline->summaries, .accountTotals = &baselineTotals, .run = baseline};
  }
  chart->setInput(chartInput);
  layout->addWidget(chart);

  const auto& rendered = model_.columns();
  auto* toolbar = new ProjectionTableToolbar(
      {.title = QStringLiteral("Year-by-Year Projection"),
       .emptyColumnCount = static_cast<int64_t>(rendered.emptyColumns.size()),
       .sectionKey = tableSection,
       .summaryLine = qs(app::projectionTableSummaryLine(static_cast<int64_t>(rendered.columns.size()),
                                                         static_cast<int64_t>(run.summaries.size()))),
       .expanded = inputs_.tableExpanded,
       .showEmptyColumns = inputs_.showEmptyColumns},
      content);
  connect(toolbar, &ProjectionTableToolbar::sectionToggled, this, &ResultsPanel::tableToggled);
  connect(toolbar, &ProjectionTableToolbar::showEmptyColumnsToggled, this, &ResultsPanel::showEmptyColumnsToggled);
  connect(toolbar, &ProjectionTableToolbar::columnsRequested, this, &ResultsPanel::openColumnPicker);
  layout->addWidget(toolbar);

  if (inputs_.tableExpanded) {
    const ProjectionTableColors colors = ProjectionTableColors::of(theme_);
    // The header and the sideways scroll bar live on the page's viewport so that they can stay
    // at its top and bottom edges while the rows scroll under them; their slots in the page keep
    // their places.
    header_ = new ProjectionTableHeader(&model_, fonts_, theme_.fontScale, page_->viewport());
    tableScrollBar_ = new QScrollBar(Qt::Horizontal, page_->viewport());
    tableScrollBar_->setObjectName(QStringLiteral("projection-table-scroll-bar"));
    auto* table = new QWidget(content);
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    headerSlot_ = new QWidget(table);
    headerSlot_->setFixedHeight(header_->height());
    tableLayout->addWidget(headerSlot_);
    body_ = new ProjectionTableBody(&model_, fonts_, colors, theme_.fontScale, table);
    tableLayout->addWidget(body_);
    tableScrollBarSlot_ = new QWidget(table);
    tableScrollBarSlot_->setFixedHeight(tableScrollBar_->sizeHint().height());
    tableLayout->addWidget(tableScrollBarSlot_);
    for (QWidget* slot : std::initializer_list<QWidget*>{headerSlot_, tableScrollBarSlot_}) {
      slot->installEventFilter(this);
    }
    layout->addWidget(table);
    new ProjectionTableScrollSyncer(header_, body_, tableScrollBar_, body_);
    connect(tableScrollBar_, &QScrollBar::rangeChanged, this, &ResultsPanel::pinTable);
    for (QWidget* pinned : std::initializer_list<QWidget*>{header_, tableScrollBar_}) {
      connect(body_, &QObject::destroyed, pinned, &QObject::deleteLater);
      pinned->show();
    }
    if (inputs_.legacy) {
      LegacyValueCalloutInput callout{
          .estimate = *inputs_.legacy, .relativeInflationIndex = lastIndex, .mode = inputs_.mode};
      if (baseline) callout.baselineEstimate = inputs_.baselineLegacy;
      if (baselineHasYears) callout.baselineRelativeInflationIndex = baseline->summaries.back().relativeInflationIndex;
      layout->addWidget(new LegacyValueCallout(callout, content));
    }
  }
  layout->addStretch(1);
  return content;
}

void ResultsPanel::pinTable() {
  QWidget* viewport = page_->viewport();
  if (!header_ || !body_ || !tableScrollBar_ || !headerSlot_ || !tableScrollBarSlot_) return;
  // While the page swaps in new content, that content is not inside the viewport yet.
  if (!viewport->isAncestorOf(headerSlot_)) return;
  const QPoint headerSlot = headerSlot_->mapTo(viewport, QPoint(0, 0));
  const QPoint barSlot = tableScrollBarSlot_->mapTo(viewport, QPoint(0, 0));
  const int headerHeight = headerSlot_->height();
  header_->setGeometry(headerSlot.x(), pinnedTableHeaderTop(headerSlot.y(), headerHeight, barSlot.y()),
                       headerSlot_->width(), headerHeight);
  header_->raise();
  const QTableView* rows = body_->scrollingPart();
  const QPoint rowsAt = rows->mapTo(viewport, QPoint(0, 0));
  const int barHeight = tableScrollBarSlot_->height();
  tableScrollBar_->setGeometry(rowsAt.x(),
                               pinnedTableScrollBarTop(rowsAt.y(), barSlot.y(), barHeight, viewport->height()),
                               rows->width(), barHeight);
  tableScrollBar_->setVisible(tableScrollBar_->maximum() > tableScrollBar_->minimum());
  tableScrollBar_->raise();
}

bool ResultsPanel::eventFilter(QObject* watched, QEvent* event) {
  const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  if (moved && (watched == page_->viewport() || watched == headerSlot_ || watched == tableScrollBarSlot_)) {
    pinTable();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrova::ui
