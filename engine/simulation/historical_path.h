#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/simulation/asked_period.h"
#include "engine/simulation/historical_cpi_dataset.h"

namespace kestrova::engine {

// The path months a period of the plan maps to.
struct HistoricalWindow {
  int64_t startK;
  int64_t endK;
};

// One resampled market history: every month of a plan (path month 0 is the plan's start month)
// and a short prehistory before it mapped onto a month of a dataset window of `datasetMonths`
// months from `datasetMinMonthIndex`. The path is a list of segments; each runs on through
// consecutive dataset months from its source, wrapping from the window's last month to its first,
// until the next segment starts (the last one without end).
//
// The lookup hint (the segment found last) makes in-order queries cheap and the path unsafe to
// share: a path and its generators belong to one run on one thread.
class HistoricalPath {
 public:
  // A stationary block bootstrap over path months -prehistoryMonths to horizonMonths - 1: blocks
  // with uniform random sources and geometric lengths of mean meanBlockMonths, drawn from a source
  // seeded with `seed`; the prehistory walks back from month 0 on a second source, so it never
  // changes the main blocks. ArgumentError naming the first bad argument, in this order:
  // horizonMonths < 1, datasetMonths < 1, meanBlockMonths < 1, prehistoryMonths < 0.
  static HistoricalPath bootstrap(int64_t datasetMinMonthIndex, int64_t datasetMonths, int64_t horizonMonths,
                                  int64_t meanBlockMonths, int64_t prehistoryMonths, int64_t seed);

  const std::vector<int64_t>& segmentStarts() const { return segmentStarts_; }
  const std::vector<int64_t>& segmentSources() const { return segmentSources_; }
  int64_t datasetMinMonthIndex() const { return datasetMinMonthIndex_; }
  int64_t datasetMonths() const { return datasetMonths_; }
  // The source of path month 0.
  int64_t anchorMonthIndex() const { return anchorMonthIndex_; }
  // The first day (UTC) of the anchor month.
  DateTime anchorDate() const;

  // The dataset month of a path month.
  int64_t sourceOf(int64_t pathMonth);

  // Calls visitor(first source month, last source month) for each run of consecutive dataset
  // months that covers the path months from `from` to `to`, in order; a block that wraps gives
  // two runs. Nothing is called when `to` is before `from`.
  template <typename Visitor>
  void visitSegments(int64_t from, int64_t to, Visitor&& visitor);

  // The price growth along the path from the end of path month `from` to the end of path month
  // `to`: the product of the month-over-month CPI changes of the source months in between (the
  // inverse when `to` is before `from`). A month without a positive level reads the level of its
  // nearest month; StateError "CPI data not available for month index <month>" without one.
  double cpiRatio(int64_t from, int64_t to, const CpiDataset& cpi);

  // The window of a period worked out last by a generator of the path, with what it was worked
  // out from: the period's end and length, and the plan's start.
  struct KeptWindow {
    AskedPeriod period;
    int64_t startMicros;
    bool startIsUtc;
    HistoricalWindow window;
  };
  std::optional<KeptWindow>& keptWindow() { return keptWindow_; }

 private:
  HistoricalPath(std::vector<int64_t> segmentStarts, std::vector<int64_t> segmentSources, int64_t datasetMinMonthIndex,
                 int64_t datasetMonths);

  size_t blockIndexFor(int64_t pathMonth);
  int64_t sourceIn(size_t segment, int64_t pathMonth) const;

  std::vector<int64_t> segmentStarts_;
  std::vector<int64_t> segmentSources_;
  int64_t datasetMinMonthIndex_;
  int64_t datasetMonths_;
  int64_t anchorMonthIndex_ = 0;
  size_t lastSegmentIndex_ = 0;
  std::optional<KeptWindow> keptWindow_;
};

template <typename Visitor>
void HistoricalPath::visitSegments(int64_t from, int64_t to, Visitor&& visitor) {
  if (to < from) return;
  size_t segment = blockIndexFor(from);
  while (from <= to) {
    const int64_t offset = sourceIn(segment, from) - datasetMinMonthIndex_;
    int64_t end = std::min(to, from + datasetMonths_ - 1 - offset);
    const bool hasNext = segment + 1 < segmentStarts_.size();
    if (hasNext) end = std::min(end, segmentStarts_[segment + 1] - 1);
    visitor(datasetMinMonthIndex_ + offset, datasetMinMonthIndex_ + offset + (end - from));
    from = end + 1;
    if (hasNext && from >= segmentStarts_[segment + 1]) ++segment;
  }
  lastSegmentIndex_ = segment;
}

}  // namespace kestrova::engine
