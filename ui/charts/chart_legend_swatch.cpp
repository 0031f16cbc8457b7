/*
 * Paints a legend mark into a small pixmap and puts it on a label made for the given parent.
 */
#include "ui/charts/chart_legend_swatch.h"

#include <QPainter>
#include <QPixmap>

#include "ui/text/plain_label.h"

namespace kestrova::ui {

QLabel* chartLegendSwatch(const QColor& color, bool dashed, QWidget* parent) {
  QPixmap pixmap(18, 3);
  // A new pixmap's contents are undefined, so the gap between dashes needs clearing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (dashed) {
    painter.fillRect(0, 0, 7, 3, color);
    painter.fillRect(11, 0, 7, 3, color);
  } else {
    painter.fillRect(0, 0, 18, 3, color);
  }
  QLabel* label = plainLabel(parent);
  label->setPixmap(pixmap);
  return label;
}

}  // namespace kestrova::ui
