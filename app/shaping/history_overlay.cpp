/*
 * Builds the lines that lay recorded net worth over a plan's projection, together with a headline
 * that compares them. Dates become whole-day offsets from the first recorded point, and both lines
 * share that scale. buildHistoryOverlay starts the projection at the chosen anchor, converts both
 * lines to the display money, limits the horizon, cuts the projection there and asks verdictFor
 * for the texts. interpolate serves nearly every step and needs points in rising day order, so
 * recorded points and period summaries must arrive sorted by date.
 */
#include "app/shaping/history_overlay.h"

#include <algorithm>
#include <cmath>

#include "app/shaping/formatting.h"
#include "engine/state/date_anchor.h"

namespace kestrova::app {

using engine::DateTime;

namespace {

using Series = std::vector<HistoryOverlayPoint>;

// Keeps the date as its own calendar shows it and restamps it as UTC. UTC days here are all 24
// hours long, so the division in dayOffset comes out whole; local midnights can lie 23 or 25 hours
// apart when clocks change.
DateTime midnightUtcOf(const DateTime& moment) {
  const auto date = moment.calendarDate();
  return DateTime::utc(date.year, date.month, date.day);
}

// Whole days from the origin's calendar day to the moment's.
int64_t dayOffset(const DateTime& origin, const DateTime& moment) {
  // Counts calendar days, not elapsed time: 23:30 to 00:30 the next day is 1. Negative when the
  // moment falls before the origin.
  return midnightUtcOf(moment).difference(midnightUtcOf(origin)).count() / DateTime::microsecondsPerDay;
}

// Along the straight lines between the points; none outside them or with fewer than two.
std::optional<double> interpolate(const Series& series, double x) {
  if (series.size() < 2 || x < static_cast<double>(series.front().dayOffset) ||
      x > static_cast<double>(series.back().dayOffset)) {
    return std::nullopt;
  }
  for (size_t i = 1; i < series.size(); ++i) {
    const auto& right = series[i];
    // Stops at the first point on or after x, so x lies between it and the point before.
    if (static_cast<double>(right.dayOffset) < x) continue;
    const auto& left = series[i - 1];
    // Two points on one day would make the divisor below zero; the later one in the list wins.
    if (right.dayOffset == left.dayOffset) return right.netWorth;
    const double share =
        (x - static_cast<double>(left.dayOffset)) / static_cast<double>(right.dayOffset - left.dayOffset);
    // Between (0, 100) and (10, 200), x = 4 gives a share of 0.4 and the value 140.
    return left.netWorth + share * (right.netWorth - left.netWorth);
  }
  return std::nullopt;
}

// In today's money a value is divided by its inflation factor, unless that is exactly 0.
double inDisplayMoney(MoneyDisplayMode mode, double value, double factor) {
  return mode == MoneyDisplayMode::todayMoney && factor != 0 ? value / factor : value;
}

// When points are cut off, a new last point is computed at the horizon so the line ends exactly
// there. It is read from the full series, because the clipped one stops short of that day.
Series clippedAt(const Series& series, int64_t horizon) {
  Series clipped;
  std::copy_if(series.begin(), series.end(), std::back_inserter(clipped),
               [&](const auto& point) { return point.dayOffset <= horizon; });
  if (clipped.size() < series.size()) {
    if (const auto value = interpolate(series, static_cast<double>(horizon))) clipped.push_back({horizon, *value});
  }
  return clipped;
}

// The result is a raw offset that may lie before the last record or past the projection's end;
// buildHistoryOverlay limits it afterwards.
int64_t horizonOffset(HistoryOverlayHorizon horizon, const DateTime& origin, const DateTime& now,
                      const std::optional<DateTime>& retirementDay, int64_t lastDayOffset, const Series& projected) {
  const auto yearsAhead = [&](int64_t years) {
    const auto today = now.toUtc().calendarDate();
    return dayOffset(origin, DateTime::utc(today.year + years, today.month, today.day));
  };
  switch (horizon) {
    case HistoryOverlayHorizon::now: return dayOffset(origin, now);
    case HistoryOverlayHorizon::fiveYears: return yearsAhead(5);
    case HistoryOverlayHorizon::tenYears: return yearsAhead(10);
    case HistoryOverlayHorizon::twentyYears: return yearsAhead(20);
    case HistoryOverlayHorizon::retirement: return retirementDay ? dayOffset(origin, *retirementDay) : lastDayOffset;
    // Needs a projection with points, which the caller makes sure of by returning earlier when
    // there are fewer than two.
    case HistoryOverlayHorizon::longevity: return projected.back().dayOffset;
  }
  return lastDayOffset;
}

struct VerdictAndCaption {
  Verdict verdict;
  std::string caption;
};

// The anchor decides the question. From the latest record it looks ahead, comparing the projection
// at the horizon with the last actual value; from the first it looks back, comparing the last
// actual value with the projection for that same day. Both series must already be in display
// money. None when the day needed lies outside the projection.
std::optional<VerdictAndCaption> verdictFor(HistoryOverlayAnchor anchor, MoneyDisplayMode mode,
                                            const std::string& planName, const DateTime& origin,
                                            const HistoryActualPoint& anchorPoint, const HistoryActualPoint& lastPoint,
                                            const Series& actual, const Series& projected, int64_t horizon,
                                            int64_t lastDayOffset) {
  const bool latest = anchor == HistoryOverlayAnchor::latestSnapshot;
  const std::string caption = std::string("Projected from your ") +
                              (latest ? "latest recorded figures" : "earliest recorded figures") + " on " +
                              engine::dateText(anchorPoint.day) + ". " +
                              (mode == MoneyDisplayMode::futureMoney ? "Future money" : "Today's money") +
                              ". The plan sets one figure a year, so days in between are drawn as a straight line.";
  const double lastActual = actual.back().netWorth;
  if (latest) {
    const auto projectedValue = interpolate(projected, static_cast<double>(horizon));
    if (!projectedValue) return std::nullopt;
    const std::string byDay = engine::dateText(origin.add(std::chrono::days(horizon)));
    const auto delta = formatSignedDelta(formatCurrencyCompact, *projectedValue - lastActual);
    return VerdictAndCaption{
        {planName + " expects " + formatCurrencyCompact(*projectedValue) + " by " + byDay,
         delta ? *delta + " against where you are today" : "Level with where you are today", VerdictTone::neutral},
        caption};
  }
  const auto projectedValue = interpolate(projected, static_cast<double>(lastDayOffset));
  if (!projectedValue) return std::nullopt;
  const double difference = lastActual - *projectedValue;
  // Only the presence of the delta matters here, so the headline says "level" exactly when the
  // difference reads as zero. Otherwise the words carry the direction and the amount goes
  // unsigned: 120,000 against 100,000 gives "$20K ahead of".
  const std::string headline = formatSignedDelta(formatCurrencyCompact, difference)
                                   ? "You are " + formatCurrencyCompact(std::fabs(difference)) + " " +
                                         (difference > 0 ? "ahead of" : "behind") + " " + planName
                                   : "You are level with " + planName;
  return VerdictAndCaption{
      {headline,
       formatCurrencyCompact(lastActual) + " actual against " + formatCurrencyCompact(*projectedValue) +
           " projected on " + engine::dateText(lastPoint.day),
       VerdictTone::neutral},
      caption};
}

}  // namespace

HistoryOverlay buildHistoryOverlay(const std::vector<HistoryActualPoint>& actualPoints, HistoryOverlayAnchor anchor,
                                   MoneyDisplayMode mode, HistoryOverlayHorizon horizon, const std::string& planName,
                                   const engine::PlanProjectionRun* projection, const DateTime& now,
                                   const std::optional<DateTime>& retirementDay) {
  if (actualPoints.empty()) return {};
  const DateTime origin = actualPoints.front().day;
  const int64_t lastDayOffset = dayOffset(origin, actualPoints.back().day);
  // Returned whenever there are records but no projection to draw; it carries no lines.
  const HistoryOverlay fallback{.horizonDayOffset = lastDayOffset};
  if (projection == nullptr || projection->summaries.empty()) return fallback;
  const HistoryActualPoint& anchorPoint =
      anchor == HistoryOverlayAnchor::firstSnapshot ? actualPoints.front() : actualPoints.back();
  const int64_t anchorOffset = dayOffset(origin, anchorPoint.day);

  // The factor is 1 on the anchor day, so today's money means the money of that day.
  Series inflation{{anchorOffset, 1.0}};
  Series projected;
  for (const auto& summary : projection->summaries) {
    const int64_t offset = dayOffset(origin, summary.period.end);
    // The line starts at the anchor, so periods ending on or before it are left out. This also
    // keeps the anchor the earliest point in both series.
    if (offset <= anchorOffset) continue;
    inflation.push_back({offset, summary.relativeInflationIndex});
    projected.push_back({offset, inDisplayMoney(mode, summary.totalNetworth(), summary.relativeInflationIndex)});
  }
  const auto factorAt = [&](int64_t offset) {
    // Days outside the inflation series get a factor of 1. With the latest record as anchor,
    // earlier records therefore keep their recorded values; with the first, later ones are
    // divided, so 103,000 at a factor of 1.03 shows as 100,000.
    return interpolate(inflation, static_cast<double>(offset)).value_or(1.0);
  };
  projected.insert(projected.begin(),
                   {anchorOffset, inDisplayMoney(mode, anchorPoint.netWorth, factorAt(anchorOffset))});
  // Only the anchor itself is left, and one point makes no line.
  if (projected.size() < 2) return fallback;

  Series actual;
  for (const auto& point : actualPoints) {
    const int64_t offset = dayOffset(origin, point.day);
    actual.push_back({offset, inDisplayMoney(mode, point.netWorth, factorAt(offset))});
  }

  int64_t horizonDay = horizonOffset(horizon, origin, now, retirementDay, lastDayOffset, projected);
  // The order of the two limits matters. The horizon is first raised to the last record, then
  // lowered to the projection's end, so the end wins: with records up to day 400 and a projection
  // up to day 365, the horizon is 365.
  horizonDay = std::max(horizonDay, lastDayOffset);
  if (horizonDay >= projected.back().dayOffset) horizonDay = projected.back().dayOffset;
  // Happens, for example, when the latest record is from today and the horizon is now: the
  // projected line would have no length.
  if (horizonDay <= anchorOffset) return fallback;

  HistoryOverlay overlay{
      .projected = clippedAt(projected, horizonDay), .actual = actual, .horizonDayOffset = horizonDay};
  // Receives the uncut projection. When it gives none, the lines are still returned, without
  // verdict or caption.
  if (const auto judged = verdictFor(anchor, mode, planName, origin, anchorPoint, actualPoints.back(), actual,
                                     projected, horizonDay, lastDayOffset)) {
    overlay.verdict = judged->verdict;
    overlay.caption = judged->caption;
  }
  return overlay;
}

// The offset may fall between whole days; the limits of interpolate apply.
std::optional<double> projectedNetWorthAt(const std::vector<HistoryOverlayPoint>& points, double dayOffset) {
  return interpolate(points, dayOffset);
}

// Takes the latest retirement year among the given users and returns the first day of the year
// after it, so 2040 and 2043 give January 1, 2044. None without a plan or when no user has a
// retirement year.
std::optional<DateTime> planRetirementDay(const engine::FinancialPlan* plan,
                                          const std::vector<engine::UserProfile>& users) {
  if (plan == nullptr) return std::nullopt;
  std::optional<int64_t> latestYear;
  for (const auto& user : users) {
    const auto milestone = plan->milestones.forUser(user.id);
    if (milestone && milestone->retirementYear)
      latestYear = std::max(latestYear.value_or(*milestone->retirementYear), *milestone->retirementYear);
  }
  if (!latestYear) return std::nullopt;
  return DateTime::utc(*latestYear + 1, 1, 1);
}

}  // namespace kestrova::app
