/*
 * Tests the resampled path through its public calls: argument checks, segment layout, wrapping,
 * the independence of the prehistory, repeatability and the CPI ratio. Most expectations avoid
 * fixed random values: they use settings that force the layout, such as blocks of one month or one
 * huge block, or compare the path with its own anchor and sources. A few tests rely on what their
 * seed draws and assert that first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/simulation/historical_path.h"

namespace kestrova::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Month indices count year * 12 + month - 1, so January 2000 is 2000 * 12 = 24000.
constexpr int64_t january2000 = 24000;
// Long enough that the first block covers every horizon below for the seeds used.
constexpr int64_t oneLongBlock = 1'000'000'000;

using Runs = std::vector<std::pair<int64_t, int64_t>>;

// Collects the visited runs in call order, so a test can compare both their bounds and their
// sequence.
Runs runsOf(HistoricalPath& path, int64_t from, int64_t to) {
  Runs runs;
  path.visitSegments(from, to, [&](int64_t first, int64_t last) { runs.emplace_back(first, last); });
  return runs;
}

TEST(HistoricalPathTest, ChecksItsArgumentsInOrder) {
  struct Case {
    int64_t datasetMonths, horizonMonths, meanBlockMonths, prehistoryMonths;
    std::string message;
  };
  // Each row leaves the arguments checked later invalid as well, so its message proves the order
  // of the checks and not just their presence.
  const Case cases[] = {
      {0, 0, 0, -1, "Invalid argument (horizonMonths): Horizon must be positive: 0"},
      {0, 1, 0, -1, "Invalid argument (datasetMonths): Dataset must have at least one month: 0"},
      {12, 1, 0, -1, "Invalid argument (meanBlockMonths): Mean block length must be at least one month: 0"},
      {12, 1, 1, -1, "Invalid argument (prehistoryMonths): Prehistory must not be negative: -1"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(
        [&] {
          HistoricalPath::bootstrap(january2000, c.datasetMonths, c.horizonMonths, c.meanBlockMonths,
                                    c.prehistoryMonths, 7);
        },
        ThrowsMessage<ArgumentError>(StrEq(c.message)));
  }
}

// A mean of 1 fixes the number of segments whatever the seed draws, so the counts can be exact.
TEST(HistoricalPathTest, BlocksOfOneMonthMakeEveryMonthItsOwnSegment) {
  HistoricalPath plain = HistoricalPath::bootstrap(january2000, 600, 24, 1, 0, 11);
  EXPECT_EQ(plain.segmentStarts().size(), 24u);
  EXPECT_EQ(plain.segmentStarts().front(), 0);
  EXPECT_EQ(plain.segmentStarts().back(), 23);

  HistoricalPath withPrehistory = HistoricalPath::bootstrap(january2000, 600, 24, 1, 5, 11);
  // One segment at -5, boundaries at -4 to 0, and main months 1 to 23 make 1 + 5 + 23 = 29; month
  // 0 is counted once.
  EXPECT_EQ(withPrehistory.segmentStarts().size(), 29u);
  EXPECT_EQ(withPrehistory.segmentStarts().front(), -5);
  for (const int64_t source : withPrehistory.segmentSources()) {
    EXPECT_GE(source, january2000);
    EXPECT_LT(source, january2000 + 600);
  }
}

TEST(HistoricalPathTest, AMeanBlockTooLongToDrawIsOneBlock) {
  // From a mean of 2e16 months, 1 - 1/mean rounds to 1 and a drawn length would not be a number.
  for (const int64_t mean :
       {int64_t{20'000'000'000'000'000}, int64_t{4'000'000'000'000'000'000}, std::numeric_limits<int64_t>::max()}) {
    for (const int64_t seed : {0, 1, 7, 12345}) {
      EXPECT_THAT(HistoricalPath::bootstrap(january2000, 600, 480, mean, 0, seed).segmentStarts(), ElementsAre(0))
          << mean << " seed " << seed;
      // The prehistory leads into month 0, and the one block runs on to the horizon.
      HistoricalPath path = HistoricalPath::bootstrap(january2000, 600, 480, mean, 12, seed);
      // The chance of a new block is at most 5e-17 a month here, so none of these seeds breaks the
      // prehistory and its single segment covers the main months too.
      EXPECT_THAT(path.segmentStarts(), ElementsAre(-12)) << mean << " seed " << seed;
      // Month 479 lies 479 steps after the anchor, wrapped at the window's 600 months.
      EXPECT_EQ(path.sourceOf(479), january2000 + (path.anchorMonthIndex() - january2000 + 479) % 600);
    }
  }
}

TEST(HistoricalPathTest, ADatasetOfOneMonthIsTheSourceOfEveryMonth) {
  HistoricalPath path = HistoricalPath::bootstrap(january2000, 1, 36, 6, 12, 5);
  // Drawing from a window of one month can only give that month, and stepping either way wraps
  // onto it, so the result does not depend on the seed.
  for (int64_t month = -12; month < 36; ++month) EXPECT_EQ(path.sourceOf(month), january2000) << month;
  EXPECT_EQ(path.anchorDate(), DateTime::utc(2000, 1, 1));
}

TEST(HistoricalPathTest, ABlockWrapsFromTheLastMonthOfTheWindowToTheFirst) {
  HistoricalPath path = HistoricalPath::bootstrap(january2000, 12, 30, oneLongBlock, 0, 3);
  ASSERT_THAT(path.segmentStarts(), ElementsAre(0));
  const int64_t anchor = path.anchorMonthIndex();
  ASSERT_GT(anchor, january2000) << "the seed must start inside the window for the block to wrap";
  const int64_t last = january2000 + 11;
  // Twelve months from the anchor: up to the window's end, then on from its start.
  EXPECT_EQ(runsOf(path, 0, 11), (Runs{{anchor, last}, {january2000, anchor - 1}}));
  // The first path month past the window's end: with an anchor of 24004, months 0 to 7 read 24004
  // to 24011 and month 8 reads 24000.
  EXPECT_EQ(path.sourceOf(last - anchor + 1), january2000);
  // A run never spans more than the window.
  EXPECT_EQ(runsOf(path, 0, 23), (Runs{{anchor, last}, {january2000, last}, {january2000, anchor - 1}}));
  // A period that ends before it starts visits nothing.
  EXPECT_TRUE(runsOf(path, 5, 4).empty());
}

TEST(HistoricalPathTest, VisitsEachSegmentAsItsOwnRun) {
  HistoricalPath path = HistoricalPath::bootstrap(january2000, 600, 40, 1, 0, 21);
  const Runs runs = runsOf(path, 3, 6);
  // Runs are cut at segment starts, so four one-month blocks give four runs even if two neighbours
  // happened to draw consecutive sources.
  ASSERT_EQ(runs.size(), 4u);
  for (int64_t month = 3; month <= 6; ++month) {
    EXPECT_EQ(runs[month - 3], std::make_pair(path.sourceOf(month), path.sourceOf(month))) << month;
  }
  // Asked out of order, the lookup still finds the right segment (more than 8 segments: halving).
  EXPECT_EQ(path.sourceOf(39), path.segmentSources()[39]);
  // Jumping from month 39 back to 0 and on to 17 makes the remembered segment wrong each time,
  // which forces a search.
  EXPECT_EQ(path.sourceOf(0), path.segmentSources()[0]);
  EXPECT_EQ(path.sourceOf(17), path.segmentSources()[17]);
}

// Would fail if the prehistory took its draws from the main random source, since the later main
// blocks would then shift.
TEST(HistoricalPathTest, APrehistoryLeavesTheMainBlocksOfASeedAsTheyAre) {
  for (const int64_t seed : {1, 42, 987654321}) {
    HistoricalPath plain = HistoricalPath::bootstrap(january2000, 300, 120, 24, 0, seed);
    HistoricalPath withPrehistory = HistoricalPath::bootstrap(january2000, 300, 120, 24, 12, seed);
    EXPECT_EQ(plain.segmentStarts().front(), 0);
    EXPECT_EQ(withPrehistory.segmentStarts().front(), -12);
    // The anchor is the source of month 0, not of the first segment, so it must not move when
    // segments are put in front.
    EXPECT_EQ(withPrehistory.anchorMonthIndex(), plain.anchorMonthIndex());
    for (int64_t month = 0; month < 120; ++month) {
      EXPECT_EQ(withPrehistory.sourceOf(month), plain.sourceOf(month)) << "seed " << seed << " month " << month;
    }
  }
}

TEST(HistoricalPathTest, APrehistoryMonthLeadsIntoTheNextUnlessABlockStartsThere) {
  HistoricalPath path = HistoricalPath::bootstrap(january2000, 300, 24, 4, 36, 77);
  const std::vector<int64_t>& starts = path.segmentStarts();
  ASSERT_GT(starts.size(), 2u) << "the seed must start several prehistory blocks";
  // Ends at month -1, so the step into month 0 is checked as well: without a start at 0, the
  // prehistory has to lead into the main block's source.
  for (int64_t month = -36; month < 0; ++month) {
    // A month just before a segment start may be followed by any source, so there is nothing to
    // compare.
    if (std::find(starts.begin(), starts.end(), month + 1) != starts.end()) continue;
    EXPECT_EQ(path.sourceOf(month + 1), january2000 + (path.sourceOf(month) - january2000 + 1) % 300) << month;
  }
}

TEST(HistoricalPathTest, TheSameSeedGivesTheSamePath) {
  const HistoricalPath first = HistoricalPath::bootstrap(january2000, 1192, 480, 180, 12, 123456789);
  const HistoricalPath again = HistoricalPath::bootstrap(january2000, 1192, 480, 180, 12, 123456789);
  const HistoricalPath other = HistoricalPath::bootstrap(january2000, 1192, 480, 180, 12, 123456790);
  EXPECT_EQ(first.segmentStarts(), again.segmentStarts());
  EXPECT_EQ(first.segmentSources(), again.segmentSources());
  // Neighbouring seeds may share sources by chance in principle; this pair is known to differ.
  EXPECT_NE(first.segmentSources(), other.segmentSources());
}

// Levels from December 1999: 100, then +1 %, +2 % and +3 % a month; March 2000 is the last month.
CpiDataset risingCpi() {
  // December 1999 lies outside the sampled window but is needed, since January's change divides by
  // it.
  return CpiDataset::parse("date,level\n12/01/1999,100\n01/01/2000,101\n02/01/2000,103.02\n03/01/2000,106.1106\n");
}

// After a wrap from March to January, January's change is still measured from December and not
// from March, so the product depends only on which months are sampled.
TEST(HistoricalPathTest, CpiRatioMultipliesTheChangesOfTheSourceMonths) {
  const CpiDataset cpi = risingCpi();
  // One long block from one of January to March 2000, wrapping.
  HistoricalPath path = HistoricalPath::bootstrap(january2000, 3, 12, oneLongBlock, 0, 9);
  ASSERT_THAT(path.segmentStarts(), ElementsAre(0));
  EXPECT_EQ(path.cpiRatio(5, 5, cpi), 1.0);
  // Any three consecutive path months sample each month once: 1.01 * 1.02 * 1.03.
  EXPECT_NEAR(path.cpiRatio(0, 3, cpi), 1.01 * 1.02 * 1.03, 1e-12);
  // Covers path months 5 to 10, six months in a window of three, so each change counts twice.
  EXPECT_NEAR(path.cpiRatio(4, 10, cpi), 1.01 * 1.02 * 1.03 * 1.01 * 1.02 * 1.03, 1e-12);
  // Month 12 is past the horizon of 12 months, yet it can be read because the last segment has no
  // end.
  EXPECT_NEAR(path.cpiRatio(12, 0, cpi), 1 / path.cpiRatio(0, 12, cpi), 1e-15);
}

TEST(HistoricalPathTest, TheFirstCpiMonthChangesByNothing) {
  // January 2000 is the first CPI month here: its month before reads as itself.
  const CpiDataset cpi = CpiDataset::parse("date,level\n01/01/2000,101\n02/01/2000,103.02\n");
  HistoricalPath path = HistoricalPath::bootstrap(january2000, 1, 12, 1, 0, 1);
  // Each of the 11 runs divides the level of January by that of December 1999, which falls back to
  // January: 101 / 101 = 1.
  EXPECT_EQ(path.cpiRatio(0, 11, cpi), 1.0);
  const CpiDataset none = CpiDataset::parse("date,level\n");
  // Both levels are missing, and the expected index is that of the run's month, 24000, not of the
  // month before it, because the end level is read first.
  EXPECT_THAT([&] { path.cpiRatio(0, 1, none); },
              ThrowsMessage<StateError>(StrEq("CPI data not available for month index 24000")));
}

}  // namespace
}  // namespace kestrova::engine
