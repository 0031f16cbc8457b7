/*
 * Turns an icon name and an ink into a QIcon whose pixels are made only when Qt asks for them.
 * Both icon() overloads register the SVG resources, then hand a new engine to the QIcon, which
 * owns it. A request reaches the engine through pixmap() or paint(), and both go on to
 * scaledPixmap(); that settles the side in device pixels and the ink for the mode, and the
 * engine's TintedSvgIcon renders or reuses the picture. Because a palette role is looked up at
 * each request, an icon set once follows later palette changes.
 */
#include "ui/theme/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <variant>

#include "ui/theme/tinted_svg_icon.h"

// The drawings live in a static library's resources, which the linker keeps only when called for.
static void initIconResources() {
  // The macro declares a function of the global namespace, so this wrapper has to stay outside
  // kestrova::ui.
  Q_INIT_RESOURCE(icons);
}

namespace kestrova::ui {
namespace {

// The file of each icon under the resources' icons folder.
const char* fileName(IconName name) {
  // There is no default case, so a compiler can warn when a new enumerator lacks its file; the
  // return after the switch serves only values outside the enum.
  switch (name) {
    case IconName::add: return "add";
    case IconName::analyticsBars: return "analytics-bars";
    case IconName::chevronDown: return "chevron-down";
    case IconName::chevronRight: return "chevron-right";
    case IconName::arrowForward: return "arrow-forward";
    case IconName::mail: return "mail";
    case IconName::dashboard: return "dashboard";
    case IconName::error: return "error";
    case IconName::findAnswers: return "find-answers";
    case IconName::help: return "help";
    case IconName::history: return "history";
    case IconName::lineChart: return "line-chart";
    case IconName::moreVertical: return "more-vertical";
    case IconName::navigationToggle: return "navigation-toggle";
    case IconName::refresh: return "refresh";
    case IconName::settings: return "settings";
    case IconName::swapVertical: return "swap-vertical";
    case IconName::tune: return "tune";
    case IconName::wallet: return "wallet";
    case IconName::workspace: return "workspace";
    case IconName::check: return "check";
    case IconName::beachUmbrella: return "beach-umbrella";
    case IconName::bankBuilding: return "bank-building";
    case IconName::warning: return "warning";
    case IconName::play: return "play";
    case IconName::account: return "account";
    case IconName::accountFilled: return "account-filled";
    case IconName::visibility: return "visibility";
    case IconName::visibilityOff: return "visibility-off";
    case IconName::checkCircleFilled: return "check-circle-filled";
    case IconName::checkCircleOutline: return "check-circle-outline";
    case IconName::circleOutline: return "circle-outline";
    case IconName::chevronUp: return "chevron-up";
    case IconName::viewColumns: return "view-columns";
    case IconName::viewWeek: return "view-week";
    case IconName::compare: return "compare";
    case IconName::lock: return "lock";
    case IconName::info: return "info";
    case IconName::close: return "close";
    case IconName::edit: return "edit";
    case IconName::deleteOutline: return "delete-outline";
    case IconName::hourglass: return "hourglass";
    case IconName::calendarCheck: return "calendar-check";
    case IconName::payments: return "payments";
    case IconName::piggyBank: return "piggy-bank";
    case IconName::trendingUp: return "trending-up";
  }
  return "";
}

// Draws one icon as the palette or a fixed colour inks it, as pixmaps made when asked for: a
// QIcon of fixed pixmaps would keep the colours of the theme it was made under.
class SvgIconEngine : public QIconEngine {
 public:
  using Ink = std::variant<QColor, QPalette::ColorRole>;

  // The drawing is loaded here, so the resources must be registered before an engine is
  // constructed.
  SvgIconEngine(IconName name, Ink ink, int size)
      : name_(name), ink_(ink), size_(size), drawing_(QStringLiteral(":/icons/%1.svg").arg(fileName(name))) {}

  // A copy starts without the renderings kept by this one.
  QIconEngine* clone() const override { return new SvgIconEngine(name_, ink_, size_); }
  QString key() const override { return QStringLiteral("kestrova-svg-icon"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    // Square and never above the nominal size: with size_ 20, a request of 16 by 30 gives 16 by
    // 16, and 64 by 64 gives 20 by 20.
    const int side = std::min({size.width(), size.height(), size_});
    return {side, side};
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // The cap is scaled too, since the request is in device pixels: size_ 20 at scale 2 allows 40,
    // where an unscaled cap would leave 20 to be stretched.
    const int side = std::min({size.width(), size.height(), static_cast<int>(std::lround(size_ * scale))});
    return drawing_.pixmap(color(mode), side, scale);
  }

  // Through the pixmap kept for the device's ratio.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QSize side = actualSize(rect.size(), mode, state);
    // Centres the square: in a rect of 40 by 30, a side of 20 is inset by 10 and 5.
    const QRect target(rect.x() + (rect.width() - side.width()) / 2, rect.y() + (rect.height() - side.height()) / 2,
                       side.width(), side.height());
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The target stays in logical pixels while the pixmap has side * scale device pixels, so at
    // scale 2 a 20-pixel target is filled from 40.
    painter->drawPixmap(target, scaledPixmap(side * scale, mode, state, scale));
  }

 private:
  QColor color(QIcon::Mode mode) const {
    QColor ink = std::holds_alternative<QColor>(ink_)
                     ? std::get<QColor>(ink_)
                     : QGuiApplication::palette().color(std::get<QPalette::ColorRole>(ink_));
    // Multiplies the ink's own alpha rather than replacing it, so a half-transparent ink ends near
    // 0.19.
    if (mode == QIcon::Disabled) ink.setAlphaF(ink.alphaF() * 0.38f);
    return ink;
  }

  IconName name_;
  Ink ink_;
  int size_;
  TintedSvgIcon drawing_;
};

}  // namespace

QIcon icon(IconName name, const QColor& color, int size) {
  initIconResources();
  return QIcon(new SvgIconEngine(name, color, size));
}

QIcon icon(IconName name, QPalette::ColorRole role, int size) {
  initIconResources();
  return QIcon(new SvgIconEngine(name, role, size));
}

}  // namespace kestrova::ui
