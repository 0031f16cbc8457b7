#pragma once

#include <string_view>

#include "app/shaping/projection_column.h"

// The header and the explanation of every projection column. The header is also the column's
// short label in the column picker, the chart's field chooser and the chart heading.
namespace kestrova::ui {

std::string_view projectionColumnLabel(app::ProjectionColumn column);
std::string_view projectionColumnTooltip(app::ProjectionColumn column);

}  // namespace kestrova::ui
