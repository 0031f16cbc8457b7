#include "ui/results/picker_tile_model.h"

#include <algorithm>
#include <set>

namespace kestrova::ui {
namespace {

std::vector<std::string> idsOf(const std::vector<PickerTile>& tiles) {
  std::vector<std::string> ids;
  ids.reserve(tiles.size());
  for (const PickerTile& tile : tiles) ids.push_back(tile.id);
  return ids;
}

bool unique(const std::vector<std::string>& ids) {
  return std::set<std::string>(ids.begin(), ids.end()).size() == ids.size();
}

std::vector<std::string> commonIn(const std::vector<std::string>& ids, const std::vector<std::string>& other) {
  const std::set<std::string> others(other.begin(), other.end());
  std::vector<std::string> common;
  for (const std::string& id : ids) {
    if (others.contains(id)) common.push_back(id);
  }
  return common;
}

// Whether one set becomes the other by removing and inserting tiles: each id once, and the tiles
// both hold in the same order.
bool changesInPlace(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  return unique(before) && unique(after) && commonIn(before, after) == commonIn(after, before);
}

}  // namespace

PickerTileModel::PickerTileModel(QObject* parent) : QAbstractListModel(parent) {}

void PickerTileModel::setTiles(std::vector<PickerTile> tiles) {
  if (!changesInPlace(idsOf(tiles_), idsOf(tiles))) {
    beginResetModel();
    tiles_ = std::move(tiles);
    endResetModel();
    return;
  }
  removeTilesMissingFrom(tiles);
  insertTilesNewIn(tiles);
  takeChangedTiles(tiles);
}

// From the end, so that the tiles still to look at keep their rows.
void PickerTileModel::removeTilesMissingFrom(const std::vector<PickerTile>& next) {
  const std::vector<std::string> nextIds = idsOf(next);
  const std::set<std::string> kept(nextIds.begin(), nextIds.end());
  const auto missing = [&](int row) { return !kept.contains(tiles_[static_cast<size_t>(row)].id); };
  for (int last = rowCount() - 1; last >= 0;) {
    if (!missing(last)) {
      --last;
      continue;
    }
    int first = last;
    while (first > 0 && missing(first - 1)) --first;
    beginRemoveRows({}, first, last);
    tiles_.erase(tiles_.begin() + first, tiles_.begin() + last + 1);
    endRemoveRows();
    last = first - 1;
  }
}

// The kept tiles stand in the next order already: each run of new ones goes in where it stands.
void PickerTileModel::insertTilesNewIn(std::vector<PickerTile>& next) {
  const std::vector<std::string> shownIds = idsOf(tiles_);
  const std::set<std::string> shown(shownIds.begin(), shownIds.end());
  for (size_t at = 0; at < next.size();) {
    if (shown.contains(next[at].id)) {
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < next.size() && !shown.contains(next[end].id)) ++end;
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(end) - 1);
    tiles_.insert(tiles_.begin() + static_cast<std::ptrdiff_t>(at), next.begin() + static_cast<std::ptrdiff_t>(at),
                  next.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    at = end;
  }
}

void PickerTileModel::takeChangedTiles(std::vector<PickerTile>& next) {
  for (size_t row = 0; row < next.size(); ++row) {
    if (tiles_[row] == next[row]) continue;
    tiles_[row] = std::move(next[row]);
    const QModelIndex changed = index(static_cast<int>(row));
    emit dataChanged(changed, changed);
  }
}

int PickerTileModel::rowOfKey(const QString& key) const {
  const auto found = std::ranges::find(tiles_, key, &PickerTile::key);
  return found == tiles_.end() ? -1 : static_cast<int>(found - tiles_.begin());
}

int PickerTileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(tiles_.size());
}

QVariant PickerTileModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const PickerTile& tile = tiles_[static_cast<size_t>(index.row())];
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
  const PickerTile& tile = tiles_[static_cast<size_t>(index.row())];
  const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
  if (tile.fixed || tile.ticked == ticked) return false;
  // A copy: whoever listens may set the next tiles at once.
  const std::string id = tile.id;
  emit tileToggled(id);
  return true;
}

// A fixed tile shows its tick as a disabled box does; the others take the keyboard and the mouse.
Qt::ItemFlags PickerTileModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid)) return Qt::NoItemFlags;
  const Qt::ItemFlags always = Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
  if (tiles_[static_cast<size_t>(index.row())].fixed) return always;
  return always | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace kestrova::ui
