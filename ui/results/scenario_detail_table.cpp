/*
 * Shows a plan's year-by-year projection table under a toolbar, with a callout for the legacy
 * value below it. User actions change the providers keyed by the plan's id and not the widgets;
 * the view changes when setInput brings the resulting state. From that input the column model is
 * built first, and the toolbar, the table and an open column picker then read from it. The table
 * exists only while unfolded, and is built in one of two forms: laid out in full, or with its
 * header and scroll bar pinned to the edges of the page given to pinTo. Going from one form to the
 * other means discarding the table and building it anew.
 */
#include "ui/results/scenario_detail_table.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/shaping/plan_metrics.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/projection/projection_view_state.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/controls/widget_discard.h"
#include "ui/results/legacy_value_callout.h"
#include "ui/results/pinned_table_edges.h"
#include "ui/results/projection_column_picker.h"
#include "ui/results/projection_table_metrics.h"
#include "ui/results/projection_table_toolbar.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

// One key serves three uses: this widget's object name, the toolbar's section key and the key
// toggled in the expansion provider.
const QString tableSection = QStringLiteral("scenario-detail-table");
const QString tableTitle = QStringLiteral("Year-by-Year Projection");
constexpr const char* viewAction = "update the projection view";
// The header holds the page's top edge only when the rows would not fit under it with this to spare.
constexpr double pinnedHeaderClearance = 32;

}  // namespace

// Only the toolbar is made here, at layout index 0. The table and the callout wait for the first
// setInput.
ScenarioDetailTable::ScenarioDetailTable(app::reactive::ProviderContainer& container, std::string planId,
                                         const AppTheme& theme, QWidget* parent)
    : QWidget(parent),
      container_(container),
      planId_(std::move(planId)),
      theme_(theme),
      fonts_(projectionTableFonts(font(), theme.fontScale)),
      column_(new QVBoxLayout(this)) {
  setObjectName(tableSection);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Spacing::md);
  toolbar_ = new ProjectionTableToolbar({.title = tableTitle, .sectionKey = tableSection}, this);
  column_->addWidget(toolbar_);
  connect(toolbar_, &ProjectionTableToolbar::sectionToggled, this, [this] {
    // The table is not touched here: it folds or unfolds when an input arrives with the new
    // expanded value.
    act([this] {
      container_.notifier(app::assumptionsExpansionProvider(planId_))->toggle(tableSection.toStdString());
    });
  });
  connect(toolbar_, &ProjectionTableToolbar::showEmptyColumnsToggled, this,
          [this] { act([this] { container_.notifier(app::projectionShowEmptyColumnsProvider(planId_))->toggle(); }); });
  connect(toolbar_, &ProjectionTableToolbar::columnsRequested, this, &ScenarioDetailTable::openColumnPicker);
}

LegacyValueCallout* ScenarioDetailTable::legacyCallout() const {
  return legacy_;
}

// Runs a provider change and reports a failure instead of letting it escape into Qt's signal
// delivery. Only exceptions derived from std::exception are caught.
void ScenarioDetailTable::act(const std::function<void()>& change) {
  try {
    change();
  } catch (const std::exception&) {
    unexpectedFailureReport(this, viewAction)(std::current_exception());
  }
}

// The order matters: the model's columns come first, because the toolbar's counts and the pinning
// decision are both read from them.
void ScenarioDetailTable::setInput(ScenarioDetailTableInput input) {
  input_ = std::move(input);
  const ScenarioDetailTableSource& source = input_.source;
  // Without summaries there is nothing to build from, so whatever is on show stays as it was.
  if (!source.summaries) return;
  // The columns are the costly part: an input that leaves their source as it was keeps them.
  if (built_ != source) {
    built_ = source;
    static const app::AccountTotalsByYear noTotals;
    model_.setColumns(buildProjectionColumns(
        source.totals ? *source.totals : noTotals, source.mode, !source.showEmptyColumns, source.milestones,
        *source.summaries, projectionTableText(fonts_), source.users, source.visibleColumns, source.visibleUserIds));
  }
  const ProjectionColumns& rendered = model_.columns();
  toolbar_->setInput(
      {.title = tableTitle,
       .emptyColumnCount = static_cast<int64_t>(rendered.emptyColumns.size()),
       .sectionKey = tableSection,
       .summaryLine = QString::fromStdString(app::projectionTableSummaryLine(
           static_cast<int64_t>(rendered.columns.size()), static_cast<int64_t>(source.summaries->size()))),
       .expanded = input_.expanded,
       .showEmptyColumns = source.showEmptyColumns});
  // A new row count may move the header into the page's edge or out of it.
  if (table_ && tablePinned_ != pinsHeader()) showTable(false);
  // Does nothing when an unfolded table already stands, so new values reach it through the shared
  // model and not through a rebuild.
  showTable(input_.expanded);
  showLegacy();
  if (picker_) picker_->setState({source.visibleColumns, source.visibleUserIds, source.users});
}

// Brings the table in line with the fold state. An existing table is kept as it is, so a caller
// that needs a rebuild must pass false first and then true.
void ScenarioDetailTable::showTable(bool expanded) {
  if (!expanded) {
    discardWidget(table_);
    table_ = nullptr;
    body_ = nullptr;
    return;
  }
  if (table_) return;
  // Remembers which form was built, so that later inputs and resizes can tell when the answer has
  // changed. A true answer also guarantees that page_ is set for the viewport lookup below.
  tablePinned_ = pinsHeader();
  table_ = new QWidget(this);
  auto* rows = new QVBoxLayout(table_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // Pinned, the header and the scroll bar live on the page's viewport over empty slots of the
  // table, so that they can stay at its edges while the rows scroll under them.
  QWidget* partsParent = tablePinned_ ? page_->viewport() : table_.data();
  auto* header = new ProjectionTableHeader(&model_, fonts_, theme_.fontScale, partsParent);
  header->setObjectName(QStringLiteral("scenario-detail-table-header"));
  body_ = new ProjectionTableBody(&model_, fonts_, ProjectionTableColors::of(theme_), theme_.fontScale, table_);
  body_->setAccessibleTitle(tableTitle);
  auto* bar = new QScrollBar(Qt::Horizontal, partsParent);
  bar->setObjectName(QStringLiteral("scenario-detail-table-scroll-bar"));
  new ProjectionTableScrollSyncer(header, body_, bar, table_);
  // Index 1 keeps the table between the toolbar and a callout that may already be in the layout.
  column_->insertWidget(1, table_);
  if (!tablePinned_) {
    rows->addWidget(header);
    rows->addWidget(body_);
    rows->addWidget(bar);
    // The bar shows only while the columns are wider than the table.
    const auto showBar = [bar] { bar->setVisible(bar->maximum() > bar->minimum()); };
    connect(bar, &QScrollBar::rangeChanged, bar, showBar);
    // The signal only tells of later range changes, so the present range is checked once by hand.
    showBar();
    return;
  }
  auto* headerSlot = new QWidget(table_);
  // The slots reserve the heights of the header and the bar, so the rows sit where they would if
  // both were in the layout.
  headerSlot->setFixedHeight(header->height());
  rows->addWidget(headerSlot);
  rows->addWidget(body_);
  auto* barSlot = new QWidget(table_);
  barSlot->setFixedHeight(bar->sizeHint().height());
  rows->addWidget(barSlot);
  (new PinnedTableEdges(page_, header, bar, headerSlot, barSlot, body_->scrollingPart(), table_))->pin();
}

// Compares the height of all rows with what the window leaves under the header. With a window of
// 800 and a header of 40, rows taller than 800 - 40 - 32 = 728 pin it; exactly 728 does not.
// Without a page nothing is pinned.
bool ScenarioDetailTable::pinsHeader() const {
  if (!page_) return false;
  const std::vector<ProjectionColumnRender>& columns = model_.columns().columns;
  // The first column's cells stand for the row count; with no columns it is zero.
  const int rows = columns.empty() ? 0 : static_cast<int>(columns.front().cells.size());
  const double body = projectionTableBodyHeight(rows, theme_.fontScale);
  return body > window()->height() - projectionTableHeaderHeight(theme_.fontScale) - pinnedHeaderClearance;
}

bool ScenarioDetailTable::eventFilter(QObject* watched, QEvent* event) {
  // The window's height decides, and the page follows the window.
  if (watched == page_ && event->type() == QEvent::Resize && table_ && tablePinned_ != pinsHeader()) {
    // Rebuilds only when the resize flips the answer, not on every step of a drag. The event
    // itself is passed on.
    showTable(false);
    showTable(input_.expanded);
  }
  return QWidget::eventFilter(watched, event);
}

// Sets the scroll area whose edges may hold the header and the bar; null leaves the table
// unpinned. The page must be replaced before the rebuild, since pinsHeader and showTable both read
// it.
void ScenarioDetailTable::pinTo(QScrollArea* page) {
  if (page == page_) return;
  if (page_) page_->removeEventFilter(this);
  page_ = page;
  if (page_) page_->installEventFilter(this);
  // A table built for the old page is built again for the new one.
  if (!table_) return;
  showTable(false);
  showTable(input_.expanded);
}

// Under the unfolded table only, and only with an estimate.
void ScenarioDetailTable::showLegacy() {
  // The check for empty summaries also protects the call to back() below, which takes the
  // inflation index from the last year.
  const bool shown = input_.expanded && input_.legacy && input_.source.summaries && !input_.source.summaries->empty();
  if (!shown) {
    discardWidget(legacy_);
    legacy_ = nullptr;
    return;
  }
  const LegacyValueCalloutInput callout{
      .estimate = *input_.legacy,
      .relativeInflationIndex = input_.source.summaries->back().relativeInflationIndex,
      .mode = input_.source.mode};
  if (legacy_) {
    legacy_->setInput(callout);
    return;
  }
  legacy_ = new LegacyValueCallout(callout, this);
  // Appended last, and the table always goes in at index 1, so the callout stays below it
  // whichever is built first.
  column_->addWidget(legacy_);
}

// Opens at most one picker; a request while one is up is ignored. It deletes itself on closing.
void ScenarioDetailTable::openColumnPicker() {
  if (picker_) return;
  const QScreen* shown = screen();
  const QSize screenSize = shown ? shown->availableGeometry().size() : QSize(800, 600);
  picker_ = new ProjectionColumnPicker(model_.columns().emptyColumns, screenSize, this);
  picker_->setAttribute(Qt::WA_DeleteOnClose);
  const ScenarioDetailTableSource& source = input_.source;
  picker_->setState({source.visibleColumns, source.visibleUserIds, source.users});
  // Looks the notifier up anew at each use. The slots capture this helper by value because they
  // run after this function has returned; the inner captures by reference are fine, as act calls
  // its function before returning.
  const auto columns = [this] { return container_.notifier(app::projectionVisibleColumnsProvider(planId_)); };
  connect(picker_, &ProjectionColumnPicker::presetChosen, this,
          [this, columns](app::ProjectionColumnPreset preset) { act([&] { columns()->applyPreset(preset); }); });
  connect(picker_, &ProjectionColumnPicker::columnToggled, this,
          [this, columns](app::ProjectionColumn column) { act([&] { columns()->toggle(column); }); });
  connect(picker_, &ProjectionColumnPicker::showAllRequested, this,
          [this, columns] { act([&] { columns()->showAll(); }); });
  connect(picker_, &ProjectionColumnPicker::userToggled, this, [this](const std::string& userId) {
    act([&] { container_.notifier(app::projectionVisibleUserIdsProvider(planId_))->toggle(userId); });
  });
  picker_->open();
}

}  // namespace kestrova::ui
