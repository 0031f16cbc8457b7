#pragma once

// One spacing scale and one type scale for every screen, in device-independent pixels.
namespace kestrova::ui {

namespace Spacing {
inline constexpr int xs = 4;
inline constexpr int sm = 8;
inline constexpr int md = 12;
inline constexpr int lg = 16;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
}  // namespace Spacing

// Text sizes before the user's font scale; the style sheet names them as text roles.
namespace TypeScale {
inline constexpr double display = 30;
inline constexpr double headline = 24;
inline constexpr double title = 18;
inline constexpr double body = 14;
inline constexpr double label = 13;
inline constexpr double small = 12;
}  // namespace TypeScale

}  // namespace kestrova::ui
