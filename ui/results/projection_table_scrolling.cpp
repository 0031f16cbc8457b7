#include "ui/results/projection_table_scrolling.h"

#include <algorithm>

namespace kestrova::ui {

int pinnedTableHeaderTop(int slotTop, int headerHeight, int tableBottom) {
  return std::min(std::max(0, slotTop), tableBottom - headerHeight);
}

int pinnedTableScrollBarTop(int rowsTop, int slotTop, int barHeight, int viewportHeight) {
  const int bottomEdge = viewportHeight - barHeight;
  if (bottomEdge >= slotTop || bottomEdge < rowsTop) return slotTop;
  return bottomEdge;
}

int sidewaysWheelPixels(QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers) {
  // A touchpad reports pixels; a wheel notch (120) moves as far as it moves the page down.
  const QPoint turn = pixelDelta.isNull() ? angleDelta / 2 : pixelDelta;
  if (turn.x() != 0) return -turn.x();
  if (modifiers.testFlag(Qt::ShiftModifier)) return -turn.y();
  return 0;
}

}  // namespace kestrova::ui
