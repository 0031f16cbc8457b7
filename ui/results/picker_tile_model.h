#pragma once

#include <QAbstractListModel>
#include <QString>
#include <string>
#include <vector>

#include "ui/controls/keyed_rows_model.h"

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

// The tiles of one picker grid, in their order. A new set of tiles arrives as changes by id (see
// KeyedRowsModel), so that the view keeps its current tile and its place; tiles that change
// order, or ids that repeat, reset it. Ticking a tile asks the owner, whose next set of tiles
// shows the tick: a tile always shows what is stored.
class PickerTileModel : public KeyedRowsModel<QAbstractListModel, PickerTile, &PickerTile::id> {
  Q_OBJECT

 public:
  enum Role { KeyRole = Qt::UserRole + 1, SubtitleRole, FixedRole };

  explicit PickerTileModel(QObject* parent = nullptr);

  void setTiles(std::vector<PickerTile> tiles);
  const std::vector<PickerTile>& tiles() const { return rows_; }
  // The row of the tile with that key; -1 when none has it.
  int rowOfKey(const QString& key) const;

  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The user ticked or unticked the tile; it changes when the next tiles say so.
  void tileToggled(const std::string& id);

 private:
  void takeRow(int row, PickerTile& next) override;
};

}  // namespace kestrova::ui
