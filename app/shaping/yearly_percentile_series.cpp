/*
 * Turns the yearly net worth of many simulation runs into one spread of values per year. Run
 * results are first reduced to plain vectors, in which a run that ran dry gets a date, and these
 * vectors plus the percentile list form the payload. From that payload alone,
 * computeYearlyPercentiles lines up the years of the runs, collects the samples of each year,
 * sorts them and picks one per percentile. Nominal and inflation-adjusted values take the same
 * path side by side.
 */
#include "app/shaping/yearly_percentile_series.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "app/shaping/percentile_rank.h"

namespace kestrova::app {

using engine::DateTime;

namespace {

// A failure for another reason, such as "min_final_net_worth", is not running dry, so that run
// adds no zeros after its last point.
bool ranDry(const engine::SimulationRunResult& run) {
  static constexpr std::string_view reasons[] = {"insufficient_funds", "run_exception",
                                                 "run_aborted_or_non_positive_final_net_worth"};
  return !run.success && run.terminationReason &&
         std::find(std::begin(reasons), std::end(reasons), *run.terminationReason) != std::end(reasons);
}

struct YearlySample {
  double value = 0;
  std::optional<DateTime> depletionDate;
  int64_t runIndex = 0;
};

// By value; among equal values dated samples first, earlier dates first; then by run index.
bool sampleBefore(const YearlySample& a, const YearlySample& b) {
  // The keys after the value only order equal values, so they can't change the value picked at a
  // rank; they make the sorted order independent of the input order as long as run indexes differ.
  if (a.value != b.value) return a.value < b.value;
  if (a.depletionDate.has_value() != b.depletionDate.has_value()) return a.depletionDate.has_value();
  if (a.depletionDate && a.depletionDate->microsecondsSinceEpoch() != b.depletionDate->microsecondsSinceEpoch()) {
    return a.depletionDate->isBefore(*b.depletionDate);
  }
  return a.runIndex < b.runIndex;
}

// Sorts the caller's samples in place. With 50, 210 and 310, percentile 50 has rank 1 and gives
// 210.
std::map<int, double> valuesAtPercentiles(std::vector<YearlySample>& samples, const std::vector<int>& percentiles) {
  std::map<int, double> values;
  // An empty list has no element to index, so the answer is an empty map.
  if (samples.empty()) return values;
  std::sort(samples.begin(), samples.end(), sampleBefore);
  for (const int percentile : percentiles) {
    values[percentile] = samples[percentileIndex(percentile, samples.size())].value;
  }
  return values;
}

}  // namespace

std::vector<int> yearlyPercentiles() {
  return {10, 25, 50, 75, 90};
}

std::vector<RunYearlyVector> buildYearlyRunVectors(const std::vector<engine::SimulationRunResult>& runResults) {
  std::vector<RunYearlyVector> vectors;
  for (const auto& run : runResults) {
    RunYearlyVector vector{.depleted = ranDry(run), .runIndex = run.runIndex};
    for (const auto& point : run.yearlyNetWorth.value_or(std::vector<engine::YearlyNetWorthPoint>{})) {
      vector.years.push_back(point.year);
      vector.nominalValues.push_back(point.nominalNetWorth);
      vector.realValues.push_back(point.inflationAdjustedNetWorth);
    }
    // Without points a run that didn't run dry adds to no year, while a dry one counts as 0 in
    // each year the other runs bring.
    if (vector.years.empty() && !vector.depleted) continue;
    if (vector.depleted)
      vector.depletionDate = run.terminationEventTime.value_or(run.lastSnapshotDate.value_or(run.endedAt));
    vectors.push_back(std::move(vector));
  }
  return vectors;
}

std::optional<YearlyPercentilePayload> yearlyPercentilePayload(
    const std::vector<engine::SimulationRunResult>& runResults) {
  auto vectors = buildYearlyRunVectors(runResults);
  // Also true for an empty list. Dry runs without points aren't enough, since they name no year to
  // place their zeros in.
  if (std::all_of(vectors.begin(), vectors.end(), [](const auto& vector) { return vector.years.empty(); })) {
    return std::nullopt;
  }
  return YearlyPercentilePayload{std::move(vectors), yearlyPercentiles()};
}

YearlyPercentileSeries computeYearlyPercentiles(const YearlyPercentilePayload& payload) {
  std::set<int64_t> allYears;
  for (const auto& vector : payload.vectors) allYears.insert(vector.years.begin(), vector.years.end());
  // The run count is the number of vectors, including runs that give no sample in some years.
  YearlyPercentileSeries series{.years = {allYears.begin(), allYears.end()},
                                .percentiles = payload.percentiles,
                                .runCount = static_cast<int64_t>(payload.vectors.size())};
  // Samples by the year's position in the sorted years.
  const auto positionOf = [&](int64_t year) {
    // Valid only for a year in the series; for another one the search would give the position of a
    // later year or the end.
    return static_cast<size_t>(std::lower_bound(series.years.begin(), series.years.end(), year) - series.years.begin());
  };
  std::vector<std::vector<YearlySample>> nominal(series.years.size());
  std::vector<std::vector<YearlySample>> real(series.years.size());
  constexpr size_t noPoint = SIZE_MAX;
  std::vector<size_t> pointAt(series.years.size());
  for (const auto& vector : payload.vectors) {
    // The array is reused, so without this reset a run would seem to have points left over from
    // the run before it.
    std::fill(pointAt.begin(), pointAt.end(), noPoint);
    // A repeated year keeps the later point.
    for (size_t i = 0; i < vector.years.size(); ++i) pointAt[positionOf(vector.years[i])] = i;
    const bool hasPoints = !vector.years.empty();
    // Takes the last element, not the largest, so the years of a run must ascend.
    const int64_t lastYear = hasPoints ? vector.years.back() : 0;
    for (size_t position = 0; position < series.years.size(); ++position) {
      if (const size_t point = pointAt[position]; point != noPoint) {
        nominal[position].push_back({vector.nominalValues[point], std::nullopt, vector.runIndex});
        real[position].push_back({vector.realValues[point], std::nullopt, vector.runIndex});
      } else if (vector.depleted && (!hasPoints || lastYear < series.years[position])) {
        // A dry run with points in 2038 and 2039 lands here for 2040 and 2041, but a gap between
        // its points gives no sample.
        nominal[position].push_back({0, vector.depletionDate, vector.runIndex});
        real[position].push_back({0, vector.depletionDate, vector.runIndex});
      }
    }
  }
  for (size_t position = 0; position < series.years.size(); ++position) {
    // The two kinds are ranked separately, so the same percentile may come from different runs in
    // each.
    series.nominalValues[series.years[position]] = valuesAtPercentiles(nominal[position], series.percentiles);
    series.realValues[series.years[position]] = valuesAtPercentiles(real[position], series.percentiles);
  }
  return series;
}

}  // namespace kestrova::app
