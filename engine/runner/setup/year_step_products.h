#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// Products of one factor per calendar year carried from an anchor instant: the first factor
// covers the anchor to the next January 1, each later one a January 1 to the next. The product
// through one January 1 is the product through the one before times a single factor, multiplied
// in the order a walk from the anchor would multiply them, so it is that walk's double bit for
// bit while a run pays for each year once, however often and in whatever order it asks.
class YearStepProducts {
 public:
  explicit YearStepProducts(const DateTime& anchor)
      : anchor_(anchor), anchorYear_(anchor.year()), firstYearAfterAnchor_(anchor.toUtc().year() + 1) {}

  // Whether January 1 of `year` (UTC) lies after the anchor, read without building that date.
  bool startsAfterAnchor(int64_t year) const { return year >= firstYearAfterAnchor_; }

  // The product from 1 of the factors of every January 1 after the anchor's year through `step`,
  // itself a January 1. `segmentFactor(from, to, firstSegment)` gives the factor from `from`
  // (the anchor when `firstSegment`, else the January 1 before) to the January 1 `to`.
  template <typename SegmentFactor>
  double through(const DateTime& step, SegmentFactor&& segmentFactor) {
    return throughYear(step.year(), segmentFactor);
  }
  // The same through January 1 of `stepYear`.
  template <typename SegmentFactor>
  double throughYear(int64_t stepYear, SegmentFactor&& segmentFactor) {
    const int64_t boundaries = stepYear - anchorYear_;
    if (boundaries < 1) return 1;
    const auto count = static_cast<size_t>(boundaries);
    while (products_.size() < count) {
      const int64_t boundaryYear = anchorYear_ + 1 + static_cast<int64_t>(products_.size());
      const bool firstSegment = products_.empty();
      const DateTime from = firstSegment ? anchor_ : DateTime::utc(boundaryYear - 1);
      const double before = firstSegment ? 1.0 : products_.back();
      products_.push_back(before * segmentFactor(from, DateTime::utc(boundaryYear), firstSegment));
    }
    return products_[count - 1];
  }

 private:
  DateTime anchor_;
  int64_t anchorYear_;
  // January 1 (UTC) of this year and of every later one lies after the anchor, of none before.
  int64_t firstYearAfterAnchor_;
  // The product through January 1 of the anchor's year + 1 + i at i.
  std::vector<double> products_;
};

}  // namespace kestrova::engine
