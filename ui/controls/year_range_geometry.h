#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <utility>

// Where years lie on the year range slider's track, as pure functions of its geometry.
namespace kestrova::ui {

struct YearRange {
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const YearRange&) const = default;
};

// Both years clamped into [minYear, maxYear], the smaller first.
YearRange effectiveYearRange(int64_t startYear, int64_t endYear, int64_t minYear, int64_t maxYear);

// Thumb values to years: each rounded to the nearest whole year (halves away from zero),
// clamped into the bounds, the smaller first.
YearRange yearRangeFromValues(double first, double second, int64_t minYear, int64_t maxYear);

// The stretch of the track the thumbs' centres run along: with rounded ends, the track less half
// its height at each end, never narrower than nothing.
QRectF usableTrack(const QRectF& track, bool roundedEnds);

// The year under `position` on the usable track, nearest whole year; left of it `minYear`, right
// of it `maxYear`, mirrored right to left. None without a position or a track wider than 0.
std::optional<int64_t> yearAtPosition(std::optional<QPointF> position, std::optional<QRectF> track, bool roundedEnds,
                                      int64_t minYear, int64_t maxYear, bool rightToLeft);

// The point a year's tooltip stands on: above the year on the usable track, 8 over the track's
// top. The origin without a track.
QPointF yearTooltipAnchor(int64_t year, std::optional<QRectF> track, bool roundedEnds, int64_t minYear, int64_t maxYear,
                          bool rightToLeft);

// The left edge of a tooltip centred on `anchorX`, moved sideways to stay inside the slider.
double yearTooltipLeft(double anchorX, double tooltipWidth, double sliderWidth);

}  // namespace kestrova::ui
