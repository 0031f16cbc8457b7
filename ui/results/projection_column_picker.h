#pragma once

#include <QDialog>
#include <QSize>
#include <string>
#include <vector>

#include "app/shaping/projection_view_selection.h"
#include "engine/state/user_profile.h"

class QVBoxLayout;

namespace kestrova::ui {

class PickerTileGrid;
class PickerTileModel;

// The picker's size for a screen: the content is as wide as the maximum width and scrolls when
// taller than the maximum height.
struct ColumnPickerLimits {
  int maxWidth = 0;
  int maxHeight = 0;
  int minWidth = 280;
};
ColumnPickerLimits columnPickerLimits(QSize screen);

// Tiles on one line of a grid `width` wide, and the width of each, 8 pixels apart.
int pickerTilesPerLine(double width);
double pickerTileWidth(double width);

// What the picker ticks; it follows every change while it is open.
struct ProjectionColumnPickerState {
  app::ProjectionColumnSelection visibleColumns;
  std::vector<std::string> visibleUserIds;
  // The household in age-column order, the primary member first.
  std::vector<engine::UserProfile> users;
};

// "Choose columns": presets, the members with an age column and every projection column. Each
// change is stored at once by whoever listens, so there is nothing to cancel.
class ProjectionColumnPicker : public QDialog {
  Q_OBJECT

 public:
  // `emptyColumns` are those without values when the picker opened.
  ProjectionColumnPicker(std::vector<app::ProjectionColumn> emptyColumns, QSize screen, QWidget* parent = nullptr);

  void setState(const ProjectionColumnPickerState& state);

  PickerTileGrid* fieldGrid() const { return fields_; }
  // None while the household has no members.
  PickerTileGrid* ageGrid() const { return ages_; }

 signals:
  void presetChosen(app::ProjectionColumnPreset preset);
  void columnToggled(app::ProjectionColumn column);
  void userToggled(const std::string& userId);
  void showAllRequested();

 private:
  void showAgesSection(bool shown);

  std::vector<app::ProjectionColumn> emptyColumns_;
  QVBoxLayout* agesSlot_;
  QWidget* agesSection_ = nullptr;
  PickerTileGrid* ages_ = nullptr;
  PickerTileGrid* fields_;
};

}  // namespace kestrova::ui
