#pragma once

#include <QColor>
#include <QLabel>

namespace kestrova::ui {

// The mark of a line in a chart's legend, 18 by 3: solid, or dashed as two bars 4 apart.
QLabel* chartLegendSwatch(const QColor& color, bool dashed, QWidget* parent = nullptr);

}  // namespace kestrova::ui
