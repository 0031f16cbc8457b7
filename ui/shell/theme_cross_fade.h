#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace kestrova::ui {

// A change of theme shown as a blend: a picture of the window as it looked before, laid over it
// and fading out linearly, so that every colour passes from the old theme to the new one. It
// lets the pointer through, follows the window's size and goes when the fade ends.
class ThemeCrossFade : public QWidget {
  Q_OBJECT

 public:
  static constexpr int duration = 200;

  // Over the whole of `host`, which shows `before` as it looked under the old theme.
  ThemeCrossFade(QPixmap before, QWidget* host);

  QVariantAnimation* fade() const { return fade_; }
  // How much of the old look still shows, from 1 down to 0.
  double opacity() const { return opacity_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap before_;
  double opacity_ = 1;
  QVariantAnimation* fade_;
};

}  // namespace kestrova::ui
