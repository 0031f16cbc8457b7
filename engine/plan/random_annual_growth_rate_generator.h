#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/base/shared_random_source.h"
#include "engine/base/utc_year_span.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/financial_assumption_generator.h"

namespace kestrova::engine {

// Draws one annual rate per calendar year from a normal distribution around `mean` (log-normal
// when `compoundAnnualGrowth`), limited to the optional bounds, from the run's shared random
// source. A year's rate is drawn the first time the year is asked for and kept for as
// long as the generator lives, so everyone holding the generator sees the same rate.
class RandomAnnualGrowthRateGenerator : public JsonAssumptionGenerator {
 public:
  // Throws ArgumentError for a negative stdDev, a compound mean at or below -1 and crossed
  // bounds, in this order; NaN passes every check.
  RandomAnnualGrowthRateGenerator(SharedRandomSourcePtr random, AssumptionKind kind, double mean, double stdDev,
                                  std::optional<double> minAnnualRate = std::nullopt,
                                  std::optional<double> maxAnnualRate = std::nullopt,
                                  bool compoundAnnualGrowth = false);

  double mean() const { return mean_; }
  double stdDev() const { return stdDev_; }
  const std::optional<double>& minAnnualRate() const { return minAnnualRate_; }
  const std::optional<double>& maxAnnualRate() const { return maxAnnualRate_; }
  bool compoundAnnualGrowth() const { return compoundAnnualGrowth_; }

  // The value of the rate for the calendar year of `date`; the span does not matter. A bond
  // kind throws when the year's rate breaks its constraint.
  FinancialAssumption generate(const DateTime& date, const TimeSpan& timeSpan) override;
  AssumptionKind assumptionType() const override { return kind_; }
  // A year's rate is drawn once.
  bool keepsItsValues() const override { return true; }
  bool keepsOneValueAYear() const override { return true; }
  std::string_view generatorType() const override { return "random"; }
  // {"type": "random", "params": {"mean", "stdDev", then "minAnnualRate" and "maxAnnualRate"
  // when held}}; compounding follows from the kind and is not written.
  Json toJson() const override;

 private:
  // The year last asked for in UTC, by the span of time it covers, and its rate.
  struct LastYear {
    UtcYearSpan span;
    double rate = 0;
  };

  double rateForDate(const DateTime& date);
  double rateForYear(int64_t year);

  SharedRandomSourcePtr random_;
  AssumptionKind kind_;
  double mean_;
  double stdDev_;
  std::optional<double> minAnnualRate_;
  std::optional<double> maxAnnualRate_;
  bool compoundAnnualGrowth_;
  // The rates drawn so far, by year in ascending order: a run asks for a few dozen years, mostly
  // in order, so a short vector holds them where a hash map allocated a node for each.
  std::vector<std::pair<int64_t, double>> rateByYear_;
  LastYear lastYear_;
};

}  // namespace kestrova::engine
