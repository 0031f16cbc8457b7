#pragma once

#include <QSize>
#include <optional>

namespace kestrova::runner {

inline constexpr QSize minimumWindowSize{800, 600};

// The size of a window opened without saved bounds: 90 % of the display's width up to 1600 and
// 85 % of its height up to 1200, never below the minimum, in whole pixels. None without a display.
std::optional<QSize> defaultWindowSize(std::optional<QSize> displaySize);

}  // namespace kestrova::runner
