#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/data/appearance_settings.h"

class QLabel;

namespace kestrova::ui {

class ColorPresetSwatch;
class SegmentedSwitch;

// Theme mode, colour preset and font size. It shows the appearance its page hands it and passes
// each choice on as a copy with that one field changed; the page's draft holds it until saved.
class AppearanceCard : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(const app::AppearanceSettings&)>;

  explicit AppearanceCard(OnChanged onChanged, QWidget* parent = nullptr);

  void setAppearance(const app::AppearanceSettings& appearance);
  void setEnabledForEditing(bool enabled);
  const std::vector<ColorPresetSwatch*>& swatches() const { return swatches_; }
  SegmentedSwitch* themeMode() const { return themeMode_; }
  SegmentedSwitch* fontScale() const { return fontScale_; }

 private:
  void choose(const app::AppearanceSettings::Patch& patch);

  OnChanged onChanged_;
  app::AppearanceSettings shown_;
  SegmentedSwitch* themeMode_ = nullptr;
  SegmentedSwitch* fontScale_ = nullptr;
  std::vector<ColorPresetSwatch*> swatches_;
};

}  // namespace kestrova::ui
