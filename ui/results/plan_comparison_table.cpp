#include "ui/results/plan_comparison_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/app_card.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// Half the gap between two columns on each side of a cell's text, and the room above and below it.
constexpr int cellInset = Spacing::md / 2;
constexpr int lineInset = Spacing::sm;
constexpr int focusRingRadius = 8;

// Plan and net worth take three parts of the width, the other columns two.
int stretchOf(int column) {
  return column < 2 ? 3 : 2;
}

// Draws a cell inside its insets, a placeholder in the muted colour; the selected line keeps its
// texts' colours (the view rings it instead).
class ComparisonCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem text(option);
    text.rect = option.rect.adjusted(cellInset, lineInset, -cellInset, -lineInset);
    QStyledItemDelegate::paint(painter, text, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Wrapped text wraps in what the insets leave of the cell.
    QStyleOptionViewItem narrowed(option);
    if (narrowed.rect.isValid()) narrowed.rect.setWidth(std::max(1, option.rect.width() - 2 * cellInset));
    const QSize text = QStyledItemDelegate::sizeHint(narrowed, index);
    return {text.width() + 2 * cellInset, text.height() + 2 * lineInset};
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(PlanComparisonModel::PlaceholderRole).toBool()) {
      option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
    }
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  }
};

// A heading wraps in its column as the cells under it do, and the header is as tall as its
// tallest heading.
class WrappingHeader : public QHeaderView {
 public:
  explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    if (!model()) return size;
    // What the style adds around one line of text.
    const int padding = size.height() - fontMetrics().height();
    for (int section = 0; section < count(); ++section) {
      const QString text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
      const QRect room(0, 0, std::max(1, sectionSize(section) - 2 * cellInset), QWIDGETSIZE_MAX);
      const int wrapped = fontMetrics().boundingRect(room, Qt::TextWordWrap, text).height();
      size.setHeight(std::max(size.height(), wrapped + padding));
    }
    return size;
  }
};

// The lines as rows as tall as their wrapped texts, the columns sharing the width, the table as
// tall as its heading and rows so that the page scrolls, not the table. Tab passes through it;
// the arrow keys move between lines and Enter or Space chooses the current one.
class ComparisonView : public QTableView {
 public:
  ComparisonView(std::function<void(const QModelIndex&)> choose, QWidget* parent)
      : QTableView(parent), choose_(std::move(choose)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setHorizontalHeader(new WrappingHeader(this));
  }

  // Other texts or columns may want other heights.
  void refit() {
    fitColumns();
    resizeRowsToContents();
    updateGeometries();
    updateGeometry();
  }

  QSize sizeHint() const override {
    const int height = horizontalHeader()->sizeHint().height() + verticalHeader()->length() + 2 * frameWidth();
    return {QTableView::minimumSizeHint().width(), height};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // While the table has the keyboard, a focus ring around the current line, as around a button.
  void paintEvent(QPaintEvent* event) override {
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid() || !parentWidget()) return;
    const QRect line =
        visualRect(current.siblingAtColumn(0)).united(visualRect(current.siblingAtColumn(model()->columnCount() - 1)));
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The theme clears this view's own highlight, so that the style fills no selected line.
    painter.setPen(QPen(parentWidget()->palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(line).adjusted(1, 1, -1, -1), focusRingRadius, focusRingRadius);
  }
  void focusInEvent(QFocusEvent* event) override {
    QTableView::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QTableView::focusOutEvent(event);
    viewport()->update();
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTableView::currentChanged(current, previous);
    viewport()->update();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
      event->accept();
      choose_(currentIndex());
      return;
    }
    QTableView::keyPressEvent(event);
  }

  void resizeEvent(QResizeEvent* event) override {
    QTableView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) refit();
  }

 private:
  void fitColumns() {
    const int columns = model()->columnCount();
    int parts = 0;
    for (int column = 0; column < columns; ++column) parts += stretchOf(column);
    const int room = viewport()->width();
    int used = 0;
    for (int column = 0; column < columns; ++column) {
      const int width = column + 1 == columns ? room - used : room * stretchOf(column) / parts;
      setColumnWidth(column, std::max(0, width));
      used += width;
    }
  }

  std::function<void(const QModelIndex&)> choose_;
};

}  // namespace

PlanComparisonTable::PlanComparisonTable(Select onSelect, QWidget* parent)
    : QFrame(parent), onSelect_(std::move(onSelect)) {
  setObjectName(QStringLiteral("plan-comparison-table"));
  auto* view = new ComparisonView([this](const QModelIndex& index) { select(index); }, nullptr);
  view_ = view;
  view_->setObjectName(QStringLiteral("plan-comparison-lines"));
  view_->setAccessibleName(QStringLiteral("Scenario comparison"));
  // The theme's look of this table; set before anything asks the style for a size.
  view_->setProperty("comparisonTable", true);
  view_->setModel(&model_);
  view_->setItemDelegate(new ComparisonCellDelegate(view_));
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setSectionsClickable(false);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->horizontalHeader()->setMinimumSectionSize(0);
  view_->horizontalHeader()->setFocusPolicy(Qt::NoFocus);
  view_->setShowGrid(false);
  view_->setWordWrap(true);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setTabKeyNavigation(false);
  view_->viewport()->setCursor(Qt::PointingHandCursor);
  connect(view_, &QAbstractItemView::clicked, this, &PlanComparisonTable::select);
  connect(&model_, &PlanComparisonModel::rowsSet, view_, [view] { view->refit(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new AppCard({.title = QStringLiteral("Scenario comparison"),
                   .subtitle = QStringLiteral("The same finances under each plan. These are alternatives, not holdings "
                                              "— nothing here adds up across rows."),
                   .child = view_},
                  this));
}

void PlanComparisonTable::setRows(const std::vector<PlanComparisonRow>& rows, app::MoneyDisplayMode mode) {
  model_.setRows(rows, mode);
}

// A copy of the id: choosing may bring new rows.
void PlanComparisonTable::select(const QModelIndex& index) {
  if (!index.isValid() || !onSelect_) return;
  const std::string planId = model_.planId(index.row());
  onSelect_(planId);
}

QModelIndex PlanComparisonTable::line(const std::string& planId) const {
  const int row = model_.rowOf(planId);
  return row < 0 ? QModelIndex() : model_.index(row, 0);
}

std::vector<QString> PlanComparisonTable::headingTexts() const {
  std::vector<QString> texts;
  for (int column = 0; column < model_.columnCount(); ++column) {
    texts.push_back(model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  }
  return texts;
}

std::vector<QString> PlanComparisonTable::lineTexts(const std::string& planId) const {
  std::vector<QString> texts;
  const int row = model_.rowOf(planId);
  if (row < 0) return texts;
  for (int column = 0; column < model_.columnCount(); ++column) {
    texts.push_back(model_.index(row, column).data().toString());
  }
  return texts;
}

}  // namespace kestrova::ui
