#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>
#include <vector>

namespace kestrova::ui {

// One icon drawn in black in an SVG file, rendered in any one colour: the drawing gives each
// pixel its coverage and the colour fills what it covers, so every pixel painted carries exactly
// that colour, only its alpha scaled. The last few renderings are kept, for an icon asks for the
// same one at each repaint.
class TintedSvgIcon {
 public:
  explicit TintedSvgIcon(const QString& file);

  // A square of `side` device pixels, marked as drawn for `ratio` device pixels per pixel.
  QPixmap pixmap(const QColor& color, int side, qreal ratio);

 private:
  struct Rendering {
    QColor color;
    int side;
    qreal ratio;
    QPixmap pixmap;
  };

  QPixmap render(const QColor& color, int side, qreal ratio);

  QSvgRenderer renderer_;
  std::vector<Rendering> kept_;
};

}  // namespace kestrova::ui
