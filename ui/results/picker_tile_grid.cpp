#include "ui/results/picker_tile_grid.h"

#include <QResizeEvent>

#include "ui/results/picker_tile_delegate.h"
#include "ui/results/picker_tile_model.h"

namespace kestrova::ui {

PickerTileGrid::PickerTileGrid(PickerTileModel* tiles, const QString& key, const QString& name, QWidget* parent)
    : QListView(parent), tiles_(tiles) {
  setObjectName(key);
  setAccessibleName(name);
  setProperty("tileGrid", true);
  setModel(tiles);
  setItemDelegate(new PickerTileDelegate(this));
  setViewMode(QListView::ListMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  viewport()->setAttribute(Qt::WA_Hover);
  // On the surface around it, as the check boxes it stands for were.
  viewport()->setAutoFillBackground(false);
  // The tiles' heights follow their texts: a changed note may change them.
  connect(tiles, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
}

QRect PickerTileGrid::tileRect(const QString& key) const {
  const int row = tiles_->rowOfKey(key);
  return row < 0 ? QRect() : visualRect(tiles_->index(row));
}

// The tiles' widths follow the grid's.
void PickerTileGrid::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  if (event->oldSize().width() != event->size().width()) scheduleDelayedItemsLayout();
}

// As tall as its lines of tiles, less the gap under the last line.
void PickerTileGrid::updateGeometries() {
  QListView::updateGeometries();
  const int rows = model() ? model()->rowCount() : 0;
  const int height = rows == 0 ? 0 : std::max(0, contentsSize().height() - PickerTileDelegate::gap);
  if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

}  // namespace kestrova::ui
