#include "engine/runner/setup/year_step_products.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::engine {
namespace {

// The factor of the nth segment asked for: each one distinct and inexact, so that a product taken
// in another order or over other segments shows.
double nthFactor(int n) {
  return 1 + 0.1 * n;
}

// Records the segments it is asked for.
struct RecordingFactor {
  std::vector<std::string> segments;

  double operator()(const DateTime& from, const DateTime& to, bool firstSegment) {
    segments.push_back(from.toIso8601String() + " to " + to.toIso8601String() + (firstSegment ? " first" : ""));
    return nthFactor(static_cast<int>(segments.size()));
  }
};

TEST(YearStepProductsTest, MultipliesTheWalksFactorsInOrderAndAsksForEachYearOnce) {
  YearStepProducts products(DateTime::utc(2025, 3, 1, 12));
  RecordingFactor factor;

  // Asked out of order: the product through 2028 walks from the anchor, the earlier years are
  // then remembered and a later one adds a single factor.
  const double through2026 = 1.0 * nthFactor(1);
  const double through2027 = through2026 * nthFactor(2);
  const double through2028 = through2027 * nthFactor(3);
  EXPECT_EQ(products.through(DateTime::utc(2028), factor), through2028);
  EXPECT_EQ(products.through(DateTime::utc(2026), factor), through2026);
  EXPECT_EQ(products.through(DateTime::utc(2027), factor), through2027);
  EXPECT_EQ(products.through(DateTime::utc(2029), factor), through2028 * nthFactor(4));
  EXPECT_EQ(factor.segments, (std::vector<std::string>{
                                 "2025-03-01T12:00:00.000Z to 2026-01-01T00:00:00.000Z first",
                                 "2026-01-01T00:00:00.000Z to 2027-01-01T00:00:00.000Z",
                                 "2027-01-01T00:00:00.000Z to 2028-01-01T00:00:00.000Z",
                                 "2028-01-01T00:00:00.000Z to 2029-01-01T00:00:00.000Z",
                             }));
}

TEST(YearStepProductsTest, NoJanuaryAfterTheAnchorsYearLeavesOne) {
  YearStepProducts products(DateTime::utc(2025, 1, 1));
  RecordingFactor factor;
  EXPECT_EQ(products.through(DateTime::utc(2025), factor), 1);
  EXPECT_EQ(products.through(DateTime::utc(2020), factor), 1);
  EXPECT_TRUE(factor.segments.empty());
}

TEST(YearStepProductsTest, TellsWhetherAJanuaryFirstLiesAfterTheAnchorAsTheDateItselfWould) {
  // Anchors on and around a year's turn, local ones included: under a zone west of UTC a local
  // evening of December 31 is already January 1 in UTC, so its own year is not the one that
  // decides.
  const std::vector<DateTime> anchors{
      DateTime::utc(2025, 12, 31, 23, 59, 59), DateTime::utc(2026),         DateTime::utc(2026, 1, 1, 0, 0, 0, 0, 1),
      DateTime::local(2025, 12, 31, 22),       DateTime::local(2026, 1, 1), DateTime::local(2026, 1, 1, 3),
      DateTime::utc(2026, 7, 1).toLocal(),
  };
  for (const DateTime& anchor : anchors) {
    const YearStepProducts products(anchor);
    for (int64_t year = 2024; year <= 2028; ++year) {
      EXPECT_EQ(products.startsAfterAnchor(year), DateTime::utc(year).isAfter(anchor))
          << anchor.toIso8601String() << " " << year;
    }
  }
}

TEST(YearStepProductsTest, ThroughAYearIsThroughItsJanuaryFirst) {
  YearStepProducts byDate(DateTime::utc(2025, 3, 1, 12));
  YearStepProducts byYear(DateTime::utc(2025, 3, 1, 12));
  RecordingFactor dateFactor;
  RecordingFactor yearFactor;
  for (const int64_t year : {2027, 2025, 2026, 2030}) {
    EXPECT_EQ(byYear.throughYear(year, yearFactor), byDate.through(DateTime::utc(year), dateFactor)) << year;
  }
  EXPECT_EQ(yearFactor.segments, dateFactor.segments);
}

}  // namespace
}  // namespace kestrova::engine
