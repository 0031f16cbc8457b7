/*
 * Gives the dividend yield of a simulated period by replaying history. The period is mapped to a
 * window of historical months, the path splits that window into segments, and the yields found in
 * them are averaged. The constructor first makes sure the dataset has dividend yields and then
 * takes the folder's shared index. The yield of the last period is kept, so generating changes the
 * object.
 */
#include "engine/simulation/historical_dividend_yield_generator.h"

#include <string>

#include "engine/base/errors.h"

namespace kestrova::engine {

HistoricalDividendYieldGenerator::HistoricalDividendYieldGenerator(std::shared_ptr<HistoricalPath> path,
                                                                   const DateTime& startDate,
                                                                   double fallbackDividendYield,
                                                                   const HistoricalDatasetFolder& folder)
    : mapping_(std::move(path), startDate), fallbackDividendYield_(fallbackDividendYield) {
  // False also for a column that is present but holds no number.
  if (!folder.performance()->hasValues(dividendYieldColumn)) {
    throw ArgumentError("Historical financial performance dataset has no \"" + std::string(dividendYieldColumn) +
                        "\" column. Regenerate it with `make generate-market` in services/finance_engine/tool/python.");
  }
  index_ = folder.dividendYieldIndex();
}

FinancialAssumption HistoricalDividendYieldGenerator::generate(const DateTime& date, const TimeSpan& timeSpan) {
  const AskedPeriod period = AskedPeriod::of(date, timeSpan);
  // Asking again for the same period reuses its yield; a different period replaces it.
  if (!last_ || last_->period != period) last_ = LastPeriod{.period = period, .yield = yieldOver(date, timeSpan)};
  return FinancialAssumption::dividendYield(last_->yield);
}

double HistoricalDividendYieldGenerator::yieldOver(const DateTime& date, const TimeSpan& timeSpan) {
  const auto [startK, endK] = mapping_.historicalWindow(date, timeSpan);
  MonthlyDividendYieldIndex::Aggregate total;
  mapping_.path().visitSegments(startK, endK, [&](int64_t first, int64_t last) {
    const MonthlyDividendYieldIndex::Aggregate part = index_->aggregate(first, last);
    // Adds counts and sums rather than averaging the segments, so each value weighs the same:
    // 0.002 and 0.004 in one segment and 0.006 in another give 0.012 / 3 = 0.004, not 0.0045.
    total.count += part.count;
    total.sum += part.sum;
  });
  // A window without yields has a count of zero, and the fallback avoids dividing by it.
  return total.count > 0 ? total.sum / static_cast<double>(total.count) : fallbackDividendYield_;
}

}  // namespace kestrova::engine
