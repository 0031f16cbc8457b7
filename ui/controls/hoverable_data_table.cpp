#include "ui/controls/hoverable_data_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int actionsWidth = 48;
// Each cell keeps this much clear to its right and above and below its text.
constexpr int cellGap = 20;
constexpr int cellPadding = 8;
constexpr int shortestRow = 36;
// The narrowest a column gets when the table is short of room; below it the table scrolls
// sideways.
constexpr int narrowestColumn = 64;

int cappedWidth(const std::vector<int>& widths, int cap) {
  int total = 0;
  for (int width : widths) total += std::min(width, cap);
  return total;
}

// Caps the widest columns at one width, the largest at which the columns fit in `room`, so that
// the widest ones end up alike and the narrow ones keep theirs; never below the narrowest width.
void shrinkToFit(std::vector<int>& widths, int room) {
  if (widths.empty()) return;
  int tooWide = *std::max_element(widths.begin(), widths.end());
  if (cappedWidth(widths, tooWide) <= room) return;
  int fits = narrowestColumn;
  while (tooWide - fits > 1) {
    const int cap = (fits + tooWide) / 2;
    if (cappedWidth(widths, cap) <= room) {
      fits = cap;
    } else {
      tooWide = cap;
    }
  }
  for (int& width : widths) width = std::min(width, fits);
}

// Tints the hovered row before the cell is drawn, and keeps the gaps around each cell's text. The
// text starts where the cell does, as the header's label does: the style's own margin is taken
// back.
class HoverDelegate : public QStyledItemDelegate {
 public:
  HoverDelegate(std::function<QColor()> tint, std::function<int()> hoveredRow, QObject* parent)
      : QStyledItemDelegate(parent), tint_(std::move(tint)), hoveredRow_(std::move(hoveredRow)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() == hoveredRow_()) painter->fillRect(option.rect, tint_());
    QStyleOptionViewItem text(option);
    const int margin = textMargin(option);
    text.rect = option.rect.adjusted(-margin, cellPadding, margin - cellGap, -cellPadding);
    QStyledItemDelegate::paint(painter, text, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int margin = textMargin(option);
    // Wrapped text wraps in what the gap leaves of the cell.
    QStyleOptionViewItem narrowed(option);
    if (narrowed.rect.isValid()) narrowed.rect.setWidth(std::max(1, option.rect.width() - cellGap + 2 * margin));
    const QSize text = QStyledItemDelegate::sizeHint(narrowed, index);
    return {text.width() - 2 * margin + cellGap, std::max(text.height() + 2 * cellPadding, shortestRow)};
  }

 private:
  static int textMargin(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
  }

  std::function<QColor()> tint_;
  std::function<int()> hoveredRow_;
};

}  // namespace

HoverableDataTable::HoverableDataTable(std::vector<DataColumn> columns, std::vector<DataRow> rows,
                                       const QColor& hoverTint, QWidget* parent)
    : QTableView(parent), hoverTint_(hoverTint) {
  // The theme's look of these tables; set before anything asks the style for a size.
  setProperty("entryTable", true);
  // Before the view lets go of the buttons of rows that leave (it deletes them on a later turn),
  // they lose their names, which the buttons of the rows that stay then take.
  connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) { nameActionsButtons(first, last, false); });
  connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { nameActionsButtons(0, model_.rowCount() - 1, false); });
  setModel(&model_);
  connect(&model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { addActionsButtons(first, last); });
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { addActionsButtons(0, model_.rowCount() - 1); });
  connect(&model_, &EntryTableModel::entriesSet, this, [this] {
    nameActionsButtons(0, model_.rowCount() - 1, true);
    refit();
  });
  setItemDelegate(new HoverDelegate([this] { return hoverTint_; }, [this] { return hoveredRow_; }, this));
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setMouseTracking(true);
  setTextElideMode(Qt::ElideRight);
  setWordWrap(true);
  // The filler takes what the columns leave, down to nothing (`fitColumns`).
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setSectionsClickable(false);
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == model_.actionsColumn()) return;
    // A copy: the edit may bring new rows.
    const std::function<void()> onEdit = model_.entry(index.row()).onEdit;
    if (onEdit) onEdit();
  });
  setEntries(std::move(columns), std::move(rows));
}

void HoverableDataTable::setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows) {
  model_.setEntries(std::move(columns), std::move(rows));
}

void HoverableDataTable::setHoverTint(const QColor& tint) {
  if (tint == hoverTint_) return;
  hoverTint_ = tint;
  viewport()->update();
}

void HoverableDataTable::addActionsButtons(int first, int last) {
  for (int r = first; r <= last; ++r) {
    auto* button = new QPushButton;
    button->setProperty("variant", "icon");
    button->setIcon(icon(IconName::moreVertical, QPalette::Text, 20));
    button->setToolTip(QStringLiteral("Actions"));
    button->setAccessibleName(button->toolTip());
    button->setMinimumSize(32, 32);
    // The button's row is where its cell is now: rows before it may come and go.
    const QPersistentModelIndex cell(model_.index(r, model_.actionsColumn()));
    connect(button, &QPushButton::clicked, this, [this, cell, button] {
      if (cell.isValid()) actionsMenu(cell.row())->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });
    setIndexWidget(cell, button);
  }
}

// Each button is named after the row it stands in.
void HoverableDataTable::nameActionsButtons(int first, int last, bool named) {
  for (int r = first; r <= last; ++r) {
    QWidget* button = indexWidget(model_.index(r, model_.actionsColumn()));
    if (button) button->setObjectName(named ? QStringLiteral("row-actions-%1").arg(r) : QString());
  }
}

// Other texts may want other widths and heights.
void HoverableDataTable::refit() {
  textWidths_.clear();
  shownWidths_.clear();
  fitColumns();
}

void HoverableDataTable::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) fitColumns();
}

// Each column as wide as its texts (up to its largest width); when that is wider than the
// table, the widest columns give up the difference and wrap, so no row scrolls sideways.
void HoverableDataTable::fitColumns() {
  if (textWidths_.empty()) {
    for (int c = 0; c < dataColumnCount(); ++c) {
      const DataColumn& column = model_.dataColumns()[static_cast<size_t>(c)];
      // As wide as its widest text or its header, as `resizeColumnToContents` would make it.
      const int intrinsic = std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
      textWidths_.push_back(column.width ? std::min(intrinsic, *column.width) : intrinsic);
    }
  }
  std::vector<int> widths = textWidths_;
  const int room = viewport()->width() - actionsWidth;
  shrinkToFit(widths, room);
  int used = 0;
  for (int c = 0; c < dataColumnCount(); ++c) {
    setColumnWidth(c, widths[static_cast<size_t>(c)]);
    used += widths[static_cast<size_t>(c)];
  }
  setColumnWidth(dataColumnCount(), actionsWidth);
  setColumnWidth(dataColumnCount() + 1, std::max(0, room - used));
  if (widths != shownWidths_) resizeRowsToContents();
  shownWidths_ = std::move(widths);
}

QMenu* HoverableDataTable::actionsMenu(int row) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const DataRow& entry = model_.entry(row);
  menu->addAction(icon(IconName::edit, QPalette::Text, 18), QStringLiteral("Edit"), this, [edit = entry.onEdit] {
    if (edit) edit();
  });
  menu->addAction(icon(IconName::deleteOutline, QPalette::Text, 18), QStringLiteral("Delete"), this,
                  [remove = entry.onDelete] {
                    if (remove) remove();
                  });
  return menu;
}

bool HoverableDataTable::viewportEvent(QEvent* event) {
  int hovered = hoveredRow_;
  if (event->type() == QEvent::MouseMove) {
    hovered = rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
  } else if (event->type() == QEvent::Leave) {
    hovered = -1;
  }
  if (hovered != hoveredRow_) {
    hoveredRow_ = hovered;
    viewport()->update();
  }
  return QTableView::viewportEvent(event);
}

}  // namespace kestrova::ui
