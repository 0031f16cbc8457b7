#pragma once

#include <QAbstractListModel>
#include <QString>
#include <string>
#include <vector>

namespace kestrova::ui {

// One tile of a picker grid: a box to tick with its title and, under it, an optional note.
struct PickerTile {
  // What the tile picks: a column id or a member id.
  std::string id;
  // The tile's key, unique in the picker.
  QString key;
  QString title;
  QString subtitle;
  bool ticked = false;
  // Always ticked: the user cannot change it.
  bool fixed = false;

  bool operator==(const PickerTile&) const = default;
};

// The tiles of one picker grid, in their order. A new set of tiles arrives as changes, so that
// the view keeps its current tile and its place: tiles whose id is gone are removed, new ids
// inserted where they stand, then the tiles that differ are told. Tiles that change order, or ids
// that repeat, reset it. Ticking a tile asks the owner, whose next set of tiles shows the tick:
// a tile always shows what is stored.
class PickerTileModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { KeyRole = Qt::UserRole + 1, SubtitleRole, FixedRole };

  explicit PickerTileModel(QObject* parent = nullptr);

  void setTiles(std::vector<PickerTile> tiles);
  const std::vector<PickerTile>& tiles() const { return tiles_; }
  // The row of the tile with that key; -1 when none has it.
  int rowOfKey(const QString& key) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The user ticked or unticked the tile; it changes when the next tiles say so.
  void tileToggled(const std::string& id);

 private:
  void removeTilesMissingFrom(const std::vector<PickerTile>& next);
  void insertTilesNewIn(std::vector<PickerTile>& next);
  void takeChangedTiles(std::vector<PickerTile>& next);

  std::vector<PickerTile> tiles_;
};

}  // namespace kestrova::ui
