/*
 * Checks the path from a preset id to a finished look: presetById gives a seed and variant,
 * generateScheme turns these into roles, and themeFor adds brightness, text scale and font.
 * Generated roles are mostly measured by converting them back to L* and hue, so the tests state
 * tones, while the semantic colours are pinned to exact values. The last test covers how the
 * system's brightness is decided. The tests share no state, only the isGrey helper.
 */
#include "ui/theme/app_theme.h"

#include <gtest/gtest.h>

#include "ui/theme/app_color_presets.h"
#include "ui/theme/hct.h"
#include "ui/theme/system_color_scheme.h"

namespace kestrova::ui {
namespace {

// Ids match exactly: another case, a leading space or an empty id gives teal, just as an unknown
// id does.
TEST(AppColorPresetsTest, PresetByIdFallsBackToTeal) {
  const std::vector<std::pair<QString, const char*>> cases{
      {"teal", "teal"}, {"indigo", "indigo"}, {"orange", "orange"}, {"monochrome", "monochrome"}, {"", "teal"},
      {"Teal", "teal"}, {"INDIGO", "teal"},   {"violet", "teal"},   {" ocean", "teal"},
  };
  for (const auto& [id, expected] : cases) EXPECT_STREQ(presetById(id).id, expected) << id.toStdString();
  EXPECT_STREQ(presetById("monochrome").label, "Mono");
  EXPECT_EQ(presetById("monochrome").seedColor, 0xFF424242u);
  EXPECT_EQ(presetById("monochrome").variant, SchemeVariant::monochrome);
}

// Allows neighbouring channels to differ by one step of 255, so rounding to 8 bits does not fail a
// grey.
bool isGrey(QRgb argb) {
  return std::abs(qRed(argb) - qGreen(argb)) <= 1 && std::abs(qGreen(argb) - qBlue(argb)) <= 1;
}

TEST(AppThemeTest, MonochromeSchemeIsGrey) {
  for (const bool dark : {false, true}) {
    const ColorScheme s = generateScheme(0xFF424242, SchemeVariant::monochrome, dark);
    for (const QRgb role :
         {s.primary, s.secondaryContainer, s.tertiary, s.surface, s.outline, s.surfaceContainerHigh}) {
      EXPECT_TRUE(isGrey(role)) << std::hex << role;
    }
    // The error palette has its own hue and chroma whatever the variant, so errors stay coloured
    // in a grey scheme.
    EXPECT_FALSE(isGrey(s.error));
  }
}

// Roles are tones: primary 40 on light and 80 on dark; text on surfaces far from them.
TEST(AppThemeTest, RolesSitAtTheirTones) {
  const AppColorPreset& teal = presetById("teal");
  const ColorScheme light = generateScheme(teal.seedColor, teal.variant, false);
  const ColorScheme dark = generateScheme(teal.seedColor, teal.variant, true);
  // Half a unit of L* leaves room for rounding each channel to 8 bits; the tone is not recovered
  // exactly.
  EXPECT_NEAR(lstarFromArgb(light.primary), 40, 0.5);
  EXPECT_NEAR(lstarFromArgb(dark.primary), 80, 0.5);
  EXPECT_NEAR(lstarFromArgb(light.surface), 98, 0.5);
  EXPECT_NEAR(lstarFromArgb(dark.surface), 6, 0.5);
  // Tone 100 takes the grey path in Hct::toArgb, so white can be compared exactly.
  EXPECT_EQ(light.surfaceContainerLowest, 0xFFFFFFFFu);
  // The hues are subtracted without wrapping at 360, which works only for a seed whose hue is not
  // close to 0.
  EXPECT_NEAR(Hct::fromArgb(light.primary).hue, Hct::fromArgb(teal.seedColor).hue, 2.0);
  // Text and surface are 98 - 10 = 88 tones apart on light and 90 - 6 = 84 on dark, so 80 leaves a
  // small margin.
  EXPECT_GE(lstarFromArgb(light.surface) - lstarFromArgb(light.onSurface), 80);
  EXPECT_GE(lstarFromArgb(dark.onSurface) - lstarFromArgb(dark.surface), 80);
}

TEST(AppThemeTest, SemanticColoursFollowTheBrightnessInUse) {
  struct Case {
    app::AppThemeMode mode;
    bool systemDark;
    QRgb positive, negative, caution;
  };
  // The explicit modes are paired with the opposite system brightness, which proves that the
  // system flag counts only in system mode.
  const Case cases[] = {
      {app::AppThemeMode::light, true, 0xFF107C10, 0xFFD13438, 0xFFB35C00},
      {app::AppThemeMode::dark, false, 0xFF4CAF50, 0xFFEF5350, 0xFFFFB74D},
      {app::AppThemeMode::system, true, 0xFF4CAF50, 0xFFEF5350, 0xFFFFB74D},
      {app::AppThemeMode::system, false, 0xFF107C10, 0xFFD13438, 0xFFB35C00},
  };
  for (const Case& c : cases) {
    const AppTheme theme = themeFor({.themeMode = c.mode}, c.systemDark);
    EXPECT_EQ(theme.positiveValue().rgba(), c.positive);
    EXPECT_EQ(theme.negativeValue().rgba(), c.negative);
    EXPECT_EQ(theme.cautionValue().rgba(), c.caution);
    EXPECT_EQ(theme.chartPrimaryLine().rgba(), theme.scheme.primary);
  }
}

TEST(AppThemeTest, UnknownPresetAndFontScale) {
  // An unknown preset must not disturb the other settings: the colours fall back to teal while the
  // chosen font scale still applies.
  const AppTheme unknown = themeFor({.colorPresetId = "no-such", .fontScale = app::AppFontScale::extraLarge}, false);
  const AppTheme teal = themeFor({.colorPresetId = "teal"}, false);
  EXPECT_EQ(unknown.scheme.primary, teal.scheme.primary);
  EXPECT_DOUBLE_EQ(unknown.fontScale, 1.4);
  EXPECT_DOUBLE_EQ(fontScaleFactor(app::AppFontScale::small), 0.9);
  EXPECT_DOUBLE_EQ(fontScaleFactor(app::AppFontScale::large), 1.2);
  // The body text grows with the scale: 14 px at 1.4 is 20 px.
  EXPECT_TRUE(unknown.styleSheet().contains("QWidget { font-size: 20px; }"));
}

TEST(AppThemeTest, OnlyWindowsNamesItsOwnFont) {
  EXPECT_TRUE(themeFor({}, false, app::SupportedPlatform::windows)
                  .styleSheet()
                  .contains(R"(font-family: "Segoe UI Variable")"));
  // Elsewhere the style sheet must not mention a font family at all, since any such rule would
  // override the toolkit's default.
  for (const auto platform : {app::SupportedPlatform::macos, app::SupportedPlatform::linux}) {
    EXPECT_FALSE(themeFor({}, false, platform).styleSheet().contains("font-family"));
  }
}

TEST(AppThemeTest, PaletteCarriesTheScheme) {
  const AppTheme dark = themeFor({.themeMode = app::AppThemeMode::dark}, false);
  const QPalette palette = dark.palette();
  EXPECT_EQ(palette.color(QPalette::Window).rgba(), dark.scheme.surface);
  EXPECT_EQ(palette.color(QPalette::Highlight).rgba(), dark.scheme.primary);
  const AppTheme light = themeFor({}, false);
  // The window role differs by brightness: tone 6 surface on dark, but the tone 100 lowest
  // container on light.
  EXPECT_EQ(light.palette().color(QPalette::Window).rgba(), light.scheme.surfaceContainerLowest);
}

TEST(SystemColorSchemeTest, PortalDecidesElseThePlatformPalette) {
  // Window and text colours are set far apart in both palettes, so each is plainly dark or light.
  QPalette darkPalette;
  darkPalette.setColor(QPalette::Window, QColor(30, 30, 30));
  darkPalette.setColor(QPalette::WindowText, QColor(230, 230, 230));
  QPalette lightPalette;
  lightPalette.setColor(QPalette::Window, QColor(240, 240, 240));
  lightPalette.setColor(QPalette::WindowText, QColor(10, 10, 10));
  using P = SystemColorScheme::PortalPreference;
  EXPECT_TRUE(SystemColorScheme::decide(P::dark, lightPalette));
  // An explicit portal answer wins even against a palette that says the opposite; "none" and a
  // missing answer both leave the decision to the palette.
  EXPECT_FALSE(SystemColorScheme::decide(P::light, darkPalette));
  EXPECT_TRUE(SystemColorScheme::decide(P::none, darkPalette));
  EXPECT_TRUE(SystemColorScheme::decide(std::nullopt, darkPalette));
  EXPECT_FALSE(SystemColorScheme::decide(std::nullopt, lightPalette));
}

}  // namespace
}  // namespace kestrova::ui
