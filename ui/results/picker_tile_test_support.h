#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>
#include <optional>

#include "ui/results/picker_tile_grid.h"
#include "ui/results/picker_tile_model.h"
#include "ui/results/projection_column_picker.h"

// A tile of the column picker found by its key, read and clicked as a user reads and clicks it.
namespace kestrova::ui::testing {

class ShownPickerTile {
 public:
  ShownPickerTile(const ProjectionColumnPicker& picker, const QString& key) {
    for (PickerTileGrid* grid : {picker.fieldGrid(), picker.ageGrid()}) {
      if (grid && grid->tiles()->rowOfKey(key) >= 0) {
        grid_ = grid;
        index_ = grid->tiles()->index(grid->tiles()->rowOfKey(key));
      }
    }
  }

  bool exists() const { return index_.isValid(); }
  bool ticked() const { return index_.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; }
  bool enabled() const { return index_.flags().testFlag(Qt::ItemIsEnabled); }
  QString subtitle() const { return index_.data(PickerTileModel::SubtitleRole).toString(); }
  // What a screen reader says of the tile.
  QAccessibleInterface* accessible() const {
    // A list's children are its rows.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid_);
    return list ? list->child(index_.row()) : nullptr;
  }
  // A click `at` a point of the tile, by default its middle.
  void click(std::optional<QPoint> at = std::nullopt) const {
    const QRect rect = grid_->visualRect(index_);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, at ? rect.topLeft() + *at : rect.center());
  }

 private:
  PickerTileGrid* grid_ = nullptr;
  QModelIndex index_;
};

}  // namespace kestrova::ui::testing
