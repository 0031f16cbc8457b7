#include "engine/runner/run/occurrence_amounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/base/shared_random_source.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/financial_plan.h"
#include "engine/plan/random_assumption_generators.h"
#include "engine/plan/year_fraction.h"
#include "engine/runner/loop/run_test_support.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::engine {
namespace {

constexpr double microsPerDay = 86'400'000'000.0;

DateTime at(int64_t year, int64_t month, int64_t day) {
  return DateTime::utc(year, month, day);
}

DateTime occurrence(int64_t year, int64_t month, int64_t day, int64_t tag = eventtag::checkpoint) {
  return DateTime::utc(year, month, day, 23, 59, 59, tag);
}

// The share of the period [periodStart, end] that lies after `paidFrom`.
double share(const DateTime& periodStart, const DateTime& paidFrom, const DateTime& end) {
  return static_cast<double>(end.difference(paidFrom).count()) /
         static_cast<double>(end.difference(periodStart).count());
}

Expense expense(Frequency frequency, double annualAmount, std::optional<DateTime> start = std::nullopt) {
  return Expense(
      {.flow = {
           .id = "rent", .name = "Rent", .annualAmount = annualAmount, .frequency = frequency, .startDate = start}});
}

TEST(PartialPeriodProrationTest, PaysTheShareOfThePeriodAfterBothStarts) {
  const DateTime planStart = at(2025, 1, 1);
  const DateTime june30 = occurrence(2025, 6, 30);
  const struct {
    const char* label;
    DateTime planStart;
    std::optional<DateTime> flowStart;
    Frequency frequency;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"start on the 16th of a 30-day month", planStart, DateTime::utc(2025, 6, 16, 14, 30), Frequency::monthly, june30,
       1000 * share(at(2025, 6, 1), at(2025, 6, 16), june30)},
      {"start on the 1st", planStart, at(2025, 6, 1), Frequency::monthly, june30, 1000},
      {"plan starting mid-period", at(2025, 6, 16), std::nullopt, Frequency::monthly, june30,
       1000 * share(at(2025, 6, 1), at(2025, 6, 16), june30)},
      {"start after the occurrence", planStart, at(2025, 7, 5), Frequency::monthly, june30, 0},
      {"start on the occurrence's day", planStart, at(2025, 6, 30), Frequency::monthly, june30,
       1000 * share(at(2025, 6, 1), at(2025, 6, 30), june30)},
      {"weekly period of seven days", planStart, at(2025, 6, 27), Frequency::weekly, june30,
       1000 * share(at(2025, 6, 24), at(2025, 6, 27), june30)},
      {"quarterly", planStart, at(2025, 5, 1), Frequency::quarterly, june30,
       1000 * share(at(2025, 4, 1), at(2025, 5, 1), june30)},
      {"one-time flows are never prorated", planStart, at(2025, 6, 29), Frequency::oneTime, june30, 1000},
      {"never", planStart, at(2025, 6, 29), Frequency::never, june30, 1000},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(applyPartialPeriodProration(c.planStart, c.flowStart, c.frequency, c.occurrence, 1000), c.expected)
        << c.label;
  }
  EXPECT_NEAR(1000 * share(at(2025, 6, 1), at(2025, 6, 16), june30), 500, 0.5);
}

// Occurrences long after both starts are paid in full, but for one at the very midnight its period
// starts: nothing of the period lies before it. An annual period reaches back nearly a year, so a
// start ten months before an occurrence can still fall inside its period.
TEST(PartialPeriodProrationTest, PaysInFullLongAfterBothStartsButNotAtThePeriodsFirstInstant) {
  const DateTime planStart = at(2025, 3, 1);
  const DateTime localFirst = DateTime::local(2031, 5, 1);
  const struct {
    const char* label;
    std::optional<DateTime> flowStart;
    Frequency frequency;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"monthly, years on", std::nullopt, Frequency::monthly, occurrence(2031, 5, 31), 1000},
      {"quarterly, years after the flow starts", at(2026, 2, 10), Frequency::quarterly, occurrence(2031, 6, 30), 1000},
      {"monthly at midnight of the 1st", std::nullopt, Frequency::monthly, at(2031, 5, 1), 0},
      {"annual at midnight of January 1", at(2026, 2, 10), Frequency::annual, at(2031, 1, 1), 0},
      // The same instant as a local time lies past the UTC midnight its period starts at under a
      // zone west of UTC.
      {"monthly at local midnight of the 1st", std::nullopt, Frequency::monthly, localFirst,
       localFirst.isAfter(at(2031, 5, 1)) ? 1000.0 : 0.0},
      {"annual, ten months after the plan start", std::nullopt, Frequency::annual, occurrence(2025, 12, 31),
       1000 * share(at(2025, 1, 1), planStart, occurrence(2025, 12, 31))},
      {"annual, ten months after the flow starts", at(2030, 3, 1), Frequency::annual, occurrence(2030, 12, 31),
       1000 * share(at(2030, 1, 1), at(2030, 3, 1), occurrence(2030, 12, 31))},
      {"annual, a year and a day after the flow starts", at(2029, 12, 30), Frequency::annual, occurrence(2030, 12, 31),
       1000},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(applyPartialPeriodProration(planStart, c.flowStart, c.frequency, c.occurrence, 1000), c.expected)
        << c.label;
  }
}

TEST(OccurrenceTimesInWindowTest, ListsTheOccurrencesAfterTheStartUpToTheEndDay) {
  const struct {
    const char* label;
    DateTime anchor;
    std::optional<DateTime> flowEnd;
    Frequency frequency;
    DateTime windowStart;
    DateTime windowEnd;
    std::vector<DateTime> expected;
  } cases[] = {
      {"calendar frequency from the window start",
       at(2025, 1, 1),
       std::nullopt,
       Frequency::monthly,
       occurrence(2025, 1, 31),
       at(2025, 4, 30),
       {occurrence(2025, 2, 28), occurrence(2025, 3, 31), occurrence(2025, 4, 30)}},
      {"calendar frequency from a later anchor",
       at(2025, 3, 15),
       std::nullopt,
       Frequency::monthly,
       at(2025, 1, 1),
       at(2025, 4, 30),
       {occurrence(2025, 3, 31), occurrence(2025, 4, 30)}},
      {"flow end cuts the window",
       at(2025, 1, 1),
       at(2025, 3, 10),
       Frequency::monthly,
       at(2025, 1, 1),
       at(2025, 6, 30),
       {occurrence(2025, 1, 31), occurrence(2025, 2, 28)}},
      {"weekly keeps the anchor's phase",
       at(2025, 1, 1),
       std::nullopt,
       Frequency::weekly,
       at(2025, 3, 1),
       at(2025, 3, 31),
       {occurrence(2025, 3, 4), occurrence(2025, 3, 11), occurrence(2025, 3, 18), occurrence(2025, 3, 25)}},
      {"one-time at the end of the anchor's day",
       at(2025, 2, 10),
       std::nullopt,
       Frequency::oneTime,
       at(2025, 1, 1),
       at(2025, 3, 31),
       {DateTime::utc(2025, 2, 10, 23, 59, 59, 999)}},
      {"one-time outside the window",
       at(2025, 4, 10),
       std::nullopt,
       Frequency::oneTime,
       at(2025, 1, 1),
       at(2025, 3, 31),
       {}},
      {"never", at(2025, 1, 1), std::nullopt, Frequency::never, at(2025, 1, 1), at(2025, 3, 31), {}},
      {"window ending before it starts",
       at(2025, 1, 1),
       std::nullopt,
       Frequency::monthly,
       at(2025, 5, 1),
       at(2025, 3, 31),
       {}},
      {"flow ended before the window",
       at(2025, 1, 1),
       at(2025, 2, 10),
       Frequency::monthly,
       at(2025, 4, 1),
       at(2025, 6, 30),
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        occurrenceTimesInWindow(c.anchor, c.flowEnd, c.frequency, eventtag::checkpoint, c.windowStart, c.windowEnd),
        c.expected)
        << c.label;
  }
}

TEST(OccurrenceTimesInWindowTest, DailyFlowDecadesAfterItsAnchorStillPaysEveryDay) {
  const auto days = occurrenceTimesInWindow(at(2025, 1, 1), std::nullopt, Frequency::daily, eventtag::checkpoint,
                                            occurrence(2045, 6, 30), at(2045, 7, 31));
  ASSERT_EQ(days.size(), 31u);
  EXPECT_EQ(days.front(), occurrence(2045, 7, 1));
  EXPECT_EQ(days.back(), occurrence(2045, 7, 31));
}

TEST(OccurrenceTimesInWindowTest, CountsMonthlyLoanPayments) {
  EXPECT_EQ(occurrenceCountInWindow(at(2025, 3, 15), at(2025, 1, 1), occurrence(2025, 6, 30)), 4);
  EXPECT_EQ(occurrenceCountInWindow(at(2025, 3, 15), occurrence(2025, 6, 30), occurrence(2025, 6, 30)), 0);
}

// Counts are remembered: windows that differ in one bound only, asked in turn, each count their own
// month ends.
TEST(OccurrenceTimesInWindowTest, EachLoanWindowCountsItsOwnPayments) {
  const struct {
    DateTime anchor;
    DateTime windowStart;
    DateTime windowEnd;
    int64_t payments;
  } cases[] = {
      // March 31 to June 30.
      {at(2025, 3, 15), at(2025, 1, 1), occurrence(2025, 6, 30), 4},
      // May 31 and June 30.
      {at(2025, 5, 15), at(2025, 1, 1), occurrence(2025, 6, 30), 2},
      // March 31 and April 30.
      {at(2025, 3, 15), at(2025, 1, 1), occurrence(2025, 4, 30), 2},
      // April 30 to June 30.
      {at(2025, 3, 15), occurrence(2025, 3, 31), occurrence(2025, 6, 30), 3},
      {at(2025, 3, 15), at(2025, 1, 1), occurrence(2025, 6, 30), 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(occurrenceCountInWindow(c.anchor, c.windowStart, c.windowEnd), c.payments)
        << c.anchor.toIso8601String() << " " << c.windowStart.toIso8601String() << " " << c.windowEnd.toIso8601String();
  }
}

class OccurrenceAmountsTest : public ::testing::Test {
 protected:
  static FinancialPlan planWith(std::vector<AssumptionGeneratorPtr> generators) {
    return FinancialPlan::empty("plan", "Plan", at(2025, 1, 1), at(2040, 12, 31))
        .copyWith({.assumptionGenerators = std::move(generators)});
  }

  static testing::TestRun runnerFor(const FinancialPlan& plan, PlanExecutionPrecision precision = {},
                                    FinancialPlanRunnerOptions options = {}) {
    return testing::TestRun(std::make_unique<FinancialPlanRunner>(plan, CurrentFinancialState::empty(at(2025, 1, 1)),
                                                                  precision, std::nullopt, std::nullopt, options));
  }
};

TEST_F(OccurrenceAmountsTest, GrowthStepsUpEachJanuaryFromTheAnchor) {
  auto runner = runnerFor(planWith({}));
  // The anchor's year has 184 days left after July 1; later years count whole.
  const double firstStep = std::pow(1.03, 184.0 / 365);
  const struct {
    const char* label;
    double rate;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"anchor's year", 0.03, occurrence(2025, 12, 31), 12000},
      {"first January", 0.03, occurrence(2026, 1, 31), 12000 * firstStep},
      {"same all year", 0.03, occurrence(2026, 12, 31), 12000 * firstStep},
      {"second January", 0.03, occurrence(2027, 6, 30), 12000 * firstStep * 1.03},
      {"rate of -100 %", -1, occurrence(2026, 1, 31), 0},
      {"rate of -100 % in the anchor's year", -1, occurrence(2025, 12, 31), 12000},
  };
  for (const auto& c : cases) {
    const AnnualAmountTerms terms{.annualAmount = 12000, .annualGrowthRate = c.rate, .startDate = at(2025, 7, 1)};
    EXPECT_NEAR(growthAdjustedAnnualAmount(*runner, terms, c.occurrence), c.expected, 1e-9) << c.label;
  }
  // The base date replaces the start as anchor.
  const AnnualAmountTerms based{.annualAmount = 12000,
                                .annualGrowthRate = 0.03,
                                .startDate = at(2025, 7, 1),
                                .inflationBaseDate = at(2026, 1, 1)};
  EXPECT_DOUBLE_EQ(growthAdjustedAnnualAmount(*runner, based, occurrence(2026, 6, 30)), 12000);
}

TEST_F(OccurrenceAmountsTest, SingleOccurrenceSplitsTheGrownAmountAndProrates) {
  auto runner = runnerFor(planWith({}));
  Expense rent = expense(Frequency::monthly, 12000, at(2025, 6, 16));
  rent.annualGrowthRate = 0.10;
  const DateTime june30 = occurrence(2025, 6, 30);
  EXPECT_DOUBLE_EQ(amountForExpenseOccurrence(*runner, rent, june30, Frequency::monthly),
                   1000 * share(at(2025, 6, 1), at(2025, 6, 16), june30));
  // 199 of the 365 days of 2025 were left after June 16.
  EXPECT_NEAR(amountForExpenseOccurrence(*runner, rent, occurrence(2026, 1, 31), Frequency::monthly),
              1000 * std::pow(1.1, 199.0 / 365), 1e-9);
  EXPECT_DOUBLE_EQ(
      amountForExpenseOccurrence(*runner, expense(Frequency::weekly, 5200), occurrence(2025, 1, 7), Frequency::weekly),
      100);
  EXPECT_DOUBLE_EQ(
      amountForExpenseOccurrence(*runner, expense(Frequency::never, 5200), occurrence(2025, 1, 7), Frequency::never),
      0);
}

// A one-time flow pays its whole annual amount, grown or inflated from its start when it
// changes from year to year; at a fixed amount, in any year and from any start.
TEST_F(OccurrenceAmountsTest, OneTimeFlowsPayTheirAnnualAmountOfTheirYear) {
  auto runner = runnerFor(planWith({std::make_shared<ConstantInflationGenerator>(0.02, at(2025, 1, 1))}));
  const auto oneTime = [](std::optional<double> growth, bool inflationAdjusted, std::optional<DateTime> start) {
    Expense once = expense(Frequency::oneTime, 1500, start);
    once.annualGrowthRate = growth;
    once.isInflationAdjusted = inflationAdjusted;
    return once;
  };
  const struct {
    const char* label;
    Expense flow;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"fixed", oneTime(std::nullopt, false, std::nullopt), occurrence(2031, 6, 30), 1500},
      {"fixed, started mid-month", oneTime(std::nullopt, false, at(2030, 6, 16)), occurrence(2030, 6, 30), 1500},
      // Two Januaries at 10 %: 1,500 x 1.1 x 1.1.
      {"grown", oneTime(0.10, false, at(2025, 1, 1)), occurrence(2027, 6, 30), 1815},
      // Two Januaries at 2 %: 1,500 x 1.02 x 1.02.
      {"inflated", oneTime(std::nullopt, true, at(2025, 1, 1)), occurrence(2027, 3, 31), 1560.6},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(amountForExpenseOccurrence(*runner, c.flow, c.occurrence, Frequency::oneTime), c.expected, 1e-6)
        << c.label;
  }
}

TEST_F(OccurrenceAmountsTest, InflationScalesFromTheAnchorToTheOccurrencesJanuary) {
  const auto inflation = std::make_shared<ConstantInflationGenerator>(0.02, at(2025, 1, 1));
  auto runner = runnerFor(planWith({inflation}));
  const auto amountAt = [&](const DateTime& instant, std::optional<DateTime> base) {
    return inflationAdjustedAnnualAmount(*runner, instant, true, 1000, std::nullopt, base);
  };
  EXPECT_DOUBLE_EQ(amountAt(occurrence(2025, 12, 31), std::nullopt), 1000);
  EXPECT_NEAR(amountAt(occurrence(2027, 3, 31), std::nullopt), 1000 * 1.02 * 1.02, 1e-6);
  // A base date after the occurrence leaves the amount as it is.
  EXPECT_DOUBLE_EQ(amountAt(occurrence(2027, 3, 31), at(2028, 1, 1)), 1000);
  EXPECT_DOUBLE_EQ(
      inflationAdjustedAnnualAmount(*runner, occurrence(2030, 1, 31), false, 1000, std::nullopt, std::nullopt), 1000);

  // An inflation-adjusted flow ignores its growth rate.
  Expense rent = expense(Frequency::annual, 1000);
  rent.isInflationAdjusted = true;
  rent.annualGrowthRate = 0.5;
  EXPECT_NEAR(amountForExpenseOccurrence(*runner, rent, occurrence(2026, 12, 31), Frequency::annual), 1020, 1e-6);
}

TEST_F(OccurrenceAmountsTest, RememberedYearlyFactorsGiveTheFullWalksResult) {
  // From the index ratio, and, before the index's base date, from the annual rate.
  for (const DateTime& base : {at(2025, 1, 1), at(2100, 1, 1)}) {
    const auto plan = planWith({std::make_shared<ConstantInflationGenerator>(0.03, base)});
    auto walking = runnerFor(plan);
    auto extending = runnerFor(plan, {}, {.enableAssumptionCache = true});
    for (int64_t year = 2025; year <= 2040; ++year) {
      const DateTime instant = occurrence(year, 6, 30);
      const double full = inflationAdjustedAnnualAmount(*walking, instant, true, 1000, at(2025, 3, 1), std::nullopt);
      const double extended =
          inflationAdjustedAnnualAmount(*extending, instant, true, 1000, at(2025, 3, 1), std::nullopt);
      EXPECT_NEAR(extended, full, 1e-9) << year;
    }
  }
  // The rate compounds over the 306 days left after March 1, then over whole years.
  auto runner = runnerFor(planWith({std::make_shared<ConstantInflationGenerator>(0.03, at(2100, 1, 1))}));
  EXPECT_NEAR(inflationAdjustedAnnualAmount(*runner, occurrence(2027, 1, 31), true, 1000, at(2025, 3, 1), std::nullopt),
              1000 * std::pow(1.03, 306.0 / 365) * 1.03, 1e-9);
}

// Anchors whose first segment ends on a year-fraction boundary in different ways, and whose
// year differs from the first occurrence's.
struct CarriedAnchor {
  DateTime anchor;
  // Accrual days from the anchor to the end of its year, at most 365; 0 gives no first factor.
  int64_t firstYearDays;
};

const CarriedAnchor carriedAnchors[] = {
    {at(2019, 5, 5), 241},
    // A millisecond before the year's end leaves no accrual day.
    {DateTime::utc(2023, 12, 31, 23, 59, 59, 999), 0},
    // The 366 days of a leap year count as one year.
    {at(2024, 1, 1), 365},
};

// The steps asked for, out of order and one of them twice.
constexpr int64_t askedYears[] = {2033, 2026, 2040, 2029, 2026};

// The product a walk from the anchor takes up to January 1 of `stepYear`, factor by factor: the
// anchor's share of its year, then each whole year by its own length in 365-day years.
template <typename RateOfYear>
double walkedProduct(const CarriedAnchor& carried, int64_t stepYear, const RateOfYear& rateOfYear) {
  const int64_t anchorYear = carried.anchor.year();
  double product = 1.0;
  if (carried.firstYearDays > 0) {
    product *= std::pow(1 + rateOfYear(anchorYear), static_cast<double>(carried.firstYearDays) / 365);
  }
  for (int64_t year = anchorYear + 1; year < stepYear; ++year) {
    product *= std::pow(1 + rateOfYear(year), static_cast<double>(daysInYear(year)) / 365);
  }
  return product;
}

TEST_F(OccurrenceAmountsTest, CarriedInflationScaleIsTheWalkedProductToTheLastBit) {
  const auto random = std::make_shared<SharedRandomSource>();
  random->setSeed(12);
  const auto inflation = std::make_shared<RandomInflationGenerator>(random, 0.03, 0.02);
  const auto plan = planWith({inflation});
  const auto rateOfYear = [&](int64_t year) {
    return inflation->generate(DateTime::utc(year, 12, 31), TimeSpan::year()).annualRate;
  };
  for (const CarriedAnchor& carried : carriedAnchors) {
    auto askingAll = runnerFor(plan);
    auto askingLast = runnerFor(plan);
    const auto amountAt = [&](testing::TestRun& run, int64_t year) {
      return inflationAdjustedAnnualAmount(*run, occurrence(year, 6, 30), true, 1000, std::nullopt, carried.anchor);
    };
    for (const int64_t year : askedYears) {
      EXPECT_EQ(amountAt(askingAll, year), 1000 * walkedProduct(carried, year, rateOfYear))
          << carried.anchor.toIso8601String() << " " << year;
    }
    EXPECT_EQ(amountAt(askingLast, 2040), amountAt(askingAll, 2040)) << carried.anchor.toIso8601String();
  }
  // The rates differ from year to year, so a product over the wrong years would show.
  EXPECT_NE(rateOfYear(2030), rateOfYear(2031));
  random->reset();
}

TEST_F(OccurrenceAmountsTest, CarriedGrowthIsTheWalkedProductToTheLastBit) {
  auto runner = runnerFor(planWith({}));
  const auto rateOfYear = [](int64_t) { return 0.03; };
  for (const CarriedAnchor& carried : carriedAnchors) {
    const AnnualAmountTerms terms{.annualAmount = 12000, .annualGrowthRate = 0.03, .inflationBaseDate = carried.anchor};
    for (const int64_t year : askedYears) {
      EXPECT_EQ(growthAdjustedAnnualAmount(*runner, terms, occurrence(year, 6, 30)),
                12000 * walkedProduct(carried, year, rateOfYear))
          << carried.anchor.toIso8601String() << " " << year;
    }
  }
  // Another rate from the same anchor has products of its own.
  const AnnualAmountTerms faster{.annualAmount = 12000, .annualGrowthRate = 0.05, .inflationBaseDate = at(2019, 5, 5)};
  EXPECT_EQ(growthAdjustedAnnualAmount(*runner, faster, occurrence(2026, 6, 30)),
            12000 * walkedProduct(carriedAnchors[0], 2026, [](int64_t) { return 0.05; }));
}

// The plan's own flows read amounts their set-up works out once, for its own assumptions: a run
// that brings other assumptions, another set-up sharing the flow, and a copy of the flow must each
// get the amount of their own inflation and terms.
TEST_F(OccurrenceAmountsTest, PlanFlowsPayTheAmountOfTheirRunsOwnInflationAndTerms) {
  Expense followsInflation = expense(Frequency::monthly, 12000);
  followsInflation.isInflationAdjusted = true;
  Expense grows = expense(Frequency::monthly, 12000, at(2025, 7, 1));
  grows.annualGrowthRate = 0.10;
  const auto inflationAt = [](double rate) {
    return std::vector<AssumptionGeneratorPtr>{std::make_shared<ConstantInflationGenerator>(rate, at(2025, 1, 1))};
  };
  const FinancialPlan mild =
      planWith(inflationAt(0.02))
          .copyWith({.expenses = std::vector<ExpensePtr>{std::make_shared<const Expense>(followsInflation),
                                                         std::make_shared<const Expense>(grows)}});
  const FinancialPlan steep = mild.copyWith({.assumptionGenerators = inflationAt(0.05)});
  auto onMild = runnerFor(mild);
  auto onSteep = runnerFor(steep);
  RunContext steepRunOnMild(onMild.setup(), inflationAt(0.05));
  const Expense& planInflated = *mild.expenses[0];
  const Expense& planGrown = *mild.expenses[1];
  Expense copied = planInflated;
  copied.annualAmount = 24000;

  // The grown flow's anchor year has 184 days left after July 1; 2026 and 2027 count whole, and
  // 2028's extra day counts only from 2029.
  const double grownFirst = std::pow(1.1, 184.0 / 365);
  const struct {
    const char* label;
    RunContext& run;
    const Expense& flow;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"plan's inflation, first year", *onMild, planInflated, occurrence(2025, 3, 31), 1000},
      {"plan's inflation", *onMild, planInflated, occurrence(2027, 3, 31), 1000 * 1.02 * 1.02},
      {"on February 29", *onMild, planInflated, occurrence(2028, 2, 29), 1000 * 1.02 * 1.02 * 1.02},
      // Asked in a row across a year's end.
      {"a year's last instant", *onMild, planInflated, DateTime::utc(2029, 12, 31, 23, 59, 59, 999),
       1000 * std::pow(1.02, 4)},
      {"the next year's first month", *onMild, planInflated, occurrence(2030, 1, 31), 1000 * std::pow(1.02, 5)},
      {"the plan's last year", *onMild, planInflated, occurrence(2040, 12, 31), 1000 * std::pow(1.02, 15)},
      {"another set-up sharing the flow", *onSteep, planInflated, occurrence(2027, 3, 31), 1000 * 1.05 * 1.05},
      {"a run with its own inflation", steepRunOnMild, planInflated, occurrence(2028, 2, 29),
       1000 * 1.05 * 1.05 * 1.05},
      {"a copy of the flow", *onMild, copied, occurrence(2027, 3, 31), 2000 * 1.02 * 1.02},
      {"growth before the first January", *onMild, planGrown, occurrence(2025, 12, 31), 1000},
      {"growth on February 29", *onMild, planGrown, occurrence(2028, 2, 29), 1000 * grownFirst * 1.1 * 1.1},
      {"growth whatever the inflation", steepRunOnMild, planGrown, occurrence(2028, 2, 29),
       1000 * grownFirst * 1.1 * 1.1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(amountForExpenseOccurrence(c.run, c.flow, c.occurrence, Frequency::monthly), c.expected, 1e-6)
        << c.label;
  }
}

TEST_F(OccurrenceAmountsTest, ARunOnItsOwnInflationKeepsEachFlowsAmountOfEachYearApart) {
  Expense rent = expense(Frequency::monthly, 12000);
  rent.isInflationAdjusted = true;
  Expense care = expense(Frequency::monthly, 24000);
  care.id = "care";
  care.isInflationAdjusted = true;
  const auto inflationAt = [](double rate) {
    return std::vector<AssumptionGeneratorPtr>{std::make_shared<ConstantInflationGenerator>(rate, at(2025, 1, 1))};
  };
  const FinancialPlan plan =
      planWith(inflationAt(0.02))
          .copyWith({.expenses = std::vector<ExpensePtr>{std::make_shared<const Expense>(rent),
                                                         std::make_shared<const Expense>(care)}});
  auto setUp = runnerFor(plan);
  RunContext ownInflation(setUp.setup(), inflationAt(0.05));
  const Expense& planRent = *plan.expenses[0];
  const Expense& planCare = *plan.expenses[1];

  // Asked across flows and years out of order, and again: each flow's year has its own amount.
  const struct {
    const char* label;
    const Expense& flow;
    DateTime occurrence;
    double expected;
  } cases[] = {
      {"rent, 2027", planRent, occurrence(2027, 3, 31), 1000 * 1.05 * 1.05},
      {"care, same year", planCare, occurrence(2027, 4, 30), 2000 * 1.05 * 1.05},
      {"rent, a year before", planRent, occurrence(2026, 3, 31), 1000 * 1.05},
      {"rent, 2027 again", planRent, occurrence(2027, 6, 30), 1000 * 1.05 * 1.05},
      {"care, the first year", planCare, occurrence(2025, 1, 31), 2000},
      {"care, the plan's last year", planCare, occurrence(2040, 12, 31), 2000 * std::pow(1.05, 15)},
      {"care, after the plan", planCare, occurrence(2045, 1, 31), 2000 * std::pow(1.05, 20)},
      {"care, 2027 again", planCare, occurrence(2027, 9, 30), 2000 * 1.05 * 1.05},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(amountForExpenseOccurrence(ownInflation, c.flow, c.occurrence, Frequency::monthly), c.expected, 1e-6)
        << c.label;
  }
}

TEST_F(OccurrenceAmountsTest, AggregatesOnlyInIntervalPrecisionForAnotherRecurringFrequency) {
  auto real = runnerFor(planWith({}));
  auto interval = runnerFor(planWith({}), PlanExecutionPrecision::interval(3));
  EXPECT_FALSE(shouldAggregateRecurring(real.setup(), Frequency::monthly, Frequency::quarterly));
  EXPECT_TRUE(shouldAggregateRecurring(interval.setup(), Frequency::monthly, Frequency::quarterly));
  EXPECT_FALSE(shouldAggregateRecurring(interval.setup(), Frequency::quarterly, Frequency::quarterly));
  EXPECT_FALSE(shouldAggregateRecurring(interval.setup(), Frequency::oneTime, Frequency::quarterly));
  EXPECT_FALSE(shouldAggregateRecurring(interval.setup(), Frequency::never, Frequency::quarterly));
}

TEST_F(OccurrenceAmountsTest, BucketSumsItsOccurrencesEachAtItsOwnAmount) {
  auto runner = runnerFor(planWith({}), PlanExecutionPrecision::interval(3));

  // Thirteen weekly occurrences of one year, none prorated.
  EXPECT_DOUBLE_EQ(aggregatedExpenseAmount(*runner, expense(Frequency::weekly, 5200, at(2025, 1, 1)),
                                           occurrence(2025, 3, 31), occurrence(2025, 6, 30), Frequency::quarterly),
                   1300);

  // Across December 31 each occurrence takes its own year's grown amount.
  Expense growing = expense(Frequency::monthly, 12000, at(2025, 1, 1));
  growing.annualGrowthRate = 0.10;
  EXPECT_NEAR(aggregatedExpenseAmount(*runner, growing, occurrence(2025, 11, 30), occurrence(2026, 2, 28),
                                      Frequency::quarterly),
              1000 + 1100 + 1100, 1e-9);

  // A flow starting inside the bucket has its first occurrence prorated.
  const DateTime feb28 = occurrence(2025, 2, 28);
  EXPECT_DOUBLE_EQ(aggregatedExpenseAmount(*runner, expense(Frequency::monthly, 12000, at(2025, 2, 16)), at(2025, 1, 1),
                                           occurrence(2025, 3, 31), Frequency::quarterly),
                   1000 * share(at(2025, 2, 1), at(2025, 2, 16), feb28) + 1000);

  // Incomes fire at their own tag; a bucket ending on the day still holds that day's payment.
  const Income pension({.flow = {.id = "pension",
                                 .name = "Pension",
                                 .annualAmount = 12000,
                                 .frequency = Frequency::monthly,
                                 .startDate = at(2025, 1, 1)},
                        .type = IncomeType::pension});
  EXPECT_DOUBLE_EQ(aggregatedIncomeAmount(*runner, pension, at(2025, 1, 1), occurrence(2025, 3, 31, 545)), 3000);
  EXPECT_DOUBLE_EQ(amountForIncomeOccurrence(*runner, pension, occurrence(2025, 3, 31, 545)), 1000);
}

}  // namespace
}  // namespace kestrova::engine
