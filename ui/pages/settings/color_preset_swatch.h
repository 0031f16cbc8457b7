#pragma once

#include <QAbstractButton>

#include "ui/theme/app_color_presets.h"

namespace kestrova::ui {

// One colour preset to choose: a circle of its seed colour over its label; the selected one is
// ringed in the primary colour with a check mark.
class ColorPresetSwatch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ColorPresetSwatch(const AppColorPreset& preset, QWidget* parent = nullptr);

  const AppColorPreset& preset() const { return preset_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const AppColorPreset& preset_;
  bool selected_ = false;
};

}  // namespace kestrova::ui
