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
  HoverDelegate(const QColor& tint, std::function<int()> hoveredRow, QObject* parent)
      : QStyledItemDelegate(parent), tint_(tint), hoveredRow_(std::move(hoveredRow)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() == hoveredRow_()) painter->fillRect(option.rect, tint_);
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

  QColor tint_;
  std::function<int()> hoveredRow_;
};

}  // namespace

HoverableDataTable::HoverableDataTable(std::vector<DataColumn> columns, std::vector<DataRow> rows,
                                       const QColor& hoverTint, QWidget* parent)
    : QTableView(parent), columns_(std::move(columns)), rows_(std::move(rows)) {
  // The theme's look of these tables; set before anything asks the style for a size.
  setProperty("entryTable", true);
  const int dataColumns = dataColumnCount();
  model_.setColumnCount(dataColumns + 2);
  const auto alignment = [this, dataColumns](int c) {
    const bool figures = c < dataColumns && columns_[static_cast<size_t>(c)].figures;
    return QVariant::fromValue((figures ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  };
  for (int c = 0; c < dataColumns; ++c) {
    model_.setHeaderData(c, Qt::Horizontal, columns_[static_cast<size_t>(c)].label);
    model_.setHeaderData(c, Qt::Horizontal, alignment(c), Qt::TextAlignmentRole);
  }
  model_.setHeaderData(dataColumns, Qt::Horizontal, QString());
  model_.setHeaderData(dataColumns + 1, Qt::Horizontal, QString());
  for (const DataRow& row : rows_) {
    QList<QStandardItem*> items;
    for (int c = 0; c < dataColumns + 2; ++c) {
      auto* item = new QStandardItem(
          c < dataColumns && static_cast<size_t>(c) < row.cells.size() ? row.cells[static_cast<size_t>(c)] : QString());
      item->setEditable(false);
      item->setData(alignment(c), Qt::TextAlignmentRole);
      items.append(item);
    }
    model_.appendRow(items);
  }
  setModel(&model_);
  setItemDelegate(new HoverDelegate(
      hoverTint, [this] { return hoveredRow_; }, this));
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
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("row-actions-%1").arg(r));
    button->setProperty("variant", "icon");
    button->setIcon(icon(IconName::moreVertical, QPalette::Text, 20));
    button->setToolTip(QStringLiteral("Actions"));
    button->setAccessibleName(button->toolTip());
    button->setMinimumSize(32, 32);
    connect(button, &QPushButton::clicked, this,
            [this, r, button] { actionsMenu(r)->popup(button->mapToGlobal(button->rect().bottomLeft())); });
    setIndexWidget(model_.index(r, dataColumns), button);
  }
  connect(this, &QTableView::clicked, this, [this, dataColumns](const QModelIndex& index) {
    if (index.column() == dataColumns) return;
    const auto& onEdit = rows_.at(static_cast<size_t>(index.row())).onEdit;
    if (onEdit) onEdit();
  });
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
    resizeColumnsToContents();
    for (int c = 0; c < dataColumnCount(); ++c) {
      const auto& column = columns_[static_cast<size_t>(c)];
      const int intrinsic = columnWidth(c);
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
  const DataRow& entry = rows_.at(static_cast<size_t>(row));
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
