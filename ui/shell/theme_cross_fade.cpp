/*
 * Lays a picture of the old look over the host at a falling opacity. The animation's value goes
 * into opacity_, each change asks for a repaint, and paintEvent draws the picture with it.
 */
#include "ui/shell/theme_cross_fade.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kestrova::ui {

ThemeCrossFade::ThemeCrossFade(QPixmap before, QWidget* host)
    : QWidget(host), before_(std::move(before)), fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("theme-cross-fade"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(host->rect());
  // No layout sizes this child, so eventFilter follows the host's resizes; otherwise a window
  // enlarged during the fade would show a bare edge.
  host->installEventFilter(this);
  fade_->setDuration(duration);
  fade_->setStartValue(1.0);
  fade_->setEndValue(0.0);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& opacity) {
    opacity_ = opacity.toDouble();
    update();
  });
  // Deletion waits for the event loop, because the signal comes from fade_, a child that dies with
  // this widget.
  connect(fade_, &QVariantAnimation::finished, this, &QObject::deleteLater);
  raise();
  show();
  fade_->start();
}

bool ThemeCrossFade::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ThemeCrossFade::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Halfway, at 100 of the 200 ms, this is 0.5 and both looks mix equally.
  painter.setOpacity(opacity_);
  painter.drawPixmap(rect(), before_);
}

}  // namespace kestrova::ui
