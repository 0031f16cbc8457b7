#include "ui/results/net_worth_percentiles_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shaping/simulation_notes.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

// The gap between the two columns, split between them, and the room between two lines.
constexpr int columnGap = Spacing::xl;
constexpr int lineGap = Spacing::sm;

// Draws a cell's text where a label's would stand: clear of its half of the gap between the
// columns, without the style's own margin beside the text, and never cut short.
class PercentileCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell(option);
    const int margin = textMargin(option.widget);
    cell.rect = index.column() == 0 ? option.rect.adjusted(-margin, 0, margin - columnGap / 2, 0)
                                    : option.rect.adjusted(columnGap / 2 - margin, 0, margin, 0);
    cell.textElideMode = Qt::ElideNone;
    QStyledItemDelegate::paint(painter, cell, index);
  }

 private:
  static int textMargin(const QWidget* view) {
    const QStyle* style = view ? view->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  }
};

// The room a label of the text would take.
QSize labelSize(const QFontMetrics& metrics, const QString& text) {
  return metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::TextSingleLine, text).size();
}

// The table as large as its heading and lines, each column as wide as its widest text and its
// half of the gap, so that the page scrolls, not the table. Tab passes through it; the arrow keys
// move between cells, and the cells chosen are copied as lines of tab-separated texts.
class PercentileTableView : public QTableView {
 public:
  using QTableView::QTableView;

  void refit() {
    ensurePolished();
    horizontalHeader()->ensurePolished();
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics headings = horizontalHeader()->fontMetrics();
    int tallest = 0;
    for (int column = 0; column < model()->columnCount(); ++column) {
      QSize widest = labelSize(headings, model()->headerData(column, Qt::Horizontal).toString());
      for (int row = 0; row < model()->rowCount(); ++row) {
        widest = widest.expandedTo(labelSize(cells, model()->index(row, column).data().toString()));
      }
      setColumnWidth(column, widest.width() + columnGap / 2);
      tallest = std::max(tallest, widest.height());
    }
    verticalHeader()->setDefaultSectionSize(tallest + lineGap);
    horizontalHeader()->setFixedHeight(tallest + lineGap);
    updateGeometry();
  }

  QSize sizeHint() const override {
    return {horizontalHeader()->length() + 2 * frameWidth(),
            horizontalHeader()->height() + verticalHeader()->length() + 2 * frameWidth()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      copyChosenCells();
      event->accept();
      return;
    }
    QTableView::keyPressEvent(event);
  }

  void changeEvent(QEvent* event) override {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) refit();
  }

 private:
  void copyChosenCells() {
    QModelIndexList chosen = selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) return;
    std::sort(chosen.begin(), chosen.end());
    QStringList lines;
    int lineRow = -1;
    for (const QModelIndex& cell : chosen) {
      if (cell.row() != lineRow) {
        lines << QString();
        lineRow = cell.row();
      } else {
        lines.back() += QLatin1Char('\t');
      }
      lines.back() += cell.data().toString();
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
  }
};

}  // namespace

NetWorthPercentilesPanel::NetWorthPercentilesPanel(QWidget* parent)
    : QWidget(parent),
      empty_(plainLabel(QStringLiteral("No percentile data available."))),
      content_(new QWidget),
      subtitle_(plainLabel()) {
  setObjectName(QStringLiteral("net-worth-percentiles-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(empty_);
  column->addWidget(content_);
  auto* inner = new QVBoxLayout(content_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  QLabel* title = plainLabel(QStringLiteral("Final Net Worth Distribution"));
  title->setProperty("textRole", "title");
  title->setProperty("weight", "semibold");
  inner->addWidget(title);
  inner->addSpacing(Spacing::xs);
  subtitle_->setProperty("textRole", "small");
  inner->addWidget(subtitle_);
  // The heading's line holds half a line's gap above its text.
  inner->addSpacing(Spacing::md - lineGap / 2);

  auto* view = new PercentileTableView;
  view_ = view;
  view_->setObjectName(QStringLiteral("net-worth-percentiles-table"));
  view_->setAccessibleName(QStringLiteral("Final Net Worth Distribution"));
  // The theme's look of this table; set before anything asks the style for a size.
  view_->setProperty("percentileTable", true);
  view_->setModel(&model_);
  view_->setItemDelegate(new PercentileCellDelegate(view_));
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->horizontalHeader()->setSectionsClickable(false);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->horizontalHeader()->setMinimumSectionSize(0);
  view_->horizontalHeader()->setFocusPolicy(Qt::NoFocus);
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->setTabKeyNavigation(false);
  connect(&model_, &NetWorthPercentileModel::rowsSet, view_, [view] { view->refit(); });
  inner->addWidget(view_, 0, Qt::AlignLeft);
  setInput(nullptr, app::MoneyDisplayMode::todayMoney);
}

const std::map<int, engine::SimulationRunResult>& NetWorthPercentilesPanel::rankedRuns(
    engine::SimulationRunRankingBasis basis) {
  auto found = ranked_.find(basis);
  if (found == ranked_.end()) found = ranked_.emplace(basis, app::mapPercentileRuns(*result_, basis)).first;
  return found->second;
}

void NetWorthPercentilesPanel::setInput(std::shared_ptr<const engine::SimulationResult> result,
                                        app::MoneyDisplayMode mode) {
  if (result != result_) ranked_.clear();
  result_ = std::move(result);
  rows_ = result_ ? netWorthPercentileRows(*result_, rankedRuns(rankingBasisFor(mode)), mode)
                  : std::vector<NetWorthPercentileRow>{};
  empty_->setVisible(rows_.empty());
  content_->setVisible(!rows_.empty());
  if (!rows_.empty()) {
    subtitle_->setText(QStringLiteral("Percentiles across %1 runs.").arg(result_->metrics.totalRuns));
  }
  model_.setRows(rows_);
}

}  // namespace kestrova::ui
