/*
 * Turns a date and a time span into an annual inflation rate and a cumulative price index along
 * the resampled path. A new period goes from generate to compute, which takes the rate from the
 * period's window of path months and the index from the date alone; a repeated one comes from the
 * cache. Path and plan start are fixed at construction, so the cache key needs only the date and
 * the span.
 */
#include "engine/simulation/historical_inflation_generator.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/hash_combine.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// The path month whose end lies nearest to `date`: the date is laid onto the historical calendar
// by whole days from the plan's start and rounded to the nearer month start (its own on a tie).
// The last moment of a plan year thus counts all twelve of its months.
int64_t nearestPathMonthEnd(const DateTime& date, const DateTime& startDate, const DateTime& anchorDate) {
  const int64_t wholeDays = date.difference(startDate).count() / DateTime::microsecondsPerDay;
  const DateTime historical = anchorDate.add(DateTime::Duration(wholeDays * DateTime::microsecondsPerDay));
  const DateTime monthStart = DateTime::utc(historical.year(), historical.month());
  // In December this asks for month 13, which has to roll over into January of the next year.
  const DateTime nextMonthStart = DateTime::utc(historical.year(), historical.month() + 1);
  const bool nextIsNearer = nextMonthStart.difference(historical) < historical.difference(monthStart);
  // With a plan start of 1 January 2030 and an anchor of 1 January 2001, 31 December 2030 is 364
  // days in: 31 December 2001, one day from the next month start, so 0 * 12 + 11 + 1 = 12.
  return (historical.year() - anchorDate.year()) * 12 + (historical.month() - anchorDate.month()) +
         (nextIsNearer ? 1 : 0);
}

}  // namespace

HistoricalInflationGenerator::HistoricalInflationGenerator(std::shared_ptr<HistoricalPath> path,
                                                           const DateTime& startDate,
                                                           const HistoricalDatasetFolder& folder)
    : mapping_(std::move(path), startDate), cpi_(folder.cpi()) {}

size_t HistoricalInflationGenerator::CacheKeyHash::operator()(const CacheKey& key) const {
  size_t seed = std::hash<int64_t>{}(key.dateMicros);
  seed = hashCombine(seed, static_cast<size_t>(key.unit));
  return hashCombine(seed, std::hash<int64_t>{}(key.scaledUnits));
}

FinancialAssumption HistoricalInflationGenerator::generate(const DateTime& date, const TimeSpan& timeSpan) {
  const CacheKey key{date.microsecondsSinceEpoch(), timeSpan.unit, roundToInt64(timeSpan.numOfUnits * 1e9)};
  if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
  // compute runs before emplace, so a call that throws leaves no entry behind.
  return cache_.emplace(key, compute(date, timeSpan)).first->second;
}

FinancialAssumption HistoricalInflationGenerator::compute(const DateTime& date, const TimeSpan& timeSpan) const {
  // Negated so that a NaN length is refused as well.
  if (!(spanInYears(timeSpan) > 0)) {
    throw ArgumentError(invalidArgumentMessage("timeSpan", "Time span must be positive", timeSpan.toString()),
                        "timeSpan");
  }
  const auto [startK, endK] = mapping_.historicalWindow(date, timeSpan);
  HistoricalPath& path = mapping_.path();
  // The ratio starts at startK - 1 because month startK's growth is measured from the end of the
  // month before. Two months at 2 % give 1.0404, raised to 12 / 2 = 6, less 1: about 26.8 %.
  const double ratio = path.cpiRatio(startK - 1, endK, *cpi_);
  const double rate = std::pow(ratio, 12.0 / static_cast<double>(endK - startK + 1)) - 1;
  const int64_t indexMonth = nearestPathMonthEnd(date, mapping_.startDate(), path.anchorDate());
  return FinancialAssumption::inflation(rate, path.cpiRatio(0, indexMonth, *cpi_));
}

}  // namespace kestrova::engine
