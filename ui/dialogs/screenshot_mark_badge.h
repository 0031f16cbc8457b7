#pragma once

#include <QColor>
#include <QWidget>

namespace kestrova::ui {

// The orange of every mark on a help picture: fixed, so that it reads the same on the light and
// the dark pictures.
inline const QColor screenshotMarkColor{0xC2, 0x57, 0x0C};

// The number of a mark: a 22-pixel circle in the mark colour with a white edge and the number in
// white bold type of a fixed size, which does not follow the text scale.
class ScreenshotMarkBadge : public QWidget {
  Q_OBJECT

 public:
  static constexpr int diameter = 22;

  ScreenshotMarkBadge(int number, QWidget* parent);

  int number() const { return number_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int number_;
};

}  // namespace kestrova::ui
