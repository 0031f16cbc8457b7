/*
 * Renders an SVG into a transparent square, recolours it and keeps the result under its colour,
 * side and ratio.
 */
#include "ui/theme/tinted_svg_icon.h"

#include <QPainter>
#include <algorithm>

namespace kestrova::ui {
namespace {

// Enough for an icon shown at one or two sizes, enabled and disabled, across a change of theme.
constexpr std::size_t keptRenderings = 8;

}  // namespace

TintedSvgIcon::TintedSvgIcon(const QString& file) : renderer_(file) {}

QPixmap TintedSvgIcon::pixmap(const QColor& color, int side, qreal ratio) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Rendering& r) {
    return r.color == color && r.side == side && r.ratio == ratio;
  });
  if (kept != kept_.end()) return kept->pixmap;
  // Drops the rendering made longest ago; a hit does not renew its place.
  if (kept_.size() == keptRenderings) kept_.erase(kept_.begin());
  kept_.push_back({color, side, ratio, render(color, side, ratio)});
  return kept_.back().pixmap;
}

QPixmap TintedSvgIcon::render(const QColor& color, int side, qreal ratio) {
  // A side of zero would give a null pixmap, which cannot be painted on.
  QPixmap pixmap(std::max(side, 1), std::max(side, 1));
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer_.render(&painter, QRectF(pixmap.rect()));
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), color);
  painter.end();
  // Set after painting, so that the painter above works in plain device pixels.
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

}  // namespace kestrova::ui
