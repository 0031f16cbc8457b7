/*
 * Builds the short texts and percentile picks that accompany simulation results. The main path
 * ranks the ending value of the fixed-return projection among the simulated runs: the ending
 * values are collected and sorted, the rank is computed and then put into words. Both sides must
 * be in the same kind of money, nominal or inflation-adjusted, or the rank means nothing. When
 * there is nothing to compare, the functions concerned return an empty optional or map.
 */
#include "app/shaping/simulation_notes.h"

#include <algorithm>

#include "app/shaping/formatting.h"
#include "app/shaping/percentile_rank.h"
#include "engine/base/numbers.h"
#include "engine/simulation/simulation_run_ranking.h"

namespace kestrova::app {

using engine::SimulationResult;
using engine::SimulationRunRankingBasis;

namespace {

bool contains(const std::vector<int>& percentiles, int percentile) {
  return std::find(percentiles.begin(), percentiles.end(), percentile) != percentiles.end();
}

// Lets a percentile be requested without assuming it was computed; an unlisted one comes back
// empty.
std::optional<int> ifListed(const std::vector<int>& percentiles, int percentile) {
  return contains(percentiles, percentile) ? std::optional(percentile) : std::nullopt;
}

// The ending value of the fixed-return path in the display money: 0 when it ran out.
std::optional<double> deterministicFinalNetWorth(MoneyDisplayMode mode, const engine::PlanProjectionRun& projection) {
  // Checked before the status, so a projection without summaries gives no value even when it is
  // marked out of funds.
  if (projection.summaries.empty()) return std::nullopt;
  if (projection.status == engine::PlanProjectionStatus::outOfFunds) return 0.0;
  const auto& last = projection.summaries.back();
  return projectSummaryMoneyValue(mode, last, last.totalNetworth());
}

// The ascending sort is required by percentileRankOf, which takes the position of the first
// greater value as a count.
std::vector<double> orderedFinalNetWorths(const SimulationResult& result, SimulationRunRankingBasis basis) {
  std::vector<double> values;
  for (const auto& run : result.runResults) {
    values.push_back(basis == SimulationRunRankingBasis::inflationAdjusted
                         ? engine::effectiveFinalNetWorthInflationAdjusted(run)
                         : engine::effectiveFinalNetWorth(run));
  }
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace

// The result is filled by position, so the order 25, 75, 50 must be kept.
PercentileBandSelection selectPercentileBand(const std::vector<int>& percentiles) {
  return {ifListed(percentiles, 25), ifListed(percentiles, 75), ifListed(percentiles, 50)};
}

// Reports the lowest percentile that reaches zero or less, with the first such year in the order
// of `years`; that is the earliest year only if they are passed in ascending order. If the 10th
// percentile hits zero in 2050 and the 25th in 2060, the text names 10% and 2050.
std::optional<std::string> percentileDepletionNotice(const std::vector<int>& percentiles,
                                                     const PercentileValues& valuesByYear,
                                                     const std::vector<int64_t>& years) {
  std::vector<int> ascending = percentiles;
  std::sort(ascending.begin(), ascending.end());
  for (const int percentile : ascending) {
    for (const int64_t year : years) {
      const auto ofYear = valuesByYear.find(year);
      if (ofYear == valuesByYear.end()) continue;
      const auto value = ofYear->second.find(percentile);
      if (value == ofYear->second.end() || value->second > 0) continue;
      return "At least " + std::to_string(percentile) + "% of runs are depleted from " + std::to_string(year) + ".";
    }
  }
  return std::nullopt;
}

std::vector<int> selectableScenarioPercentiles() {
  return {90, 75, 50, 25, 10};
}

std::map<int, engine::SimulationRunResult> mapPercentileRuns(const SimulationResult& result,
                                                             SimulationRunRankingBasis basis) {
  const auto ranked = engine::rankSimulationRuns(result.runResults, basis);
  std::map<int, engine::SimulationRunResult> runs;
  // Without runs there is no element to index below, so the map stays empty.
  if (ranked.empty()) return runs;
  for (const int percentile : yearlyPercentiles())
    runs.emplace(percentile, ranked[percentileIndex(percentile, ranked.size())]);
  return runs;
}

std::string simulationCrossReference(const SimulationResult* result) {
  const std::string lead = "Simulation answers a different question: this plan across many market paths, not one.";
  // A result with zero runs is worded like no result at all, which avoids quoting a success rate
  // based on nothing.
  if (result == nullptr || result->metrics.totalRuns == 0) return lead + " It has not been run for this plan yet.";
  return lead + " It put this plan at a " + formatPercent(result->metrics.successRate) + " success rate across " +
         describeRunCount(*result) + ".";
}

// Needs `values` in ascending order. The position equals the number of values not above `value`.
// For 10, 20, 30, 40, 50 and a value of 30 it is 3, giving 100 * 2 / 4 = 50; a value of 35 also
// gives 50.
std::optional<int64_t> percentileRankOf(const std::vector<double>& values, double value) {
  if (values.empty()) return std::nullopt;
  // A single value would make the divisor below zero, so the rank is either 100 or 0.
  if (values.size() == 1) return value >= values.front() ? 100 : 0;
  const auto firstGreater = std::find_if(values.begin(), values.end(), [&](double each) { return each > value; });
  const auto position = static_cast<double>(firstGreater - values.begin());
  // A value below all others would otherwise give a negative rank.
  if (position == 0) return 0;
  return engine::roundToInt64(100 * (position - 1) / static_cast<double>(values.size() - 1));
}

std::string ordinal(int64_t rank) {
  const int64_t lastTwo = rank % 100;
  // 11, 12 and 13 take "th" despite their last digit, and so does 111, hence the test on the last
  // two digits.
  if (lastTwo >= 11 && lastTwo <= 13) return std::to_string(rank) + "th";
  switch (rank % 10) {
    case 1: return std::to_string(rank) + "st";
    case 2: return std::to_string(rank) + "nd";
    case 3: return std::to_string(rank) + "rd";
    default: return std::to_string(rank) + "th";
  }
}

std::optional<std::string> deterministicPercentileNote(MoneyDisplayMode mode,
                                                       const engine::PlanProjectionRun* projection,
                                                       const SimulationResult* result) {
  if (projection == nullptr || result == nullptr || result->runResults.empty()) return std::nullopt;
  const std::optional<double> ending = deterministicFinalNetWorth(mode, *projection);
  if (!ending) return std::nullopt;
  // Must match the money mode used for the ending value above.
  const auto basis = mode == MoneyDisplayMode::todayMoney ? SimulationRunRankingBasis::inflationAdjusted
                                                          : SimulationRunRankingBasis::nominal;
  const std::vector<double> values = orderedFinalNetWorths(*result, basis);
  // The rank is empty only for an empty list, which the check on runResults has already ruled out.
  const std::string rank = ordinal(*percentileRankOf(values, *ending));
  // Ties do not count as higher. With runs ending at 0, 0, 5, 9 and a path ending at 0, the rank
  // is 33 and 2 ended higher.
  const auto higherCount = std::count_if(values.begin(), values.end(), [&](double value) { return value > *ending; });
  const std::string higher = higherCount == 0 ? "no run ended higher" : std::to_string(higherCount) + " ended higher";
  const std::string runs = describeRunCount(*result);
  if (projection->status == engine::PlanProjectionStatus::outOfFunds) {
    return "The Projection tab's fixed-return path also runs out of money — a " + formatCurrencyCompact(0) +
           " ending value, at the " + rank + " percentile of these " + runs + ", " + higher + ".";
  }
  return "The Projection tab's " + formatCurrencyCompact(*ending) + " ending value sits at the " + rank +
         " percentile of these " + runs + " — " + higher + ".";
}

}  // namespace kestrova::app
