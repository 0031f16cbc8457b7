#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/simulation/simulation_run_result.h"

namespace kestrova::app {

// One simulation run's yearly net worth, for the spread of net worth across runs.
struct RunYearlyVector {
  std::vector<int64_t> years;
  std::vector<double> nominalValues;
  std::vector<double> realValues;
  // The run failed by running out of money, on an error, or aborted.
  bool depleted = false;
  // When a depleted run ran dry; none for the others.
  std::optional<engine::DateTime> depletionDate;
  int64_t runIndex = 0;

  bool operator==(const RunYearlyVector&) const = default;
};

// What the percentile worker gets.
struct YearlyPercentilePayload {
  std::vector<RunYearlyVector> vectors;
  std::vector<int> percentiles;

  bool operator==(const YearlyPercentilePayload&) const = default;
};

using PercentileValues = std::map<int64_t, std::map<int, double>>;

// Net worth at each asked percentile of each year, nominal and inflation-adjusted.
struct YearlyPercentileSeries {
  std::vector<int64_t> years;
  std::vector<int> percentiles;
  PercentileValues nominalValues;
  PercentileValues realValues;
  int64_t runCount = 0;

  bool isEmpty() const { return years.empty() || percentiles.empty(); }
};

// The percentiles the simulation page shows: 10, 25, 50, 75 and 90.
std::vector<int> yearlyPercentiles();

// The runs with yearly points or that ran dry, in their order.
std::vector<RunYearlyVector> buildYearlyRunVectors(const std::vector<engine::SimulationRunResult>& runResults);

// What a simulation's runs give the percentile worker; none when no run has a yearly point.
std::optional<YearlyPercentilePayload> yearlyPercentilePayload(
    const std::vector<engine::SimulationRunResult>& runResults);

// For every year, the sample at each percentile's rank among the runs that count in that year:
// runs with a point, and depleted runs after their last point (at 0). No interpolation.
YearlyPercentileSeries computeYearlyPercentiles(const YearlyPercentilePayload& payload);

}  // namespace kestrova::app
