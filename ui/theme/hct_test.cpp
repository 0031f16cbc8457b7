#include "ui/theme/hct.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/theme/color_scheme.h"

namespace kestrova::ui {
namespace {

// CAM16 hue and chroma of the sRGB primaries and white under the standard viewing conditions,
// as published with the HCT colour space.
TEST(HctTest, PublishedHueAndChromaOfPrimaries) {
  struct Case {
    QRgb argb;
    double hue, chroma, tone;
  };
  const Case cases[] = {
      {0xFFFF0000, 27.408, 113.357, 53.237},
      {0xFF00FF00, 142.139, 108.410, 87.737},
      {0xFF0000FF, 282.788, 87.230, 32.302},
      {0xFFFFFFFF, 209.492, 2.869, 100.0},
  };
  for (const Case& c : cases) {
    const Hct hct = Hct::fromArgb(c.argb);
    EXPECT_NEAR(hct.hue, c.hue, 0.01) << std::hex << c.argb;
    EXPECT_NEAR(hct.chroma, c.chroma, 0.01) << std::hex << c.argb;
    EXPECT_NEAR(hct.tone, c.tone, 0.01) << std::hex << c.argb;
  }
}

// sRGB 119 decodes to Y = 18.45 (((119/255 + 0.055) / 1.055)^2.4), whose L* is 116 * Y^(1/3) - 16.
TEST(HctTest, ToneIsLightness) {
  EXPECT_NEAR(lstarFromArgb(0xFF777777), 50.04, 0.02);
  EXPECT_NEAR(lstarFromArgb(0xFF000000), 0.0, 1e-9);
  EXPECT_NEAR(lstarFromArgb(0xFFFFFFFF), 100.0, 1e-6);
  EXPECT_NEAR(yFromLstar(50.0), 18.42, 0.01);
  EXPECT_NEAR(lstarFromY(yFromLstar(73.5)), 73.5, 1e-9);
}

TEST(HctTest, ColoursSurviveTheRoundTrip) {
  for (const QRgb argb : {0xFF1F6A59u, 0xFF3F51B5u, 0xFFC62828u, 0xFFA15C00u, 0xFF00838Fu, 0xFF808080u}) {
    const QRgb back = Hct::fromArgb(argb).toArgb();
    EXPECT_LE(std::abs(qRed(back) - qRed(argb)), 1) << std::hex << argb << " gave " << back;
    EXPECT_LE(std::abs(qGreen(back) - qGreen(argb)), 1) << std::hex << argb << " gave " << back;
    EXPECT_LE(std::abs(qBlue(back) - qBlue(argb)), 1) << std::hex << argb << " gave " << back;
  }
}

// Chroma beyond what sRGB can show at a tone is given up; the tone, which carries contrast, is kept.
TEST(HctTest, PaletteTonesKeepTheirLightnessWhateverTheChroma) {
  for (const double hue : {0.0, 110.0, 166.0, 282.0}) {
    for (const double chroma : {6.0, 36.0, 120.0}) {
      for (const double tone : {4.0, 10.0, 40.0, 80.0, 90.0, 98.0}) {
        const QRgb argb = TonalPalette{hue, chroma}.tone(tone);
        EXPECT_NEAR(lstarFromArgb(argb), tone, 0.5) << hue << " " << chroma << " " << tone;
        const Hct back = Hct::fromArgb(argb);
        EXPECT_LE(back.chroma, chroma + 1.0) << hue << " " << chroma << " " << tone;
        const double turn = std::fmod(std::abs(back.hue - hue), 360.0);
        // Eight-bit channels blur the hue of nearly grey colours.
        if (back.chroma > 15.0) {
          EXPECT_LE(std::min(turn, 360.0 - turn), 2.5) << hue << " " << chroma << " " << tone;
        }
      }
    }
  }
  EXPECT_EQ(TonalPalette({200.0, 36.0}).tone(0), 0xFF000000u);
  EXPECT_EQ(TonalPalette({200.0, 36.0}).tone(100), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace kestrova::ui
