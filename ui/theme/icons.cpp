#include "ui/theme/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <variant>

namespace kestrova::ui {
namespace {

void drawOn(QPainter& p, IconName name) {
  QPainterPath path;
  switch (name) {
    case IconName::add:
      path.moveTo(12, 5);
      path.lineTo(12, 19);
      path.moveTo(5, 12);
      path.lineTo(19, 12);
      break;
    case IconName::analyticsBars:
      path.moveTo(6, 19);
      path.lineTo(6, 13);
      path.moveTo(12, 19);
      path.lineTo(12, 6);
      path.moveTo(18, 19);
      path.lineTo(18, 10);
      path.moveTo(3, 21);
      path.lineTo(21, 21);
      break;
    case IconName::chevronDown:
      path.moveTo(7, 10);
      path.lineTo(12, 15);
      path.lineTo(17, 10);
      break;
    case IconName::chevronRight:
      path.moveTo(10, 7);
      path.lineTo(15, 12);
      path.lineTo(10, 17);
      break;
    case IconName::dashboard:
      path.addRoundedRect(4, 4, 7, 9, 1.5, 1.5);
      path.addRoundedRect(13, 4, 7, 5, 1.5, 1.5);
      path.addRoundedRect(4, 15, 7, 5, 1.5, 1.5);
      path.addRoundedRect(13, 11, 7, 9, 1.5, 1.5);
      break;
    case IconName::error:
      path.addEllipse(QPointF(12, 12), 9, 9);
      path.moveTo(12, 7);
      path.lineTo(12, 13);
      path.moveTo(12, 16.5);
      path.lineTo(12, 17);
      break;
    case IconName::info:
      path.addEllipse(QPointF(12, 12), 9, 9);
      path.moveTo(12, 11);
      path.lineTo(12, 17);
      path.moveTo(12, 7.5);
      path.lineTo(12, 8);
      break;
    case IconName::findAnswers:
      path.addEllipse(QPointF(10.5, 10.5), 6, 6);
      path.moveTo(15, 15);
      path.lineTo(20, 20);
      break;
    case IconName::help:
      path.addEllipse(QPointF(12, 12), 9, 9);
      path.moveTo(9.5, 9.5);
      path.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.5);
      path.cubicTo(14.5, 11.5, 12, 11.5, 12, 14);
      path.moveTo(12, 16.8);
      path.lineTo(12, 17.2);
      break;
    case IconName::history:
      path.addEllipse(QPointF(12, 12), 8.5, 8.5);
      path.moveTo(12, 7.5);
      path.lineTo(12, 12);
      path.lineTo(15, 14);
      break;
    case IconName::lineChart:
      path.moveTo(3, 20);
      path.lineTo(21, 20);
      path.moveTo(4, 16);
      path.lineTo(9, 10);
      path.lineTo(13, 13);
      path.lineTo(20, 5);
      break;
    case IconName::close:
      path.moveTo(6, 6);
      path.lineTo(18, 18);
      path.moveTo(18, 6);
      path.lineTo(6, 18);
      break;
    case IconName::lock:
      path.addRoundedRect(5, 11, 14, 10, 2, 2);
      path.moveTo(8, 11);
      path.lineTo(8, 8);
      path.arcTo(8, 4, 8, 8, 180, -180);
      path.lineTo(16, 11);
      break;
    case IconName::moreVertical:
      for (const double y : {6.0, 12.0, 18.0}) path.addEllipse(QPointF(12, y), 0.9, 0.9);
      break;
    case IconName::navigationToggle:
      path.addRoundedRect(3.5, 5, 17, 14, 2, 2);
      path.moveTo(9, 5);
      path.lineTo(9, 19);
      break;
    case IconName::refresh:
      path.moveTo(19, 12);
      path.arcTo(5, 5, 14, 14, 0, 300);
      path.moveTo(19, 6);
      path.lineTo(19, 12);
      path.lineTo(13, 12);
      break;
    case IconName::settings:
      path.addEllipse(QPointF(12, 12), 3, 3);
      for (int i = 0; i < 8; ++i) {
        const QTransform turn = QTransform().translate(12, 12).rotate(45.0 * i);
        path.moveTo(turn.map(QPointF(0, -6)));
        path.lineTo(turn.map(QPointF(0, -9)));
      }
      path.addEllipse(QPointF(12, 12), 6, 6);
      break;
    case IconName::swapVertical:
      path.moveTo(8, 19);
      path.lineTo(8, 5);
      path.moveTo(4.5, 8.5);
      path.lineTo(8, 5);
      path.lineTo(11.5, 8.5);
      path.moveTo(16, 5);
      path.lineTo(16, 19);
      path.moveTo(12.5, 15.5);
      path.lineTo(16, 19);
      path.lineTo(19.5, 15.5);
      break;
    case IconName::tune:
      path.moveTo(4, 7);
      path.lineTo(20, 7);
      path.moveTo(4, 12);
      path.lineTo(20, 12);
      path.moveTo(4, 17);
      path.lineTo(20, 17);
      path.addEllipse(QPointF(9, 7), 1.8, 1.8);
      path.addEllipse(QPointF(15, 12), 1.8, 1.8);
      path.addEllipse(QPointF(7, 17), 1.8, 1.8);
      break;
    case IconName::wallet:
      path.addRoundedRect(3.5, 6, 17, 13, 2.5, 2.5);
      path.moveTo(15, 12.5);
      path.lineTo(20.5, 12.5);
      path.moveTo(6, 6);
      path.lineTo(15, 3.5);
      path.lineTo(16.5, 6);
      break;
    case IconName::workspace:
      path.addRoundedRect(4, 4, 16, 16, 2.5, 2.5);
      path.moveTo(4, 9);
      path.lineTo(20, 9);
      path.moveTo(10, 9);
      path.lineTo(10, 20);
      break;
    case IconName::check:
      path.moveTo(5, 12.5);
      path.lineTo(10, 17);
      path.lineTo(19, 7);
      break;
    case IconName::beachUmbrella:
      path.moveTo(3, 11);
      path.cubicTo(5, 3, 19, 3, 21, 11);
      path.lineTo(3, 11);
      path.moveTo(12, 11);
      path.lineTo(12, 20);
      path.moveTo(6, 20.5);
      path.lineTo(18, 20.5);
      break;
    case IconName::bankBuilding:
      path.moveTo(3, 9);
      path.lineTo(12, 4);
      path.lineTo(21, 9);
      path.lineTo(3, 9);
      for (const double x : {6.0, 10.0, 14.0, 18.0}) {
        path.moveTo(x, 11);
        path.lineTo(x, 17);
      }
      path.moveTo(3, 20);
      path.lineTo(21, 20);
      break;
    case IconName::warning:
      path.moveTo(12, 4);
      path.lineTo(21, 19.5);
      path.lineTo(3, 19.5);
      path.closeSubpath();
      path.moveTo(12, 10);
      path.lineTo(12, 14);
      path.moveTo(12, 16.8);
      path.lineTo(12, 17.2);
      break;
    case IconName::play:
      path.moveTo(8, 5);
      path.lineTo(19, 12);
      path.lineTo(8, 19);
      path.closeSubpath();
      break;
    case IconName::account:
      path.addEllipse(QPointF(12, 12), 9, 9);
      path.addEllipse(QPointF(12, 10), 3, 3);
      path.moveTo(6.5, 18);
      path.cubicTo(8, 14.5, 16, 14.5, 17.5, 18);
      break;
    case IconName::accountFilled:
      // A disc with the head and shoulders cut out.
      path.setFillRule(Qt::OddEvenFill);
      path.addEllipse(QPointF(12, 12), 9.5, 9.5);
      path.addEllipse(QPointF(12, 10), 3, 3);
      path.moveTo(6.5, 18);
      path.cubicTo(8, 14, 16, 14, 17.5, 18);
      path.cubicTo(14, 21, 10, 21, 6.5, 18);
      p.setBrush(p.pen().color());
      break;
    case IconName::visibility:
    case IconName::visibilityOff:
      path.moveTo(2.5, 12);
      path.quadTo(12, 2, 21.5, 12);
      path.quadTo(12, 22, 2.5, 12);
      path.addEllipse(QPointF(12, 12), 3, 3);
      if (name == IconName::visibilityOff) {
        path.moveTo(4, 4);
        path.lineTo(20, 20);
      }
      break;
    case IconName::checkCircleFilled: {
      QPainterPath disc;
      disc.addEllipse(QPointF(12, 12), 9.5, 9.5);
      p.fillPath(disc, p.pen().color());
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      path.moveTo(7.5, 12.5);
      path.lineTo(10.5, 15.5);
      path.lineTo(16.5, 9);
      break;
    }
    case IconName::checkCircleOutline:
      path.addEllipse(QPointF(12, 12), 9, 9);
      path.moveTo(8, 12.5);
      path.lineTo(10.8, 15.2);
      path.lineTo(16, 9.5);
      break;
    case IconName::circleOutline: path.addEllipse(QPointF(12, 12), 9, 9); break;
    case IconName::chevronUp:
      path.moveTo(7, 14);
      path.lineTo(12, 9);
      path.lineTo(17, 14);
      break;
    case IconName::arrowForward:
      path.moveTo(5, 12);
      path.lineTo(19, 12);
      path.moveTo(13, 6);
      path.lineTo(19, 12);
      path.lineTo(13, 18);
      break;
    case IconName::mail:
      path.addRoundedRect(3.5, 6, 17, 12, 2, 2);
      path.moveTo(4, 7);
      path.lineTo(12, 13);
      path.lineTo(20, 7);
      break;
    case IconName::viewColumns:
      path.addRoundedRect(3.5, 5, 17, 14, 2, 2);
      for (const double x : {9.2, 14.8}) {
        path.moveTo(x, 5);
        path.lineTo(x, 19);
      }
      break;
    case IconName::viewWeek:
      path.addRoundedRect(3.5, 5, 17, 14, 2, 2);
      path.moveTo(3.5, 9.5);
      path.lineTo(20.5, 9.5);
      for (const double x : {9.2, 14.8}) {
        path.moveTo(x, 9.5);
        path.lineTo(x, 19);
      }
      break;
    case IconName::compare:
      path.moveTo(4, 8);
      path.lineTo(17, 8);
      path.moveTo(14, 5);
      path.lineTo(17, 8);
      path.lineTo(14, 11);
      path.moveTo(20, 16);
      path.lineTo(7, 16);
      path.moveTo(10, 13);
      path.lineTo(7, 16);
      path.lineTo(10, 19);
      break;
    case IconName::edit:
      // A pencil leaning right, its tip at the bottom left.
      path.moveTo(4, 20);
      path.lineTo(4.5, 16);
      path.lineTo(15.5, 5);
      path.lineTo(19, 8.5);
      path.lineTo(8, 19.5);
      path.closeSubpath();
      path.moveTo(13, 7.5);
      path.lineTo(16.5, 11);
      break;
    case IconName::deleteOutline:
      // A bin with its lid and two grooves.
      path.moveTo(4.5, 6.5);
      path.lineTo(19.5, 6.5);
      path.moveTo(9.5, 6.5);
      path.lineTo(9.5, 4);
      path.lineTo(14.5, 4);
      path.lineTo(14.5, 6.5);
      path.moveTo(6.5, 6.5);
      path.lineTo(7.5, 20);
      path.lineTo(16.5, 20);
      path.lineTo(17.5, 6.5);
      path.moveTo(10, 10);
      path.lineTo(10, 16.5);
      path.moveTo(14, 10);
      path.lineTo(14, 16.5);
      break;
    case IconName::hourglass:
      // Two bulbs meeting at the waist, between a top and a bottom bar.
      path.moveTo(6, 3.5);
      path.lineTo(18, 3.5);
      path.moveTo(6, 20.5);
      path.lineTo(18, 20.5);
      path.moveTo(7.5, 3.5);
      path.lineTo(7.5, 7);
      path.lineTo(12, 12);
      path.lineTo(7.5, 17);
      path.lineTo(7.5, 20.5);
      path.moveTo(16.5, 3.5);
      path.lineTo(16.5, 7);
      path.lineTo(12, 12);
      path.lineTo(16.5, 17);
      path.lineTo(16.5, 20.5);
      break;
    case IconName::calendarCheck:
      path.addRoundedRect(4, 5, 16, 15, 2, 2);
      path.moveTo(4, 9.5);
      path.lineTo(20, 9.5);
      path.moveTo(8, 3);
      path.lineTo(8, 6.5);
      path.moveTo(16, 3);
      path.lineTo(16, 6.5);
      path.moveTo(8.5, 14.5);
      path.lineTo(11, 17);
      path.lineTo(15.5, 12.5);
      break;
    case IconName::payments:
      // A note with its coin, another behind it.
      path.addRoundedRect(2.5, 8.5, 16, 10, 1.5, 1.5);
      path.addEllipse(QPointF(10.5, 13.5), 2.5, 2.5);
      path.moveTo(5.5, 5.5);
      path.lineTo(21.5, 5.5);
      path.lineTo(21.5, 15.5);
      break;
    case IconName::piggyBank:
      path.addEllipse(QPointF(11.5, 13), 7.5, 5.5);
      path.addRoundedRect(18.5, 11.5, 3, 3, 1, 1);
      path.moveTo(7.5, 17.5);
      path.lineTo(7.5, 20.5);
      path.moveTo(15, 17.5);
      path.lineTo(15, 20.5);
      path.moveTo(10, 10);
      path.lineTo(13.5, 10);
      path.moveTo(6.5, 9.5);
      path.lineTo(5.5, 6);
      path.lineTo(9, 7.8);
      break;
    case IconName::trendingUp:
      path.moveTo(3, 17);
      path.lineTo(9, 11);
      path.lineTo(13, 15);
      path.lineTo(21, 7);
      path.moveTo(15, 7);
      path.lineTo(21, 7);
      path.lineTo(21, 13);
      break;
  }
  p.drawPath(path);
}

// Draws one icon as the palette or a fixed colour inks it, as pixmaps made when asked for: a
// QIcon of fixed pixmaps would keep the colours of the theme it was made under.
class LineIconEngine : public QIconEngine {
 public:
  using Ink = std::variant<QColor, QPalette::ColorRole>;

  LineIconEngine(IconName name, Ink ink, int size) : name_(name), ink_(ink), size_(size) {}

  QIconEngine* clone() const override { return new LineIconEngine(*this); }
  QString key() const override { return QStringLiteral("kestrova-line-icon"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min({size.width(), size.height(), size_});
    return {side, side};
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    const int side = std::min({size.width(), size.height(), static_cast<int>(std::lround(size_ * scale))});
    QPixmap pixmap(std::max(side, 1), std::max(side, 1));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(QPen(color(mode), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawOn(painter, name_);
    return pixmap;
  }

  // Through a pixmap, since some icons cut their shapes out of what they drew.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QSize side = actualSize(rect.size(), mode, state);
    const QRect target(rect.x() + (rect.width() - side.width()) / 2, rect.y() + (rect.height() - side.height()) / 2,
                       side.width(), side.height());
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(target, scaledPixmap(side * scale, mode, state, scale));
  }

 private:
  QColor color(QIcon::Mode mode) const {
    QColor ink = std::holds_alternative<QColor>(ink_)
                     ? std::get<QColor>(ink_)
                     : QGuiApplication::palette().color(std::get<QPalette::ColorRole>(ink_));
    if (mode == QIcon::Disabled) ink.setAlphaF(ink.alphaF() * 0.38f);
    return ink;
  }

  IconName name_;
  Ink ink_;
  int size_;
};

}  // namespace

QIcon icon(IconName name, const QColor& color, int size) {
  return QIcon(new LineIconEngine(name, color, size));
}

QIcon icon(IconName name, QPalette::ColorRole role, int size) {
  return QIcon(new LineIconEngine(name, role, size));
}

}  // namespace kestrova::ui
