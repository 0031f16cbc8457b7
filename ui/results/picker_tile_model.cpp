/*
 * Holds the tiles of a picker and tells views the smallest change it can when a new set arrives.
 * Ticks make a round trip: setData() only emits tileToggled(), the owner answers with setTiles(),
 * and takeRow() then stores the new tile and announces it.
 */
#include "ui/results/picker_tile_model.h"

#include <algorithm>
#include <utility>

namespace kestrova::ui {

PickerTileModel::PickerTileModel(QObject* parent) : KeyedRowsModel(parent) {}

void PickerTileModel::setTiles(std::vector<PickerTile> tiles) {
  // Rows that cannot be matched by id, as when tiles swap places or an id repeats, are replaced in
  // one reset.
  if (!keysChangeInPlace(keysOf(rows_), keysOf(tiles))) {
    beginResetModel();
    rows_ = std::move(tiles);
    endResetModel();
    return;
  }
  changeRows(std::move(tiles));
}

void PickerTileModel::takeRow(int row, PickerTile& next) {
  PickerTile& shown = rows_[static_cast<size_t>(row)];
  // An unchanged tile stays silent, so views do not lay out again for nothing.
  if (shown == next) return;
  shown = std::move(next);
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed);
}

int PickerTileModel::rowOfKey(const QString& key) const {
  const auto found = std::ranges::find(rows_, key, &PickerTile::key);
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

QVariant PickerTileModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const PickerTile& tile = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return tile.title;
    case Qt::CheckStateRole: return tile.ticked ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleDescriptionRole: return tile.subtitle.isEmpty() ? QVariant() : QVariant(tile.subtitle);
    case KeyRole: return tile.key;
    case SubtitleRole: return tile.subtitle;
    case FixedRole: return tile.fixed;
    default: return {};
  }
}

bool PickerTileModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return false;
  }
  const PickerTile& tile = rows_[static_cast<size_t>(index.row())];
  // Anything but Checked counts as a request to untick, a partial check included.
  const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
  if (tile.fixed || tile.ticked == ticked) return false;
  // A copy: whoever listens may set the next tiles at once.
  const std::string id = tile.id;
  // No dataChanged here: the stored tile is still the old one.
  emit tileToggled(id);
  return true;
}

// A fixed tile shows its tick as a disabled box does; the others take the keyboard and the mouse.
Qt::ItemFlags PickerTileModel::flags(const QModelIndex& index) const {
  // Without IndexIsValid, checkIndex() accepts an invalid index, so that is ruled out first; rows_
  // is indexed below.
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid)) return Qt::NoItemFlags;
  const Qt::ItemFlags always = Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
  if (rows_[static_cast<size_t>(index.row())].fixed) return always;
  return always | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace kestrova::ui
