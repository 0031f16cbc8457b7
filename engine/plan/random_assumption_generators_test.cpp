/*
 * Checks the random rate generators: how a rate is drawn, kept for its year, bounded, read from
 * JSON and written back. The tests depend on a seeded source whose sequence advances with each
 * draw, so the order in which generators are asked is part of what they verify. Many of them
 * replay the sequence from the same seed and compare the doubles exactly. Where the deviation is
 * zero the outcome is fixed, which lets bounds and constraints be tested without chance. A last
 * group runs the same seeded work on two threads.
 */
#include "engine/plan/random_assumption_generators.h"

#include <thread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/shared_random_source.h"

namespace kestrova::engine {
namespace {

DateTime yearStart(int64_t year) {
  return DateTime::utc(year, 1, 1);
}

// Asks in ascending year order. With a fresh generator this also fixes which draw belongs to which
// year, so two calls are comparable only from the same source state.
std::vector<double> ratesFor(FinancialAssumptionGenerator& generator, int64_t firstYear, int64_t years) {
  std::vector<double> rates;
  for (int64_t year = firstYear; year < firstYear + years; ++year) {
    rates.push_back(generator.generate(yearStart(year), TimeSpan::year()).annualRate);
  }
  return rates;
}

class RandomAssumptionGeneratorsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, and seeding here starts its source at a known
  // point. Tests that replay the sequence rely on the number 42.
  void SetUp() override { randomSource->setSeed(42); }

  const SharedRandomSourcePtr randomSource = std::make_shared<SharedRandomSource>();
};

TEST_F(RandomAssumptionGeneratorsTest, DrawsOneBoxMullerNormalPerYearFromTheSharedSource) {
  RandomDividendYieldGenerator generator(randomSource, 0.03, 0.01);
  const double drawn = generator.generate(DateTime::utc(2030, 3, 5), TimeSpan::month()).annualRate;

  // An independent source with the same seed yields the same uniforms. They must be taken in this
  // order, because u1 goes into the logarithm and u2 into the cosine.
  RandomSource expectedSource(42);
  const double u1 = expectedSource.nextDouble();
  const double u2 = expectedSource.nextDouble();
  EXPECT_EQ(drawn, 0.03 + 0.01 * (std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2)));
  // Exactly two uniforms were consumed.
  EXPECT_EQ(randomSource->random().nextDouble(), expectedSource.nextDouble());
}

TEST_F(RandomAssumptionGeneratorsTest, KeepsEachYearsRateAndDrawsAgainForANewYear) {
  RandomCapitalGrowthRateGenerator generator(randomSource, 0.07, 0.15);
  // The three calls use different spans on purpose: the rate hangs on the calendar year alone, so
  // the last second of 2030 gives the January rate and the next second a new one.
  const auto first = generator.generate(DateTime::utc(2030, 1, 1), TimeSpan::year());
  const auto sameYear = generator.generate(DateTime::utc(2030, 12, 31, 23, 59, 59), TimeSpan::month());
  const auto nextYear = generator.generate(DateTime::utc(2031, 1, 1), TimeSpan::quarter());
  EXPECT_EQ(first.kind, AssumptionKind::capitalGrowthRate);
  EXPECT_EQ(sameYear.annualRate, first.annualRate);
  EXPECT_NE(nextYear.annualRate, first.annualRate);
  // Going back to 2030 after 2031 was asked for shows that earlier years are kept too, not just
  // the latest one.
  EXPECT_EQ(generator.generate(DateTime::utc(2030, 6, 1), TimeSpan::year()).annualRate, first.annualRate);
}

TEST_F(RandomAssumptionGeneratorsTest, SeededRunsWithFreshGeneratorsRepeat) {
  // Both the reseeding and the fresh generators are needed for a repeat. A reused generator would
  // return its kept rates without drawing, and an unseeded source would carry on from where the
  // first run stopped.
  auto run = [this] {
    randomSource->setSeed(42);
    RandomInflationGenerator inflation(randomSource, 0.025, 0.01);
    RandomCapitalGrowthRateGenerator growth(randomSource, 0.07, 0.15, -0.5, 0.6);
    std::vector<double> rates;
    // The two generators take turns on one source, so the rates repeat only if the calls come in
    // the same order as well.
    for (int64_t year = 2026; year < 2036; ++year) {
      rates.push_back(inflation.generate(yearStart(year), TimeSpan::year()).annualRate);
      rates.push_back(growth.generate(yearStart(year), TimeSpan::year()).annualRate);
    }
    return rates;
  };
  const auto first = run();
  EXPECT_EQ(run(), first);
  randomSource->setSeed(7);
  RandomInflationGenerator other(randomSource, 0.025, 0.01);
  // The first entry of `first` is the 2026 inflation rate, drawn with the same mean and deviation,
  // so the seed is the only difference between the two values.
  EXPECT_NE(ratesFor(other, 2026, 1).front(), first.front());
}

// Dates on either side of a new year take their own year's rate, in whatever order they come;
// each is matched with a date of the middle of its year asked of a generator drawing the same.
TEST_F(RandomAssumptionGeneratorsTest, EachDateTakesTheRateOfItsOwnYear) {
  struct Case {
    DateTime date;
    int64_t year;
  };
  // Years are first met in the order 2026, 2027, 2025, 2028, 275760, which makes five draws for
  // seven dates. The third and fifth dates return to 2026 and must find the kept rate. The last
  // date lies 100,000,000 days after the epoch, far from the others.
  const std::vector<Case> cases{
      {DateTime::utc(2026, 7, 1), 2026},
      {DateTime::utc(2027, 1, 1), 2027},
      {DateTime::utc(2026, 12, 31, 23, 59, 59, 999, 999), 2026},
      {DateTime::utc(2025, 12, 31, 23, 59, 59, 999, 999), 2025},
      {DateTime::utc(2026, 1, 1), 2026},
      {DateTime::utc(2028, 1, 1), 2028},
      {DateTime::utcOfEpochDay(100'000'000), 275760},
  };
  RandomInflationGenerator atEdges(randomSource, 0.03, 0.02);
  std::vector<double> edgeRates;
  for (const Case& c : cases) edgeRates.push_back(atEdges.generate(c.date, TimeSpan::month()).annualRate);
  // Restarting the sequence and asking for the years in the same order gives each year the same
  // draw in both generators. A date assigned to the wrong year would shift or swap rates and show
  // up as a mismatch.
  randomSource->setSeed(42);
  RandomInflationGenerator midYear(randomSource, 0.03, 0.02);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(edgeRates[i], midYear.generate(DateTime::utc(cases[i].year, 7, 1), TimeSpan::month()).annualRate)
        << cases[i].date.toIso8601String();
  }
  // These are the first instant of 2027 and the last one of 2026. Without this check, a generator
  // returning one rate for all dates would pass the loop above.
  EXPECT_NE(edgeRates[1], edgeRates[2]);
}

TEST_F(RandomAssumptionGeneratorsTest, ZeroDeviationGivesTheBoundedMeanWithoutDrawing) {
  RandomSalaryRaiseRateGenerator plain(randomSource, 0.02, 0.0);
  // The mean of -0.35 lies below the minimum and is lifted to -0.2; in the next generator 0.4 is
  // lowered to the maximum of 0.1.
  RandomCashInterestRateGenerator belowMin(randomSource, -0.35, 0.0, -0.2);
  RandomCashInterestRateGenerator aboveMax(randomSource, 0.4, 0.0, std::nullopt, 0.1);
  RandomCapitalGrowthRateGenerator compound(randomSource, 0.07, 0.0);
  EXPECT_EQ(ratesFor(plain, 2026, 3), std::vector<double>(3, 0.02));
  EXPECT_EQ(ratesFor(belowMin, 2026, 2), std::vector<double>(2, -0.2));
  EXPECT_EQ(ratesFor(aboveMax, 2026, 2), std::vector<double>(2, 0.1));
  EXPECT_EQ(ratesFor(compound, 2026, 2), std::vector<double>(2, 0.07));
  // After nine calls the source still gives the first number of seed 42, which proves that none of
  // them drew.
  EXPECT_EQ(randomSource->random().nextDouble(), RandomSource(42).nextDouble());
}

TEST_F(RandomAssumptionGeneratorsTest, DrawsStayWithinTheBoundsAndReachThemExactly) {
  // With mean 0 and deviation 1, roughly 42% of normal draws fall below -0.2 and 46% above 0.1, so
  // 200 years are ample to hit both ends. Hitting them exactly shows that an outlying draw is
  // moved to the bound, not drawn again.
  RandomDividendYieldGenerator generator(randomSource, 0.0, 1.0, -0.2, 0.1);
  const auto rates = ratesFor(generator, 2000, 200);
  bool sawMin = false;
  bool sawMax = false;
  for (double rate : rates) {
    EXPECT_GE(rate, -0.2);
    EXPECT_LE(rate, 0.1);
    sawMin = sawMin || rate == -0.2;
    sawMax = sawMax || rate == 0.1;
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMax);
}

TEST_F(RandomAssumptionGeneratorsTest, CompoundGrowthNeverFallsBelowMinusOne) {
  // A log-normal growth factor stays positive, so the rate cannot pass below -1, though a tiny
  // factor may round to -1 itself; hence GE and not GT.
  RandomCapitalGrowthRateGenerator compound(randomSource, 0.07, 20.0);
  // The control: with the same mean and deviation but no compounding, nearly half the draws lie
  // below -1. It shows that the parameters are wild enough for the first check to mean something.
  RandomSalaryRaiseRateGenerator normal(randomSource, 0.07, 20.0);
  bool normalWentBelow = false;
  for (int64_t year = 2000; year < 2300; ++year) {
    EXPECT_GE(compound.generate(yearStart(year), TimeSpan::year()).annualRate, -1.0);
    normalWentBelow = normalWentBelow || normal.generate(yearStart(year), TimeSpan::year()).annualRate < -1.0;
  }
  EXPECT_TRUE(normalWentBelow);
}

TEST_F(RandomAssumptionGeneratorsTest, BondKindsCheckOrLimitTheirRate) {
  // Construction accepts a mean of -2.0; with no deviation that is also the rate, and the bond
  // constraint rejects it only when a value is generated.
  RandomBondYieldGenerator falling(randomSource, -2.0, 0.0);
  EXPECT_THROW(falling.generate(yearStart(2026), TimeSpan::year()), ArgumentError);
  // The lower bound acts before the constraint is checked, so -2.0 becomes -0.5 and passes.
  RandomBondYieldGenerator held(randomSource, -2.0, 0.0, -0.5);
  EXPECT_EQ(held.generate(yearStart(2026), TimeSpan::year()).annualRate, -0.5);

  EXPECT_EQ(RandomBondInterestYieldGenerator(randomSource, 0.035, 0.01).minAnnualRate(), 0.0);
  EXPECT_EQ(RandomBondInterestYieldGenerator(randomSource, 0.035, 0.01, -0.3).minAnnualRate(), 0.0);
  EXPECT_EQ(RandomBondInterestYieldGenerator(randomSource, 0.035, 0.01, 0.02).minAnnualRate(), 0.02);
  // With mean -0.1 and deviation 0.5 more than half of the draws would be negative, so the implied
  // floor is put to use over 50 years.
  RandomBondInterestYieldGenerator interest(randomSource, -0.1, 0.5);
  for (double rate : ratesFor(interest, 2000, 50)) EXPECT_GE(rate, 0.0);
  EXPECT_EQ(RandomDividendYieldGenerator(randomSource, 0.035, 0.01).minAnnualRate(), std::nullopt);
}

TEST_F(RandomAssumptionGeneratorsTest, ReadsAndWritesTheRandomForm) {
  struct Case {
    std::function<std::shared_ptr<RandomAnnualGrowthRateGenerator>(const Json&)> read;
    const char* params;
    const char* written;
  };
  // The rows cover the implied floor of 0 being written out, a null bound read as absent, integers
  // written as 0.0, both bounds kept, and a text "stdDev" passed over for the variance, where the
  // square root of 0.0064 gives 0.08.
  const Case cases[] = {
      {[this](const Json& p) { return RandomBondInterestYieldGenerator::fromJson(p, randomSource); },
       R"({"mean": 0.035, "stdDev": 0.01})",
       R"({"type":"random","params":{"mean":0.035,"stdDev":0.01,"minAnnualRate":0.0}})"},
      {[this](const Json& p) { return RandomInflationGenerator::fromJson(p, randomSource); },
       R"({"maxAnnualRate": 0.1, "minAnnualRate": null, "stdDev": 0, "mean": 0})",
       R"({"type":"random","params":{"mean":0.0,"stdDev":0.0,"maxAnnualRate":0.1}})"},
      {[this](const Json& p) { return RandomCapitalGrowthRateGenerator::fromJson(p, randomSource); },
       R"({"mean": 0.07, "stdDev": 0.15, "minAnnualRate": -0.4, "maxAnnualRate": 0.5})",
       R"({"type":"random","params":{"mean":0.07,"stdDev":0.15,"minAnnualRate":-0.4,"maxAnnualRate":0.5}})"},
      {[this](const Json& p) { return RandomCashInterestRateGenerator::fromJson(p, randomSource); },
       R"({"mean": 0.02, "stdDev": "x", "variance": 0.0064})",
       R"({"type":"random","params":{"mean":0.02,"stdDev":0.08}})"},
  };
  for (const auto& c : cases) {
    const auto generator = c.read(Json::parse(c.params));
    EXPECT_EQ(generator->generatorType(), "random");
    EXPECT_EQ(generator->toJson().dump(), c.written) << c.params;
    // Feeding the written parameters back in must reproduce the same text, so a stored generator
    // does not change by being loaded and saved.
    EXPECT_EQ(c.read(generator->toJson()["params"])->toJson().dump(), c.written) << c.params;
  }
  EXPECT_EQ(RandomDividendYieldGenerator::fromJson(Json::parse(R"({"mean": 0.05, "variance": 0.0064})"), randomSource)
                ->stdDev(),
            0.08);
  // The parameters hold no compounding flag; the two readers differ only in their kind.
  EXPECT_TRUE(RandomCapitalGrowthRateGenerator::fromJson(Json::parse(R"({"mean": 0.05, "stdDev": 0.1})"), randomSource)
                  ->compoundAnnualGrowth());
  EXPECT_FALSE(RandomInflationGenerator::fromJson(Json::parse(R"({"mean": 0.05, "stdDev": 0.1})"), randomSource)
                   ->compoundAnnualGrowth());
}

TEST_F(RandomAssumptionGeneratorsTest, ReadersNameTheirClassWhenMeanOrDeviationIsMissing) {
  using Reader = std::function<void(const Json&)>;
  struct Case {
    Reader read;
    const char* message;
  };
  const Case readers[] = {
      {[this](const Json& p) { RandomInflationGenerator::fromJson(p, randomSource); },
       "RandomInflationGenerator requires mean and stdDev"},
      {[this](const Json& p) { RandomCapitalGrowthRateGenerator::fromJson(p, randomSource); },
       "RandomCapitalGrowthRateGenerator requires mean and stdDev"},
      {[this](const Json& p) { RandomDividendYieldGenerator::fromJson(p, randomSource); },
       "RandomDividendYieldGenerator requires mean and stdDev"},
      {[this](const Json& p) { RandomCashInterestRateGenerator::fromJson(p, randomSource); },
       "RandomCashInterestRateGenerator requires mean and stdDev"},
      {[this](const Json& p) { RandomBondYieldGenerator::fromJson(p, randomSource); },
       "RandomBondYieldGenerator requires mean and stdDev"},
      {[this](const Json& p) { RandomBondInterestYieldGenerator::fromJson(p, randomSource); },
       "RandomBondInterestYieldGenerator requires mean and stdDev"},
      {[this](const Json& p) { RandomSalaryRaiseRateGenerator::fromJson(p, randomSource); },
       "RandomSalaryRaiseRateGenerator requires mean and stdDev"},
  };
  // Each set lacks a usable mean or deviation, through absence, text or null. The last also has a
  // malformed bound and must still give the message about the mean, which pins the order of the
  // checks.
  const char* badParams[] = {R"({})", R"({"mean": 0.05})", R"({"mean": "0.05", "stdDev": 0.1})",
                             R"({"mean": 0.05, "stdDev": null, "variance": "0.01"})",
                             R"({"stdDev": 0.1, "minAnnualRate": "low"})"};
  for (const auto& reader : readers) {
    for (const char* params : badParams) {
      try {
        reader.read(Json::parse(params));
        // Records the failure and lets the loop go on to the remaining combinations. An exception
        // of another type is not caught here and fails the test.
        ADD_FAILURE() << reader.message << " read " << params;
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), reader.message) << params;
      }
    }
  }
  EXPECT_THROW(RandomInflationGenerator::fromJson(
                   Json::parse(R"({"mean": 0.02, "stdDev": 0.01, "minAnnualRate": "0"})"), randomSource),
               TypeError);
  EXPECT_THROW(RandomInflationGenerator::fromJson(
                   Json::parse(R"({"mean": 0.02, "stdDev": 0.01, "maxAnnualRate": [1]})"), randomSource),
               TypeError);
}

TEST_F(RandomAssumptionGeneratorsTest, ConstructionChecksRunInOrderWithExactMessages) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::function<void()> build;
    const char* message;
  };
  // The first row breaks all three rules and must report the deviation; the second breaks two and
  // must report the mean. In the bond interest row the message shows 0.0, not the -0.3 passed in,
  // because the floor is applied first.
  const Case cases[] = {
      {[this] { RandomCapitalGrowthRateGenerator(randomSource, -1.5, -0.1, 0.1, 0.05); }, "stdDev (-0.1) must be >= 0"},
      {[this] { RandomCapitalGrowthRateGenerator(randomSource, -1.0, 0.1, 0.1, 0.05); },
       "compound growth mean (-1.0) must be > -1"},
      {[this] { RandomInflationGenerator(randomSource, 0.02, 0.01, 0.1, 0.05); },
       "minAnnualRate (0.1) must be <= maxAnnualRate (0.05)"},
      {[this] { RandomBondInterestYieldGenerator(randomSource, 0.02, 0.01, -0.3, -0.1); },
       "minAnnualRate (0.0) must be <= maxAnnualRate (-0.1)"},
      {[this] { RandomDividendYieldGenerator::fromJson(Json::parse(R"({"mean": 1, "stdDev": -2})"), randomSource); },
       "stdDev (-2.0) must be >= 0"},
  };
  for (const auto& c : cases) {
    try {
      c.build();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_NO_THROW(RandomInflationGenerator(randomSource, -5.0, 0.0));  // only compounding needs a mean above -1
  // Comparisons with NaN are false, so a NaN mean, deviation and lower bound get through even next
  // to a maximum of -1.0.
  EXPECT_NO_THROW(RandomCapitalGrowthRateGenerator(randomSource, nan, nan, nan, -1.0));
}

}  // namespace
}  // namespace kestrova::engine

namespace kestrova::engine {
namespace {

// A seeded run draws the same yearly rates whichever thread it runs on, each worker from a
// source of its own.
TEST(RandomAssumptionGeneratorsThreadTest, SeededRatesAreTheSameOnEveryThread) {
  // Creates its own source and generators, so nothing is shared between the two threads. Growth
  // and inflation alternate on one source, and the ten rates therefore also depend on the order of
  // the calls.
  const auto ratesOnThisThread = [] {
    const auto randomSource = std::make_shared<SharedRandomSource>();
    randomSource->setSeed(2026);
    RandomCapitalGrowthRateGenerator growth(randomSource, 0.07, 0.15);
    RandomInflationGenerator inflation(randomSource, 0.03, 0.01);
    std::vector<double> rates;
    for (int64_t year = 2026; year < 2031; ++year) {
      rates.push_back(growth.generate(DateTime::utc(year, 1, 1), TimeSpan::year()).annualRate);
      rates.push_back(inflation.generate(DateTime::utc(year, 6, 1), TimeSpan::year()).annualRate);
    }
    randomSource->reset();
    return rates;
  };
  const auto here = ratesOnThisThread();
  std::vector<double> there;
  std::thread worker([&] { there = ratesOnThisThread(); });
  // Joining first makes the worker's write to `there` visible and finished before the comparison
  // reads it.
  worker.join();
  EXPECT_EQ(there, here);
}

// A draw advances the random source: no call may be left out.
TEST_F(RandomAssumptionGeneratorsTest, IsNeverPure) {
  EXPECT_FALSE(RandomCapitalGrowthRateGenerator(randomSource, 0.06, 0.15).isPure());
}

}  // namespace
}  // namespace kestrova::engine
