#pragma once

#include <QListView>
#include <QString>

namespace kestrova::ui {

class PickerTileModel;

// A picker's tiles in a wrapping grid, as many to a line as its width takes, as tall as its tiles
// so that the dialog around it scrolls. Arrow keys move between tiles, Space or a click ticks one.
class PickerTileGrid : public QListView {
  Q_OBJECT

 public:
  PickerTileGrid(PickerTileModel* tiles, const QString& key, const QString& name, QWidget* parent = nullptr);

  PickerTileModel* tiles() const { return tiles_; }
  // Where the tile with that key stands in the viewport; empty when there is none.
  QRect tileRect(const QString& key) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;

 private:
  PickerTileModel* tiles_;
};

}  // namespace kestrova::ui
