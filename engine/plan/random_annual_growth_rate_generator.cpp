/*
 * Gives each calendar year one random growth rate and returns that same rate for every date in the
 * year. A request goes from generate to rateForDate, which tries the year last asked, and then to
 * rateForYear, which looks in a cache sorted by year and draws only when the year is new. The
 * random source is shared, so the order in which years are first asked decides which draws they
 * get.
 */
#include "engine/plan/random_annual_growth_rate_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// One Box-Muller step; only the cosine branch is used, so every draw costs two uniforms (more
// when the first comes out 0, whose logarithm is undefined).
double standardNormal(RandomSource& random) {
  double u1 = random.nextDouble();
  while (u1 == 0.0) u1 = random.nextDouble();
  const double u2 = random.nextDouble();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace

RandomAnnualGrowthRateGenerator::RandomAnnualGrowthRateGenerator(SharedRandomSourcePtr random, AssumptionKind kind,
                                                                 double mean, double stdDev,
                                                                 std::optional<double> minAnnualRate,
                                                                 std::optional<double> maxAnnualRate,
                                                                 bool compoundAnnualGrowth)
    : random_(std::move(random)),
      kind_(kind),
      mean_(mean),
      stdDev_(stdDev),
      minAnnualRate_(minAnnualRate),
      maxAnnualRate_(maxAnnualRate),
      compoundAnnualGrowth_(compoundAnnualGrowth) {
  if (stdDev < 0.0) throw ArgumentError("stdDev (" + doubleText(stdDev) + ") must be >= 0");
  // Compound growth takes the logarithm of 1 + mean, which is finite only above -1.
  if (compoundAnnualGrowth && mean <= -1.0) {
    throw ArgumentError("compound growth mean (" + doubleText(mean) + ") must be > -1");
  }
  // Equal bounds are accepted and fix every rate at that value.
  if (minAnnualRate && maxAnnualRate && *minAnnualRate > *maxAnnualRate) {
    throw ArgumentError("minAnnualRate (" + doubleText(*minAnnualRate) + ") must be <= maxAnnualRate (" +
                        doubleText(*maxAnnualRate) + ")");
  }
}

FinancialAssumption RandomAnnualGrowthRateGenerator::generate(const DateTime& date, const TimeSpan&) {
  return FinancialAssumption::ofRate(kind_, rateForDate(date));
}

double RandomAnnualGrowthRateGenerator::rateForDate(const DateTime& date) {
  // A run asks for many dates of one year in a row: those of the year last asked are known by
  // their time alone, without reading the calendar or the cache.
  if (date.isUtc() && lastYear_.span.contains(date.microsecondsSinceEpoch())) return lastYear_.rate;
  const int64_t year = date.year();
  const double rate = rateForYear(year);
  // The span is that of a UTC year, and a date not in UTC may show another year at the same
  // instant, so only UTC dates fill or use this shortcut.
  if (date.isUtc()) lastYear_ = {.span = utcYearSpan(year), .rate = rate};
  return rate;
}

double RandomAnnualGrowthRateGenerator::rateForYear(int64_t year) {
  constexpr size_t yearsUsually = 64;
  // This must come before the search, because reserving moves the storage and would leave the
  // found place dangling.
  if (rateByYear_.capacity() == 0) rateByYear_.reserve(yearsUsually);
  const auto place = std::lower_bound(rateByYear_.begin(), rateByYear_.end(), year,
                                      [](const std::pair<int64_t, double>& kept, int64_t y) { return kept.first < y; });
  if (place != rateByYear_.end() && place->first == year) return place->second;

  double rate = mean_;
  // Without deviation the rate is the mean, and nothing is drawn from the shared source.
  if (stdDev_ != 0.0) {
    const double z = standardNormal(random_->random());
    // With mean 0.07, deviation 0.1 and z = -1, compound growth gives 1.07 * exp(-0.1) - 1, about
    // -0.032, and the plain form gives -0.03.
    rate = compoundAnnualGrowth_ ? std::exp(std::log(1.0 + mean_) + stdDev_ * z) - 1.0 : mean_ + stdDev_ * z;
  }
  if (minAnnualRate_ && rate < *minAnnualRate_) {
    rate = *minAnnualRate_;
  } else if (maxAnnualRate_ && rate > *maxAnnualRate_) {
    rate = *maxAnnualRate_;
  }
  // The place found above keeps the years sorted, and the rate is stored after clamping, so later
  // requests get the same value.
  rateByYear_.insert(place, {year, rate});
  return rate;
}

Json RandomAnnualGrowthRateGenerator::toJson() const {
  Json params = Json::object();
  params["mean"] = mean_;
  params["stdDev"] = stdDev_;
  if (minAnnualRate_) params["minAnnualRate"] = *minAnnualRate_;
  if (maxAnnualRate_) params["maxAnnualRate"] = *maxAnnualRate_;
  Json json = Json::object();
  json["type"] = "random";
  json["params"] = std::move(params);
  return json;
}

}  // namespace kestrova::engine
