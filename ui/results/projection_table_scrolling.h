#pragma once

#include <QtCore/qnamespace.h>
#include <QPoint>

// How the year table scrolls inside the page. Its pinned parts, in the page viewport's
// coordinates: the header strip sticks to the top edge and the sideways scroll bar to the bottom
// edge while the table's rows are on screen; otherwise each keeps its own slot in the page. And
// how far a wheel turn over the table moves it sideways.
namespace kestrova::ui {

// The header's top: at its slot, held at the top edge once the slot scrolls above it, and
// pushed up with the table's end so that it never stands below the last row.
int pinnedTableHeaderTop(int slotTop, int headerHeight, int tableBottom);

// The scroll bar's top: at its slot under the last row while that slot is in view, else at the
// bottom edge while the rows reach it; rows not yet on screen leave it in its slot.
int pinnedTableScrollBarTop(int rowsTop, int slotTop, int barHeight, int viewportHeight);

// How many pixels a wheel event moves the table sideways, positive to the right; 0 for a plain
// vertical turn, which scrolls the page. Shift turns a vertical turn into a sideways one.
int sidewaysWheelPixels(QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers);

}  // namespace kestrova::ui
