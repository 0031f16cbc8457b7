/*
 * Computes where a combo box's open list goes and applies it to the widgets. fitOpenDropdownList
 * gathers the rectangles in global coordinates; dropdownListGeometry needs no widget and changes
 * only the list's top and height.
 */
#include "ui/controls/dropdown_list_placement.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

namespace kestrova::ui {

QRect dropdownListGeometry(QRect list, QRect field, QRect window, std::optional<int> maxHeight) {
  int height = std::min(list.height(), window.height());
  if (maxHeight) height = std::min(height, *maxHeight);
  // QRect::bottom() is the last row inside, so the difference is the free rows: 599 - 289 = 310.
  const int roomBelow = window.bottom() - field.bottom();
  const int roomAbove = field.top() - window.top();
  const bool below = height <= roomBelow || (height > roomAbove && roomBelow >= roomAbove);
  height = std::min(height, std::max(below ? roomBelow : roomAbove, 0));
  const int top = below ? field.bottom() + 1 : field.top() - height;
  return {list.left(), top, list.width(), height};
}

void fitOpenDropdownList(QComboBox& box, std::optional<int> maxHeight) {
  QWidget* list = box.view()->window();
  // Without a window of its own, the list's geometry call would move the field's whole window.
  if (list == box.window()) return;
  const QRect window(box.window()->mapToGlobal(QPoint(0, 0)), box.window()->size());
  const QRect field(box.mapToGlobal(QPoint(0, 0)), box.size());
  list->setGeometry(dropdownListGeometry(list->geometry(), field, window, maxHeight));
  // A list cut shorter than its entries shows that it scrolls.
  box.view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box.view()->scrollTo(box.view()->currentIndex());
}

}  // namespace kestrova::ui
