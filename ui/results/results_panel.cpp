#include "ui/results/results_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "app/shaping/projection_messages.h"
#include "app/shaping/simulation_notes.h"
#include "engine/base/errors.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/results/projection_column_catalogue.h"
#include "ui/results/projection_insights.h"
#include "ui/results/verdict_block.h"
#include "ui/text/projection_verdict.h"

namespace kestrova::ui {
namespace {

constexpr int verdictMaxWidth = 900;
const QString tableSection = QStringLiteral("projection-table");

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

QLabel* label(const QString& text, const char* role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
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

std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// In today's money divided by the index unless it is 0.
double displayLegacy(app::MoneyDisplayMode mode, double value, double index) {
  return mode == app::MoneyDisplayMode::todayMoney && index != 0 ? value / index : value;
}

QWidget* stopCard(const std::string& message, const AppTheme& theme, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("projection-stopped-card"));
  card->setStyleSheet(
      QStringLiteral("QFrame#projection-stopped-card { background: %1; border-radius: 12px; }"
                     "QLabel { color: %2; }")
          .arg(QColor(theme.scheme.errorContainer).name(), QColor(theme.scheme.onErrorContainer).name()));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 12, 16, 12);
  auto* title = label(QStringLiteral("⚠ Projection stopped"), "title", card);
  layout->addWidget(title);
  layout->addWidget(label(qs(message), nullptr, card));
  return card;
}

struct PromptText {
  app::SolverQuestion question;
  const char* lead;
  const char* button;
};

std::optional<PromptText> promptFor(app::VerdictTone tone) {
  switch (tone) {
    case app::VerdictTone::negative:
      return PromptText{app::SolverQuestion::spending, "Get the number that makes it last:", "How much can I spend?"};
    case app::VerdictTone::positive:
    case app::VerdictTone::caution:
      return PromptText{app::SolverQuestion::retirement, "There may be room to move:", "When could I retire?"};
    case app::VerdictTone::neutral: break;
  }
  return std::nullopt;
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
  page_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(page_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ResultsPanel::pinHeader);
  page_->viewport()->installEventFilter(this);
  rebuild();
}

void ResultsPanel::setInputs(ResultsPanelInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

void ResultsPanel::reportOnce(const std::exception_ptr& error) {
  std::string key = errorText(error);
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
      layout->addWidget(stopCard(app::projectionFailureMessage(errorText(inputs_.error)), theme_, content));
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
  pinHeader();
}

QWidget* ResultsPanel::buildStoppedBeforeFirstYear(QWidget* content) {
  auto* layout = static_cast<QVBoxLayout*>(content->layout());
  const auto& run = *inputs_.run;
  layout->addWidget(divider(content));
  auto* verdict = new VerdictBlock(theme_, content);
  verdict->setObjectName(QStringLiteral("projection-verdict"));
  verdict->setVerdict(projectionVerdictFor(std::nullopt, run), app::simulationCrossReference(inputs_.simulation.get()),
                      verdictMaxWidth);
  layout->addWidget(verdict);
  auto* prompt = new QWidget(content);
  auto* promptRow = new QHBoxLayout(prompt);
  promptRow->setContentsMargins(0, 0, 0, 0);
  auto* lead = label(QStringLiteral("Get the number that makes it last:"), nullptr, prompt);
  lead->setWordWrap(false);
  promptRow->addWidget(lead);
  auto* button = new QPushButton(QStringLiteral("How much can I spend?"), prompt);
  button->setObjectName(QStringLiteral("solver-prompt-spending"));
  connect(button, &QPushButton::clicked, this, [this] { emit solverPromptPressed(app::SolverQuestion::spending); });
  promptRow->addWidget(button);
  promptRow->addStretch(1);
  layout->addWidget(prompt);
  layout->addWidget(stopCard(app::projectionStoppedMessage(run), theme_, content));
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
  auto* verdictBlock = new VerdictBlock(theme_, content);
  verdictBlock->setObjectName(QStringLiteral("projection-verdict"));
  verdictBlock->setVerdict(verdict, app::simulationCrossReference(inputs_.simulation.get()), verdictMaxWidth);
  layout->addWidget(verdictBlock);

  if (const auto prompt = promptFor(verdict.tone)) {
    auto* row = new QWidget(content);
    auto* promptRow = new QHBoxLayout(row);
    promptRow->setContentsMargins(0, 0, 0, 0);
    auto* lead = label(QString::fromUtf8(prompt->lead), nullptr, row);
    lead->setWordWrap(false);
    promptRow->addWidget(lead);
    auto* button = new QPushButton(QString::fromUtf8(prompt->button), row);
    button->setObjectName(QStringLiteral("solver-prompt-") + qs(std::string(app::jsonName(prompt->question))));
    connect(button, &QPushButton::clicked, this, [this, q = prompt->question] { emit solverPromptPressed(q); });
    promptRow->addWidget(button);
    promptRow->addStretch(1);
    layout->addWidget(row);
  }
  if (stopped) layout->addWidget(stopCard(app::projectionStoppedMessage(run), theme_, content));

  // Insight chips.
  const double lastIndex = last.relativeInflationIndex;
  ProjectionInsightSide draftSide{
      run.summaries, stopped, run.stoppedAt,
      inputs_.legacy ? std::optional(displayLegacy(inputs_.mode, inputs_.legacy->netOfTaxLegacyValue, lastIndex))
                     : std::nullopt};
  std::optional<ProjectionInsightSide> savedSide;
  if (baselineHasYears) {
    const double savedIndex = baseline->summaries.back().relativeInflationIndex;
    savedSide = ProjectionInsightSide{
        baseline->summaries, baseline->status == engine::PlanProjectionStatus::outOfFunds, baseline->stoppedAt,
        inputs_.baselineLegacy
            ? std::optional(displayLegacy(inputs_.mode, inputs_.baselineLegacy->netOfTaxLegacyValue, savedIndex))
            : std::nullopt};
  }
  layout->addWidget(label(QStringLiteral("Projection insights"), "title", content));
  auto* chipsRow = new QWidget(content);
  chipsRow->setObjectName(QStringLiteral("projection-insight-strip"));
  auto* chips = new QHBoxLayout(chipsRow);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  for (const auto& chip : projectionInsightChips(draftSide, savedSide, inputs_.mode)) {
    auto* box = new QFrame(chipsRow);
    box->setProperty("card", true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    column->addWidget(label(qs(chip.label), "small", box));
    column->addWidget(label(qs(chip.value), "label", box));
    if (chip.change) {
      auto* change = label(qs(*chip.change), nullptr, box);
      const QColor colour = chip.change->starts_with('-') ? theme_.negativeValue() : theme_.positiveValue();
      change->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour.name()));
      column->addWidget(change);
    } else if (chip.note) {
      column->addWidget(label(qs(*chip.note), "small", box));
    }
    chips->addWidget(box);
  }
  chips->addStretch(1);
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
  auto* chooser = new QComboBox(headingRow);
  chooser->setObjectName(QStringLiteral("projection-chart-field"));
  chooser->setToolTip(QStringLiteral("Chart value"));
  chooser->setFixedWidth(200);
  chooser->setMaxVisibleItems(12);
  for (app::ProjectionColumn column : app::chartableProjectionColumns()) {
    chooser->addItem(qs(std::string(projectionColumnLabel(column))), static_cast<int>(column));
  }
  chooser->setCurrentIndex(chooser->findData(static_cast<int>(inputs_.chartColumn)));
  connect(chooser, &QComboBox::activated, this, [this, chooser](int index) {
    emit chartColumnChosen(static_cast<app::ProjectionColumn>(chooser->itemData(index).toInt()));
  });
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

  // Table toolbar.
  auto* toolbar = new QWidget(content);
  auto* bar = new QHBoxLayout(toolbar);
  bar->setContentsMargins(0, 0, 0, 0);
  auto* titleButton = new QPushButton(QStringLiteral("Year-by-Year Projection"), toolbar);
  titleButton->setObjectName(QStringLiteral("projection-table-header-") + tableSection);
  titleButton->setProperty("variant", "text");
  connect(titleButton, &QPushButton::clicked, this, &ResultsPanel::tableToggled);
  bar->addWidget(titleButton);
  const auto& rendered = model_.columns();
  if (!inputs_.tableExpanded) {
    auto* summary = label(qs(app::projectionTableSummaryLine(static_cast<int64_t>(rendered.columns.size()),
                                                             static_cast<int64_t>(run.summaries.size()))),
                          "small", toolbar);
    summary->setObjectName(QStringLiteral("projection-table-summary-") + tableSection);
    bar->addWidget(summary);
  }
  bar->addStretch(1);
  if (inputs_.tableExpanded) {
    if (const auto notice =
            app::emptyColumnsNotice(static_cast<int64_t>(rendered.emptyColumns.size()), inputs_.showEmptyColumns)) {
      auto* noticeLabel = label(qs(*notice), "small", toolbar);
      noticeLabel->setWordWrap(false);
      bar->addWidget(noticeLabel);
      auto* toggle =
          new QPushButton(inputs_.showEmptyColumns ? QStringLiteral("Hide") : QStringLiteral("Show"), toolbar);
      toggle->setProperty("variant", "text");
      connect(toggle, &QPushButton::clicked, this, &ResultsPanel::showEmptyColumnsToggled);
      bar->addWidget(toggle);
    }
    auto* picker = new QPushButton(QStringLiteral("Columns"), toolbar);
    picker->setObjectName(QStringLiteral("projection-columns-button"));
    picker->setProperty("variant", "text");
    connect(picker, &QPushButton::clicked, this, &ResultsPanel::columnsRequested);
    bar->addWidget(picker);
  }
  auto* expand = new QPushButton(inputs_.tableExpanded ? QStringLiteral("▴") : QStringLiteral("▾"), toolbar);
  expand->setObjectName(QStringLiteral("projection-table-toggle-") + tableSection);
  expand->setToolTip(inputs_.tableExpanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  expand->setProperty("variant", "icon");
  connect(expand, &QPushButton::clicked, this, &ResultsPanel::tableToggled);
  bar->addWidget(expand);
  layout->addWidget(toolbar);

  if (inputs_.tableExpanded) {
    const ProjectionTableColors colors = ProjectionTableColors::of(theme_);
    // The header lives on the page's viewport so that it can stay at the top while the body
    // scrolls away under it; its slot in the page keeps its place.
    header_ = new ProjectionTableHeader(&model_, fonts_, colors, theme_.fontScale, page_->viewport());
    auto* table = new QWidget(content);
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    headerSlot_ = new QWidget(table);
    headerSlot_->setFixedHeight(header_->height());
    headerSlot_->installEventFilter(this);
    tableLayout->addWidget(headerSlot_);
    body_ = new ProjectionTableBody(&model_, fonts_, colors, theme_.fontScale, table);
    tableLayout->addWidget(body_);
    layout->addWidget(table);
    new ProjectionTableScrollSyncer(header_, body_, body_);
    connect(body_, &QObject::destroyed, header_.data(), &QObject::deleteLater);
    header_->show();
    if (inputs_.legacy) {
      const auto& estimate = *inputs_.legacy;
      const double shown = displayLegacy(inputs_.mode, estimate.netOfTaxLegacyValue, lastIndex);
      std::string text = "Legacy value (net of tax): " + app::formatCurrencyCompact(shown);
      if (baselineHasYears && inputs_.baselineLegacy) {
        const double savedIndex = baseline->summaries.back().relativeInflationIndex;
        const double saved = displayLegacy(inputs_.mode, inputs_.baselineLegacy->netOfTaxLegacyValue, savedIndex);
        if (const auto change = app::formatSignedDelta(app::formatCurrencyCompact, shown - saved)) {
          text += "  " + *change + " vs saved plan";
        }
      }
      auto* callout = new QFrame(content);
      callout->setObjectName(QStringLiteral("legacy-value-callout"));
      callout->setProperty("card", true);
      auto* calloutRow = new QHBoxLayout(callout);
      calloutRow->addWidget(label(qs(text), "label", callout), 1);
      auto* note = label(qs("Estimate: traditional (tax-deferred) balance of " +
                            app::formatCurrencyCompact(estimate.taxDeferredBalance) + " drawn down over " +
                            std::to_string(estimate.distributionYears) + " years, taxed at " +
                            std::to_string(estimate.taxYear) + " federal rates only (no state or estate tax)."),
                         "small", callout);
      note->setFixedWidth(240);
      calloutRow->addWidget(note);
      layout->addWidget(callout);
    }
  }
  layout->addStretch(1);
  return content;
}

void ResultsPanel::pinHeader() {
  if (!header_ || !headerSlot_) return;
  const QPoint slot = headerSlot_->mapTo(page_->viewport(), QPoint(0, 0));
  header_->setGeometry(slot.x(), std::max(0, slot.y()), headerSlot_->width(), headerSlot_->height());
  header_->raise();
}

bool ResultsPanel::eventFilter(QObject* watched, QEvent* event) {
  const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  if (moved && (watched == page_->viewport() || watched == headerSlot_)) {
    pinHeader();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrova::ui
