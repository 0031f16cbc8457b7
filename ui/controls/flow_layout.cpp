/*
 * Lays items out from left to right and starts a new line where the next one would pass the right
 * edge. The same walk in arrange measures for heightForWidth and places for setGeometry, so the
 * two agree on where lines break. The layout owns its items until takeAt hands them over.
 */
#include "ui/controls/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace kestrova::ui {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Large enough for the widest and the tallest item, not for all of them; the height of the wrapped
// lines comes from heightForWidth.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    // An item whose widget is hidden takes neither room nor spacing.
    if (item->isEmpty()) continue;
    QSize size = item->sizeHint();
    // Wrapping text is as tall as it needs at the width it gets, not at its preferred width.
    if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    // The first item of a line stays there even if it is too wide, as wrapping it would only leave
    // an empty line. In an area 100 wide, an item of 40 at x = 60 just fits and one of 41 wraps.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + verticalSpacing_;
      lineHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + horizontalSpacing_;
    lineHeight = std::max(lineHeight, size.height());
  }
  // y began below the top margin, so only the bottom one is added.
  return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace kestrova::ui
