/*
 * Checks how a comparison row derives its years and figures from a run, and which verdict and
 * footnote a set of rows yields. The helpers build runs holding dates and one yearly period per
 * year, plus a status and a stop date for a shortfall. The verdict and footnote cases give a row
 * its ending and success rate directly, so they do not depend on planComparisonRow, which has its
 * own test. The verdict cases share one table and are held against whole expected verdicts at a
 * target of 0.9.
 */
#include "ui/text/plan_comparison.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using app::Verdict;
using app::VerdictTone;
using engine::DateTime;

// A run from 2026 to `endYear` with one summary a year; with `stopYear` it ran out that year.
std::shared_ptr<const engine::PlanProjectionRun> runTo(int64_t endYear,
                                                       std::optional<int64_t> stopYear = std::nullopt) {
  // endDate keeps the planned horizon even when the run stops before it, so a shortfall can be
  // told from a shorter plan.
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(endYear, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)});
  // The stop year itself gets a summary: runTo(2065, 2041) holds 16 of them, 2026 to 2041, while
  // runTo(2065) holds 40.
  for (int64_t year = 2026; year <= stopYear.value_or(endYear); ++year) {
    run->summaries.push_back(
        engine::ProjectionPeriodSummary{.period = engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())});
  }
  // Status and stop date are set together. The stop falls in the middle of the year, so its year
  // is also the year of the last summary.
  if (stopYear) {
    run->status = engine::PlanProjectionStatus::outOfFunds;
    run->stoppedAt = DateTime::utc(*stopYear, 7, 1);
  }
  return run;
}

// Builds a row without a converter or a simulation. The name also serves as the id, so the rows of
// one case need different names to be told apart in the expected texts.
PlanComparisonRow row(std::string name, std::shared_ptr<const engine::PlanProjectionRun> run,
                      std::optional<double> ending = std::nullopt, std::optional<double> rate = std::nullopt) {
  return {.id = name, .name = name, .projection = std::move(run), .endingNetWorth = ending, .successRate = rate};
}

TEST(PlanComparisonRowTest, YearsFollowTheRunAndItsShortfall) {
  const PlanComparisonRow lasting = row("A", runTo(2065));
  // Both ends count: 2065 - 2026 + 1 = 40.
  EXPECT_EQ(lasting.yearsCovered(), 40);
  EXPECT_EQ(lasting.firstShortfallYear(), std::nullopt);
  EXPECT_TRUE(lasting.lastsFullHorizon());

  const PlanComparisonRow shortRow = row("B", runTo(2065, 2041));
  EXPECT_EQ(shortRow.firstShortfallYear(), 2041);
  // The shortfall year counts as covered, so 2026 to 2041 makes 16 years although the money ran
  // out during the last of them.
  EXPECT_EQ(shortRow.yearsCovered(), 16);
  EXPECT_FALSE(shortRow.lastsFullHorizon());

  // A run without a single year counts as no projection at all.
  auto empty = std::make_shared<engine::PlanProjectionRun>(*runTo(2065));
  // The copy keeps its dates and its status, so the missing summaries alone must make the row
  // count as unprojected.
  empty->summaries.clear();
  for (const PlanComparisonRow& none : {row("C", nullptr), row("D", empty)}) {
    EXPECT_FALSE(none.hasProjection()) << none.name;
    EXPECT_EQ(none.yearsCovered(), std::nullopt) << none.name;
    EXPECT_FALSE(none.lastsFullHorizon()) << none.name;
  }
}

TEST(PlanComparisonRowTest, TakesTheLastYearInDisplayMoneyAndOnlyASimulationWithRuns) {
  // A changeable copy, since runTo hands out a pointer to const.
  auto run = std::make_shared<engine::PlanProjectionRun>(*runTo(2028));
  // Of the three summaries, 2026 to 2028, only the last gets a net worth, so the expected 250,000
  // can come from no other year.
  run->summaries.back().networthByOwner = {{"u1", 500'000.0}};
  // The converter halves: the row must hold what it gave for the last year only.
  const DisplayValue halve = [](const engine::ProjectionPeriodSummary& summary, double value) {
    EXPECT_EQ(summary.period.start.year(), 2028);
    return value / 2;
  };
  engine::SimulationResult simulated{.scenario = engine::SimulationScenario(), .runDate = DateTime::utc(2026)};
  // The total of runs is what makes the rate count; the result without runs below carries the same
  // 0.7 and must yield none.
  simulated.metrics.totalRuns = 10;
  simulated.metrics.successRate = 0.7;
  const PlanComparisonRow made = planComparisonRow("p1", "Base", run, &simulated, halve);
  EXPECT_EQ(made.endingNetWorth, 250'000.0);
  EXPECT_EQ(made.successRate, 0.7);

  engine::SimulationResult noRuns{.scenario = engine::SimulationScenario(), .runDate = DateTime::utc(2026)};
  // totalRuns is left at its default here, so this rate must not reach the row.
  noRuns.metrics.successRate = 0.7;
  EXPECT_EQ(planComparisonRow("p1", "Base", nullptr, &noRuns, halve).successRate, std::nullopt);
  // Without a run there is no last year to convert, so the ending stays absent instead of becoming
  // zero.
  EXPECT_EQ(planComparisonRow("p1", "Base", nullptr, nullptr, halve).endingNetWorth, std::nullopt);
}

// Pins the order of choice. A single plan gets its own projection verdict and its rate of 0.5 is
// ignored, so that wording must stay in step with projectionVerdictFor. With several plans the
// fixed-return paths decide until two rows carry a rate: a lone 0.95 still leaves the path texts
// in place.
TEST(PlanComparisonVerdictTest, ComparesPathsOrSimulationsAsTheRowsAllow) {
  struct Case {
    const char* name;
    std::vector<PlanComparisonRow> rows;
    Verdict expected;
  };
  // The numbers behind the less obvious cases: ends of 400 and 1000 leave B $600 above A; 999.8 -
  // 0.2 = 999.6 is shown as $1000, while a gap of 0.3 counts as level. Of the shortfalls 2050,
  // 2044 and 2044 the first row with the earliest year is named, which is B. Horizons of 2060 and
  // 2070 give 2070. A rate of exactly 0.9 clears the target.
  const std::vector<Case> cases = {
      {"nothing ran yet",
       {row("A", nullptr), row("B", nullptr)},
       {"Working out how these scenarios compare…", std::nullopt, VerdictTone::neutral}},
      {"one plan gives its own projection verdict, simulated or not",
       {row("Retirement", runTo(2065), 2'000'000, 0.5)},
       {"Money lasts through 2065 on this fixed-return path.", "$2.00M left at the end", VerdictTone::positive}},
      {"all run out: the earliest shortfall, first row on a tie",
       {row("A", runTo(2065, 2050)), row("B", runTo(2065, 2044)), row("C", runTo(2065, 2044))},
       {"Every scenario runs out early on this fixed-return path.", "Earliest shortfall 2044 in B",
        VerdictTone::negative}},
      {"only one lasts",
       {row("A", runTo(2065, 2050)), row("B", runTo(2065)), row("C", nullptr)},
       {"Only B lasts the full horizon on this fixed-return path.", "Earliest shortfall 2050 in A",
        VerdictTone::caution}},
      {"two of three last",
       {row("A", runTo(2065, 2050)), row("B", runTo(2065)), row("C", runTo(2070))},
       {"2 of 3 scenarios last the full horizon on this fixed-return path.", "Earliest shortfall 2050 in A",
        VerdictTone::caution}},
      {"all last: the latest horizon and the spread of the ends",
       {row("A", runTo(2060), 400), row("B", runTo(2070), 1000)},
       {"Every scenario lasts through 2070 on this fixed-return path.", "B ends $600 above A", VerdictTone::positive}},
      {"ends whose gap rounds to a thousand are not level",
       {row("A", runTo(2060), 0.2), row("B", runTo(2060), 999.8)},
       {"Every scenario lasts through 2060 on this fixed-return path.", "B ends $1000 above A", VerdictTone::positive}},
      {"ends less than half a dollar apart are level",
       {row("A", runTo(2060), 100.3), row("B", runTo(2060), 100)},
       {"Every scenario lasts through 2060 on this fixed-return path.", "A and B end level", VerdictTone::positive}},
      {"one simulation is not enough to compare rates",
       {row("A", runTo(2065, 2050), std::nullopt, 0.95), row("B", runTo(2065))},
       {"Only B lasts the full horizon on this fixed-return path.", "Earliest shortfall 2050 in A",
        VerdictTone::caution}},
      {"no simulated plan clears the target",
       {row("A", runTo(2065), 1, 0.5), row("B", runTo(2065), 1, 0.8), row("C", runTo(2065), 1, 0.7)},
       {"No simulated scenario clears your 90% target.", "B comes closest at 80.0%", VerdictTone::caution}},
      {"exactly one clears, at the target itself",
       {row("A", runTo(2065), 1, 0.5), row("B", runTo(2065), 1, 0.9)},
       {"B is the only simulated scenario that clears your 90% target.", "B 90.0% · A 50.0%", VerdictTone::positive}},
      {"several clear",
       {row("A", runTo(2065), 1, 0.92), row("B", runTo(2065), 1, 0.97), row("C", runTo(2065), 1, 0.3)},
       {"2 of 3 simulated scenarios clear your 90% target.", "B is highest at 97.0%", VerdictTone::positive}},
  };
  // The target goes in as a fraction and appears in the texts as 90%.
  for (const Case& c : cases) EXPECT_EQ(planComparisonVerdict(c.rows, 0.9), c.expected) << c.name;
}

// No footnote is due for a single plan, for plans that have not run, or when each compared plan is
// simulated. In the mixed case C has a rate but no projection and is left out of both numbers,
// which gives 1 of 2 and not 2 of 3.
TEST(PlanComparisonFootnoteTest, SaysHowManyPlansWereSimulated) {
  EXPECT_EQ(planComparisonFootnote({row("A", runTo(2065))}), std::nullopt);
  // Two rows are not enough by themselves; they need projections before there is anything to
  // compare.
  EXPECT_EQ(planComparisonFootnote({row("A", nullptr), row("B", nullptr)}), std::nullopt);
  EXPECT_EQ(planComparisonFootnote({row("A", runTo(2065)), row("B", runTo(2065))}),
            "These are single fixed-return paths. Run a simulation on a plan to compare how often each survives.");
  // A rate on a plan without a projection does not count as simulated.
  EXPECT_EQ(planComparisonFootnote({row("A", runTo(2065), 1, 0.9), row("B", runTo(2065)), row("C", nullptr, 1, 0.9)}),
            "1 of 2 scenarios have been simulated; the rest are compared on their fixed-return path only.");
  // Both plans have a rate, so neither is compared on its fixed-return path only.
  EXPECT_EQ(planComparisonFootnote({row("A", runTo(2065), 1, 0.9), row("B", runTo(2065), 1, 0.5)}), std::nullopt);
}

}  // namespace
}  // namespace kestrova::ui
