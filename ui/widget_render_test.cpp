#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QtTest>

class WidgetRenderTest : public QObject {
  Q_OBJECT

private slots:
  void rendersALabelOffscreen() {
    QLabel label("Kestrova");
    label.setStyleSheet("background: white; color: black; font-size: 24px;");
    label.resize(200, 60);
    const QImage image = label.grab().toImage();
    QCOMPARE(image.size(), QSize(200, 60));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (QColor(image.pixel(x, y)).lightness() < 128) ++dark;
      }
    }
    QVERIFY2(dark > 20, "the label's text was not drawn");
  }
};

QTEST_MAIN(WidgetRenderTest)
#include "widget_render_test.moc"
