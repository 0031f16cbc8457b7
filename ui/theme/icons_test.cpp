#include "ui/theme/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

// Every icon, trendingUp being the enum's last.
std::vector<IconName> allIcons() {
  std::vector<IconName> names;
  for (int i = 0; i <= static_cast<int>(IconName::trendingUp); ++i) names.push_back(static_cast<IconName>(i));
  return names;
}

QImage rendered(const QIcon& icon, int size, qreal ratio, QIcon::Mode mode = QIcon::Normal) {
  return icon.pixmap(QSize(size, size), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

struct Coverage {
  // Pixels with any opacity.
  int painted = 0;
  // Pixels opaque enough to show their colour, in another colour.
  int offColour = 0;
  int maxAlpha = 0;
};

// How an image covers its pixels, and whether those it covers carry `colour`, but for the rounding
// of faint edges' premultiplied values.
Coverage coverageOf(const QImage& image, const QColor& colour) {
  Coverage c;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) == 0) continue;
      ++c.painted;
      c.maxAlpha = std::max(c.maxAlpha, qAlpha(pixel));
      if (qAlpha(pixel) >= 64 && !testing::sameColour(QColor(pixel), colour, 2)) ++c.offColour;
    }
  }
  return c;
}

TEST(IconsTest, EveryIconDrawsInEachThemesTextColourAtOneAndTwoDevicePixelsPerPixel) {
  for (const bool dark : {false, true}) {
    const QColor ink = testing::defaultTheme(dark).palette().color(QPalette::WindowText);
    for (const IconName name : allIcons()) {
      for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = rendered(icon(name, ink, 20), 20, ratio);
        const std::string label = "icon " + std::to_string(static_cast<int>(name)) + (dark ? " dark" : " light") +
                                  " at " + std::to_string(ratio);
        ASSERT_EQ(image.size(), QSize(20, 20) * ratio) << label;
        const Coverage c = coverageOf(image, ink);
        // Even the thinnest drawing touches one pixel in forty and covers some of them nearly whole.
        EXPECT_GT(c.painted, image.width() * image.height() / 40) << label;
        EXPECT_LT(c.painted, image.width() * image.height()) << label;
        EXPECT_GE(c.maxAlpha, 192) << label;
        EXPECT_EQ(c.offColour, 0) << label;
      }
    }
  }
}

// The drawing sits on the 24-unit grid: at 24 pixels and twice the pixels, a unit is two pixels.
TEST(IconsTest, DrawingsKeepTheirPlaceOnTheGrid) {
  struct Case {
    IconName name;
    QPoint covered, clear;
  };
  const Case cases[] = {
      {IconName::add, {24, 16}, {14, 14}},                // a cross through the middle
      {IconName::circleOutline, {24, 5}, {24, 24}},       // a ring of radius 9
      {IconName::checkCircleFilled, {24, 10}, {19, 29}},  // a disc with its tick cut out
      {IconName::accountFilled, {8, 24}, {24, 20}},       // a disc with the head cut out
      {IconName::chevronRight, {25, 19}, {18, 22}},       // pointing right
  };
  for (const Case& c : cases) {
    const QImage image = rendered(icon(c.name, Qt::black, 24), 24, 2.0);
    EXPECT_EQ(qAlpha(image.pixel(c.covered)), 255) << static_cast<int>(c.name);
    EXPECT_EQ(qAlpha(image.pixel(c.clear)), 0) << static_cast<int>(c.name);
  }
}

TEST(IconsTest, DisabledIconIsDrawnAtThirtyEightPercentOpacity) {
  const QColor ink(0x10, 0x7C, 0x10);
  const Coverage c = coverageOf(rendered(icon(IconName::play, ink, 24), 24, 2.0, QIcon::Disabled), ink);
  EXPECT_NEAR(c.maxAlpha, 0.38 * 255, 1);
  EXPECT_EQ(c.offColour, 0);
}

// One icon asked for again after a change of theme draws in the new theme's colour, at each ratio.
TEST(IconsTest, PaletteIconFollowsAChangeOfTheme) {
  const QIcon followed = icon(IconName::settings, QPalette::ButtonText, 20);
  testing::AppliedTheme applied(testing::defaultTheme(false));
  for (const bool dark : {false, true, false}) {
    const AppTheme theme = testing::defaultTheme(dark);
    applied.switchTo(theme);
    const QColor ink = theme.palette().color(QPalette::ButtonText);
    for (const qreal ratio : {1.0, 2.0}) {
      const QImage image = rendered(followed, 20, ratio);
      EXPECT_EQ(image.devicePixelRatio(), ratio);
      EXPECT_EQ(coverageOf(image, ink).offColour, 0) << dark << " " << ratio;
      EXPECT_TRUE(testing::sameColour(testing::inkOf(image), ink)) << dark << " " << ratio;
    }
  }
}

}  // namespace
}  // namespace kestrova::ui
