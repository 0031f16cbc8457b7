#include "engine/runner/state/settled_tax_years.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(SettledTaxYearsTest, StateCarryforwardNeedsARegion) {
  SettledTaxYears settled({});
  settled.recordStateCapitalLossCarryforward(2026, "CA", {.longTerm = 300.0, .shortTerm = -10.0});
  const auto carried = settled.stateCapitalLossCarryforwardFor(2027);
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->regionCode, "CA");
  EXPECT_DOUBLE_EQ(carried->shortTerm, 0.0);
  settled.recordStateCapitalLossCarryforward(2026, std::nullopt, {});
  EXPECT_FALSE(settled.stateCapitalLossCarryforwardFor(2027));
}

// Years come in any order (the plan's history, then the run's years, each settling the one
// before): every look-up must find its own year among the others, and only it.
TEST(SettledTaxYearsTest, EachYearIsFoundWhateverOrderTheYearsCameIn) {
  SettledTaxYears settled({{.year = 2024, .magi = 240.0},
                           {.year = 2021, .magi = 210.0},
                           {.year = 2023, .magi = 230.0},
                           {.year = 2021, .magi = 211.0}});
  settled.recordCapitalLossCarryforward(2030, {.longTerm = 30.0});
  settled.recordCapitalLossCarryforward(2028, {.longTerm = 28.0});
  settled.recordTaxInflationIndex(2029, 1.29);
  settled.recordTaxInflationIndex(2027, 1.27);
  settled.recordTaxInflationIndex(2029, 1.5);

  struct Case {
    int64_t year;
    std::optional<double> lookbackMagi;
    std::optional<double> carriedLongTerm;
    std::optional<double> inflationIndex;
  };
  const Case cases[] = {
      {2022, std::nullopt, std::nullopt, std::nullopt},  // 2020 and 2021 never settled
      {2023, 211.0, std::nullopt, std::nullopt},         // the later entry of 2021 wins
      {2025, 230.0, std::nullopt, std::nullopt},
      {2026, 240.0, std::nullopt, std::nullopt},
      {2027, std::nullopt, std::nullopt, 1.27},
      {2029, std::nullopt, 28.0, 1.29},  // the first index of a year counts
      {2030, std::nullopt, std::nullopt, std::nullopt},
      {2031, std::nullopt, 30.0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto lookback = settled.irmaaLookbackMagi(c.year);
    EXPECT_EQ(lookback ? std::optional(lookback->magi) : std::nullopt, c.lookbackMagi) << c.year;
    if (lookback) {
      EXPECT_EQ(lookback->year, c.year - 2) << c.year;
    }
    const auto carried = settled.capitalLossCarryforwardFor(c.year);
    EXPECT_EQ(carried ? std::optional(carried->longTerm) : std::nullopt, c.carriedLongTerm) << c.year;
    EXPECT_EQ(settled.taxInflationIndexFor(c.year), c.inflationIndex) << c.year;
  }
}

}  // namespace
}  // namespace kestrova::engine
