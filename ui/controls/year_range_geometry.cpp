/*
 * Converts between years and positions along a slider's track, using plain numbers and rectangles
 * and keeping no state. yearAtPosition() and yearTooltipAnchor() are opposite directions of one
 * mapping, so both go through usableTrack() and directed(); a change to one side must be matched
 * in the other. The range functions clamp two years and put them in order.
 */
#include "ui/controls/year_range_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/base/numbers.h"

namespace kestrova::ui {
namespace {

constexpr double tooltipGap = 8;

// Where along the usable track a share t in [0, 1] lies, mirrored right to left.
double directed(double t, bool rightToLeft) {
  return rightToLeft ? 1 - t : t;
}

int64_t roundedYear(double value, int64_t minYear, int64_t maxYear) {
  // NaN would pass through the clamp unchanged, so it is caught before the conversion to an
  // integer.
  if (!std::isfinite(value)) return minYear;
  const double clamped = std::clamp(value, static_cast<double>(minYear), static_cast<double>(maxYear));
  return engine::roundToInt64(clamped);
}

}  // namespace

YearRange effectiveYearRange(int64_t startYear, int64_t endYear, int64_t minYear, int64_t maxYear) {
  // If maxYear is below minYear, the upper bound becomes minYear, because std::clamp needs ordered
  // bounds. Within 2030 to 2050, the pair 2060 and 2020 becomes 2050 and 2030, returned as 2030 to
  // 2050.
  const int64_t start = std::clamp(startYear, minYear, std::max(minYear, maxYear));
  const int64_t end = std::clamp(endYear, minYear, std::max(minYear, maxYear));
  return {std::min(start, end), std::max(start, end)};
}

YearRange yearRangeFromValues(double first, double second, int64_t minYear, int64_t maxYear) {
  const int64_t a = roundedYear(first, minYear, maxYear);
  const int64_t b = roundedYear(second, minYear, maxYear);
  return {std::min(a, b), std::max(a, b)};
}

QRectF usableTrack(const QRectF& track, bool roundedEnds) {
  if (!roundedEnds) return track;
  const double inset = track.height() / 2;
  // Half the height is cut from each end: a track 100 wide and 10 high keeps 5 to 95. One narrower
  // than its height gets width 0, not a negative width.
  return {track.left() + inset, track.top(), std::max(0.0, track.width() - track.height()), track.height()};
}

std::optional<int64_t> yearAtPosition(std::optional<QPointF> position, std::optional<QRectF> track, bool roundedEnds,
                                      int64_t minYear, int64_t maxYear, bool rightToLeft) {
  if (!position || !track || track->width() <= 0) return std::nullopt;
  const QRectF usable = usableTrack(*track, roundedEnds);
  if (usable.width() <= 0) return minYear;
  // On that 5 to 95 track with years 2030 to 2050, x = 50 gives a share of 0.5 and so 2040; x = 5
  // gives 2030, or 2050 right to left.
  const double t = directed(std::clamp((position->x() - usable.left()) / usable.width(), 0.0, 1.0), rightToLeft);
  return engine::roundToInt64(static_cast<double>(minYear) + t * static_cast<double>(maxYear - minYear));
}

QPointF yearTooltipAnchor(int64_t year, std::optional<QRectF> track, bool roundedEnds, int64_t minYear, int64_t maxYear,
                          bool rightToLeft) {
  if (!track) return {};
  const QRectF usable = usableTrack(*track, roundedEnds);
  const double span = static_cast<double>(maxYear - minYear);
  // A range of a single year has no span to divide by, so its share is 0 before mirroring.
  const double t = directed(span == 0 ? 0 : static_cast<double>(year - minYear) / span, rightToLeft);
  return {usable.left() + t * usable.width(), track->top() - tooltipGap};
}

double yearTooltipLeft(double anchorX, double tooltipWidth, double sliderWidth) {
  // For a slider 200 wide and a tooltip 40 wide, an anchor at 10 gives 0 and one at 195 gives 160.
  // A tooltip wider than the slider starts at 0.
  return std::clamp(anchorX - tooltipWidth / 2, 0.0, std::max(0.0, sliderWidth - tooltipWidth));
}

}  // namespace kestrova::ui
