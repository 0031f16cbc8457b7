/*
 * Builds a resampled path from random blocks of dataset months and answers which dataset month a
 * path month reads. bootstrap draws the main blocks forward from month 0, walks the prehistory
 * backwards from there, and joins both into parallel lists of ascending segment starts and their
 * sources. Lookups go through blockIndexFor, which finds and remembers a segment, and sourceIn,
 * which turns the distance from its start into a wrapped dataset month. cpiRatio multiplies price
 * changes over the runs that visitSegments reports.
 */
#include "engine/simulation/historical_path.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/base/random_source.h"
#include "engine/state/date_anchor.h"

namespace kestrova::engine {
namespace {

void requireAtLeast(int64_t value, int64_t least, const char* name, const char* message) {
  if (value < least) throw ArgumentError(invalidArgumentMessage(name, message, std::to_string(value)), name);
}

// The prehistory's own source, so that adding a prehistory leaves the main blocks of a seed as
// they are.
uint64_t prehistorySeed(int64_t seed) {
  // The arithmetic is unsigned, so it wraps on overflow and a negative seed also has a defined
  // result.
  const uint64_t mixed = static_cast<uint64_t>(seed) * 6364136223846793005ULL + 1442695040888963407ULL;
  return mixed & 0x7FFF'FFFF'FFFF'FFFFULL;
}

// Parallel lists: sources[i] is the dataset month read at path month starts[i], and the starts
// ascend.
struct Segments {
  std::vector<int64_t> starts;
  std::vector<int64_t> sources;
};

// A block draws its source first and its length second. Changing the order or number of draws
// changes the path a seed gives.
Segments mainBlocks(int64_t datasetMinMonthIndex, int64_t datasetMonths, int64_t horizonMonths, int64_t meanBlockMonths,
                    int64_t seed) {
  RandomSource random(static_cast<uint64_t>(seed));
  Segments blocks;
  const auto addBlock = [&](int64_t start) {
    blocks.starts.push_back(start);
    blocks.sources.push_back(datasetMinMonthIndex + random.nextInt(datasetMonths));
  };
  // Blocks of one month need no length, so only sources are drawn; sending this case through the
  // loop below would shift the sources of a seed.
  if (meanBlockMonths == 1) {
    for (int64_t month = 0; month < horizonMonths; ++month) addBlock(month);
    return blocks;
  }
  // From a mean of about 2^53 months, 1 - 1/mean rounds to 1: such a block never ends.
  const double logStay = std::log(1 - 1.0 / static_cast<double>(meanBlockMonths));
  for (int64_t month = 0; month < horizonMonths;) {
    addBlock(month);
    const double draw = random.nextDouble();
    // Inverts the geometric distribution: with a mean of 4, logStay is ln 0.75, about -0.288, and
    // a draw of 0.5 gives 2.41, rounded up to 3 months. A draw of 0 gives length 0, which the max
    // below lifts to 1 so that the loop moves on.
    const double length =
        logStay < 0 ? std::ceil(std::log(1 - draw) / logStay) : std::numeric_limits<double>::infinity();
    // A block that reaches the horizon ends the path; cut there, no length is too long to count.
    const int64_t remaining = horizonMonths - month;
    month += length < static_cast<double>(remaining) ? std::max<int64_t>(1, toInt64Checked(length)) : remaining;
  }
  return blocks;
}

}  // namespace

HistoricalPath::HistoricalPath(std::vector<int64_t> segmentStarts, std::vector<int64_t> segmentSources,
                               int64_t datasetMinMonthIndex, int64_t datasetMonths)
    : segmentStarts_(std::move(segmentStarts)),
      segmentSources_(std::move(segmentSources)),
      datasetMinMonthIndex_(datasetMinMonthIndex),
      datasetMonths_(datasetMonths) {
  // Runs after the lists are set, since both calls read them, and needs at least one segment. With
  // a prehistory, month 0 may lie in a later segment than the first, so it is looked up.
  lastSegmentIndex_ = blockIndexFor(0);
  anchorMonthIndex_ = sourceIn(lastSegmentIndex_, 0);
}

HistoricalPath HistoricalPath::bootstrap(int64_t datasetMinMonthIndex, int64_t datasetMonths, int64_t horizonMonths,
                                         int64_t meanBlockMonths, int64_t prehistoryMonths, int64_t seed) {
  requireAtLeast(horizonMonths, 1, "horizonMonths", "Horizon must be positive");
  requireAtLeast(datasetMonths, 1, "datasetMonths", "Dataset must have at least one month");
  requireAtLeast(meanBlockMonths, 1, "meanBlockMonths", "Mean block length must be at least one month");
  requireAtLeast(prehistoryMonths, 0, "prehistoryMonths", "Prehistory must not be negative");

  Segments main = mainBlocks(datasetMinMonthIndex, datasetMonths, horizonMonths, meanBlockMonths, seed);
  if (prehistoryMonths == 0) {
    return HistoricalPath(std::move(main.starts), std::move(main.sources), datasetMinMonthIndex, datasetMonths);
  }

  // Walk back from month 0: sources[j - 1] is the source of path month -j. A new block starts
  // at path month 1 - j when month -j does not lead into it.
  RandomSource random(prehistorySeed(seed));
  const double newBlockChance = 1.0 / static_cast<double>(meanBlockMonths);
  std::vector<int64_t> sources;
  std::vector<int64_t> boundaries;  // descending
  int64_t source = main.sources.front();
  for (int64_t j = 1; j <= prehistoryMonths; ++j) {
    // Each step back starts a new block with chance 1/mean, which gives the same mean length as
    // the forward draw. A mean of 1 takes no chance draw.
    if (meanBlockMonths == 1 || random.nextDouble() < newBlockChance) {
      source = datasetMinMonthIndex + random.nextInt(datasetMonths);
      // The fresh source belongs to month -j, so the break lies after it: at j = 3 month -3 gets
      // the new source and a segment starts at month -2.
      boundaries.push_back(1 - j);
    } else {
      // One month back inside the window; from the window's first month this wraps to its last.
      source = datasetMinMonthIndex + positiveMod(source - datasetMinMonthIndex - 1, datasetMonths);
    }
    sources.push_back(source);
  }
  const auto sourceOfPrehistoryOrZero = [&](int64_t pathMonth) {
    return pathMonth == 0 ? main.sources.front() : sources[-pathMonth - 1];
  };

  // The first segment starts at the oldest month, whose source was pushed last. Boundaries were
  // collected descending, so reading them in reverse keeps the starts ascending: 3 prehistory
  // months with boundaries 0 and -1 give starts -3, -1, 0.
  Segments path{{-prehistoryMonths}, {sources.back()}};
  for (auto boundary = boundaries.rbegin(); boundary != boundaries.rend(); ++boundary) {
    path.starts.push_back(*boundary);
    path.sources.push_back(sourceOfPrehistoryOrZero(*boundary));
  }
  // The main block at month 0 is already there: a boundary at 0 starts it, or the last
  // prehistory block runs on into it.
  for (size_t i = 1; i < main.starts.size(); ++i) {
    path.starts.push_back(main.starts[i]);
    path.sources.push_back(main.sources[i]);
  }
  return HistoricalPath(std::move(path.starts), std::move(path.sources), datasetMinMonthIndex, datasetMonths);
}

DateTime HistoricalPath::anchorDate() const {
  return calendarMonthStart(anchorMonthIndex_);
}

int64_t HistoricalPath::sourceOf(int64_t pathMonth) {
  return sourceIn(blockIndexFor(pathMonth), pathMonth);
}

// With a window of 12 months from 24000, a segment source of 24010 and a month 5 after its start,
// the offset is 15, which wraps to 3 and gives 24003.
int64_t HistoricalPath::sourceIn(size_t segment, int64_t pathMonth) const {
  const int64_t offset = segmentSources_[segment] + pathMonth - segmentStarts_[segment] - datasetMinMonthIndex_;
  return datasetMinMonthIndex_ + positiveMod(offset, datasetMonths_);
}

size_t HistoricalPath::blockIndexFor(int64_t pathMonth) {
  const size_t hint = lastSegmentIndex_;
  // The remembered segment still holds the month when it starts no later and the next one starts
  // after it. Months before the first start belong to segment 0, as they do in the searches below.
  const bool startsBefore = segmentStarts_[hint] <= pathMonth || (hint == 0 && pathMonth < segmentStarts_[0]);
  const bool nextStartsAfter = hint + 1 == segmentStarts_.size() || segmentStarts_[hint + 1] > pathMonth;
  if (startsBefore && nextStartsAfter) return hint;

  size_t segment = 0;
  if (segmentStarts_.size() > 8) {
    // upper_bound finds the first segment that starts after the month, so the one before it holds
    // the month.
    const auto after = std::upper_bound(segmentStarts_.begin(), segmentStarts_.end(), pathMonth);
    segment = after == segmentStarts_.begin() ? 0 : static_cast<size_t>(after - segmentStarts_.begin()) - 1;
  } else {
    segment = segmentStarts_.size() - 1;
    while (segment > 0 && segmentStarts_[segment] > pathMonth) --segment;
  }
  lastSegmentIndex_ = segment;
  return segment;
}

double HistoricalPath::cpiRatio(int64_t from, int64_t to, const CpiDataset& cpi) {
  if (from == to) return 1;
  if (to < from) return 1 / cpiRatio(to, from, cpi);
  const auto level = [&cpi](int64_t month) {
    if (const auto own = cpi.levelForMonthIndex(month); own && *own > 0) return *own;
    // With no nearest month the same month is looked up again, finds nothing, and ends in the
    // error below.
    const int64_t nearest = cpi.findNearestMonthIndex(month).value_or(month);
    if (const auto near = cpi.levelForMonthIndex(nearest); near && *near > 0) return *near;
    throw StateError("CPI data not available for month index " + std::to_string(month));
  };
  double ratio = 1;
  // Starts at from + 1 because the change into month `from` is already past: from 0 to 3 the
  // changes of path months 1, 2 and 3 count. Inside a run the changes cancel to the last level
  // over the level before the first month.
  visitSegments(from + 1, to, [&](int64_t first, int64_t last) {
    // Read in a statement of its own so that, when both levels are missing, the error names the
    // run's last month; the operands of a division have no fixed order.
    const double endLevel = level(last);
    ratio *= endLevel / level(first - 1);
  });
  return ratio;
}

}  // namespace kestrova::engine
