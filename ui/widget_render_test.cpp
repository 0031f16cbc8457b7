/*
 * Checks that a label never shown on screen still paints its text, by grabbing it and counting
 * dark pixels on white.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace {

TEST(WidgetRenderTest, RendersALabelOffscreen) {
  QLabel label("Kestrova");
  label.setStyleSheet("background: white; color: black; font-size: 24px;");
  label.resize(200, 60);
  const QImage image = label.grab().toImage();
  // Holds at a device pixel ratio of 1, as the image is sized in device pixels.
  ASSERT_EQ(image.size(), QSize(200, 60));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (QColor(image.pixel(x, y)).lightness() < 128) ++dark;
    }
  }
  EXPECT_GT(dark, 20) << "the label's text was not drawn";
}

}  // namespace
