/*
 * Turns a list of run results into counts, rates, failure tallies and percentile figures. One pass
 * counts each run's criterion results and gathers why it failed; failed runs then also feed the
 * funding and execution error tallies. The pass rates are worked out from the finished counts, so
 * they come after that pass. The percentiles sort the runs' net worths separately, once for the
 * plain and once for the inflation adjusted figure.
 */
#include "engine/simulation/simulation_aggregator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"
#include "engine/simulation/double_total_order.h"
#include "engine/simulation/simulation_run_ranking.h"

namespace kestrova::engine {

namespace {

constexpr std::string_view runExceptionReason = "run_exception";
constexpr size_t sampleErrorCharacters = 300;
constexpr double percentileKeyTolerance = 1e-9;

// What one run's failed criterion results say about why it failed.
struct RunFailureFacts {
  // The run's own termination reason, or else the first reason text of a failed criterion that is
  // not empty.
  std::optional<std::string> effectiveReason;
  // Taken from the first failed criterion that names one, so a run adds at most one to the
  // category counts however many criteria repeat it.
  std::optional<std::string> fundingCategory;
};

// No runs give 0 rather than the NaN of 0 / 0.
double rate(int64_t count, int64_t total) {
  return total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(total);
}

// Counts each criterion result of the run into the metrics and gathers its failure facts.
RunFailureFacts countCriterionResults(const SimulationRunResult& run, SimulationMetrics& metrics) {
  // A termination reason that is present wins over the criterion reasons, even when its text is
  // empty; only a missing one lets the loop fill it in.
  RunFailureFacts facts{.effectiveReason = run.terminationReason};
  for (const auto& result : run.criterionResults) {
    if (result.passed) {
      ++metrics.criterionPassCount[result.criterionId];
      continue;
    }
    ++metrics.criterionFailCount[result.criterionId];
    ++metrics.failureReasonCounts[result.criterionId];
    if (!facts.effectiveReason && result.reason && !result.reason->empty()) facts.effectiveReason = result.reason;
    if (!facts.fundingCategory) {
      const Json* category = jsonread::find(result.details, "fundingFailureCategory");
      if (category != nullptr && category->is_string()) facts.fundingCategory = category->get<std::string>();
    }
  }
  return facts;
}

void countFailedRun(const SimulationRunResult& run, const RunFailureFacts& facts, SimulationMetrics& metrics) {
  // Counted before the return below, so a failed run with any reason can add its funding category.
  if (facts.fundingCategory) ++metrics.fundingFailureCountsByCategory[*facts.fundingCategory];
  // A missing reason compares unequal to the text, so such a run returns here as well.
  if (facts.effectiveReason != runExceptionReason) return;
  const std::string reason(runExceptionReason);
  ++metrics.executionErrorCountsByReason[reason];
  // The first sample found is kept. A run without a usable error text leaves the place open for a
  // later run, though it is still counted.
  if (metrics.executionErrorSamplesByReason.contains(reason)) return;
  if (auto sample = sampleErrorFor(run))
    metrics.executionErrorSamplesByReason.insertOrAssign(reason, std::move(*sample));
}

// Every criterion's pass rate: first the ids in the order of their first pass, then those that
// never passed in the order of their first failure.
OrderedMap<std::string, double> passRates(const SimulationMetrics& metrics) {
  OrderedMap<std::string, double> rates;
  const auto add = [&](const std::string& id) {
    const int64_t passes = metrics.criterionPassCount.contains(id) ? metrics.criterionPassCount.at(id) : 0;
    const int64_t failures = metrics.criterionFailCount.contains(id) ? metrics.criterionFailCount.at(id) : 0;
    rates.insertOrAssign(id, rate(passes, passes + failures));
  };
  for (const auto& [id, passes] : metrics.criterionPassCount) add(id);
  for (const auto& [id, failures] : metrics.criterionFailCount) {
    // Ids that passed at least once already have their rate; adding only the others keeps them
    // behind.
    if (!rates.contains(id)) add(id);
  }
  return rates;
}

OrderedMap<std::string, double> percentilesOf(const std::vector<double>& percentiles,
                                              const std::vector<SimulationRunResult>& runs,
                                              double (*effectiveValue)(const SimulationRunResult&)) {
  std::vector<double> samples;
  samples.reserve(runs.size());
  for (const auto& run : runs) samples.push_back(effectiveValue(run));
  // A plain < would break the strict ordering std::sort requires as soon as one sample is NaN; the
  // total order gives NaN a fixed place.
  std::sort(samples.begin(), samples.end(), [](double a, double b) { return compareTotalOrder(a, b) < 0; });

  OrderedMap<std::string, double> figures;
  const auto count = static_cast<int64_t>(samples.size());
  for (const double percentile : percentiles) {
    double figure = 0.0;
    if (count > 0) {
      // Ranks run from 0 to count - 1. With 4 samples, percentile 50 gives 0.5 * 3 = 1.5, which
      // rounds to index 2, the third smallest.
      const double position =
          count >= 2 ? std::clamp(percentile, 0.0, 100.0) / 100.0 * static_cast<double>(count - 1) : 0.0;
      const int64_t index = std::clamp<int64_t>(roundToInt64(position), 0, count - 1);
      figure = samples[static_cast<size_t>(index)];
    }
    // Percentiles that share a key, such as 50 and 50.0000000001, end up as one entry holding the
    // later figure.
    figures.insertOrAssign(percentileKey(percentile), figure);
  }
  return figures;
}

// The first `count` characters of UTF-8 `text`, none when it has no more than that.
std::optional<std::string> firstCharactersOfLonger(const std::string& text, size_t count) {
  // The cut is made at the byte where character number count + 1 starts, so no character is split.
  // For count 1 and a two-byte character followed by "a", the loop returns at byte 2 and keeps the
  // whole first character.
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every byte that does not continue a character starts one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) return text.substr(0, i);
  }
  return std::nullopt;
}

}  // namespace

SimulationMetrics SimulationAggregator::buildMetrics(const std::vector<double>& percentiles,
                                                     const std::vector<SimulationRunResult>& runs) const {
  SimulationMetrics metrics;
  metrics.totalRuns = static_cast<int64_t>(runs.size());
  metrics.successCount = std::count_if(runs.begin(), runs.end(), [](const auto& run) { return run.success; });
  metrics.failureCount = metrics.totalRuns - metrics.successCount;
  metrics.successRate = rate(metrics.successCount, metrics.totalRuns);
  metrics.failureRate = rate(metrics.failureCount, metrics.totalRuns);

  for (const auto& run : runs) {
    // Successful runs are counted here too, so a failed criterion in a run marked as a success
    // still lowers that criterion's pass rate.
    const RunFailureFacts facts = countCriterionResults(run, metrics);
    if (!run.success) countFailedRun(run, facts, metrics);
  }
  metrics.criterionPassRate = passRates(metrics);
  metrics.finalNetWorthPercentiles = percentilesOf(percentiles, runs, effectiveFinalNetWorth);
  metrics.finalNetWorthInflationAdjustedPercentiles =
      percentilesOf(percentiles, runs, effectiveFinalNetWorthInflationAdjusted);
  return metrics;
}

std::string percentileKey(double percentile) {
  const double nearest = std::round(percentile);
  // Going through an integer also drops the sign of -0.0, which gives "0".
  if (std::abs(percentile - nearest) <= percentileKeyTolerance) return std::to_string(toInt64Checked(nearest));
  return doubleText(percentile);
}

std::optional<std::string> sampleErrorFor(const SimulationRunResult& run) {
  for (const auto& result : run.criterionResults) {
    // Passed results are searched as well as failed ones.
    const Json* error = jsonread::find(result.details, "error");
    if (error == nullptr || error->is_null()) continue;
    const std::string text = jsonread::valueText(*error);
    // Trimming serves only the blank test; the text returned keeps its outer spaces, and they
    // count towards the 300 characters.
    if (trim(text).empty()) continue;
    if (auto cut = firstCharactersOfLonger(text, sampleErrorCharacters)) return *cut + "\u2026";
    return text;
  }
  return std::nullopt;
}

}  // namespace kestrova::engine
