/*
 * Lays out the theme mode switch, the colour swatches, the font size switch and a text sample in
 * one card. A choice does not change the card's own state: choose applies it to a copy of shown_
 * and hands the copy to the callback. The controls and shown_ move on when the owner answers with
 * setAppearance. That call is therefore part of each choice, and without it the next choice would
 * start from the old values.
 */
#include "ui/pages/settings/appearance_card.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/app_card.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/segmented_switch.h"
#include "ui/pages/settings/color_preset_swatch.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

QLabel* heading(const QString& text, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setProperty("textRole", "label");
  label->setProperty("weight", "semibold");
  return label;
}

}  // namespace

AppearanceCard::AppearanceCard(OnChanged onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);

  column->addWidget(heading(QStringLiteral("Theme mode"), body));
  // The position in this list is cast straight to AppThemeMode, and setAppearance casts the other
  // way. The entries must therefore stay in the order of the enumerators: choosing Dark passes
  // index 2, which has to be the value of the dark mode.
  themeMode_ = new SegmentedSwitch(
      QStringLiteral("settings-theme-mode"), QStringLiteral("Theme mode"),
      {{QStringLiteral("settings-theme-mode-system"), QStringLiteral("System")},
       {QStringLiteral("settings-theme-mode-light"), QStringLiteral("Light")},
       {QStringLiteral("settings-theme-mode-dark"), QStringLiteral("Dark")}},
      [this](int index) { choose({.themeMode = static_cast<app::AppThemeMode>(index)}); }, body);
  column->addWidget(themeMode_);

  column->addSpacing(Spacing::sm);
  column->addWidget(heading(QStringLiteral("Color theme"), body));
  auto* swatchRow = new QWidget(body);
  auto* swatches = new FlowLayout(Spacing::sm, Spacing::sm, swatchRow);
  swatches->setContentsMargins(0, 0, 0, 0);
  for (const AppColorPreset& preset : appColorPresets) {
    auto* swatch = new ColorPresetSwatch(preset, swatchRow);
    // The handler keeps the id as a string of its own, so it does not depend on the loop's
    // reference to the preset.
    connect(swatch, &ColorPresetSwatch::clicked, this,
            [this, id = std::string(preset.id)] { choose({.colorPresetId = id}); });
    swatches->addWidget(swatch);
    swatches_.push_back(swatch);
  }
  column->addWidget(swatchRow);

  column->addSpacing(Spacing::sm);
  column->addWidget(heading(QStringLiteral("Font size"), body));
  // The index stands for an AppFontScale value in the same way as in the theme switch, so a size
  // inserted between two others needs the same place in the enumeration.
  fontScale_ = new SegmentedSwitch(
      QStringLiteral("settings-font-size"), QStringLiteral("Font size"),
      {{QStringLiteral("settings-font-size-small"), QStringLiteral("Small")},
       {QStringLiteral("settings-font-size-regular"), QStringLiteral("Default")},
       {QStringLiteral("settings-font-size-large"), QStringLiteral("Large")},
       {QStringLiteral("settings-font-size-extra-large"), QStringLiteral("Extra Large")}},
      [this](int index) { choose({.fontScale = static_cast<app::AppFontScale>(index)}); }, body);
  column->addWidget(fontScale_);

  column->addSpacing(Spacing::sm);
  auto* preview = new QFrame(body);
  preview->setProperty("card", true);
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  // No pointer to the sample is kept and no code here updates it; it changes only through the font
  // and colours applied from outside.
  auto* sample = plainLabel(QStringLiteral("The quick brown fox jumps over the lazy dog. 1,234,567"), preview);
  sample->setWordWrap(true);
  previewLayout->addWidget(sample);
  column->addWidget(preview);

  auto* card = new AppCard({.title = QStringLiteral("Appearance"),
                            .subtitle = QStringLiteral("Choose your color theme, light or dark mode, and base font "
                                                       "size. Changes save automatically."),
                            .child = body});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  // Shows the default appearance until the owner hands over the stored one. It has to come last,
  // because it uses both switches and the list of swatches.
  setAppearance(shown_);
}

void AppearanceCard::setAppearance(const app::AppearanceSettings& appearance) {
  shown_ = appearance;
  themeMode_->setSelected(static_cast<int>(appearance.themeMode));
  fontScale_->setSelected(static_cast<int>(appearance.fontScale));
  // A stored id that names no preset marks none.
  for (ColorPresetSwatch* swatch : swatches_) swatch->setSelected(appearance.colorPresetId == swatch->preset().id);
}

void AppearanceCard::setEnabledForEditing(bool enabled) {
  themeMode_->setEnabled(enabled);
  fontScale_->setEnabled(enabled);
  for (ColorPresetSwatch* swatch : swatches_) swatch->setEnabled(enabled);
}

void AppearanceCard::choose(const app::AppearanceSettings::Patch& patch) {
  // Only the patched field differs: with dark mode and large text shown, choosing light passes on
  // light mode with large text.
  if (onChanged_) onChanged_(shown_.copyWith(patch));
}

}  // namespace kestrova::ui
