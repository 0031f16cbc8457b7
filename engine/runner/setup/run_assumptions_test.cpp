#include "engine/runner/setup/run_assumptions.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/shared_random_source.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"

namespace kestrova::engine {
namespace {

// A generator that counts its calls and says whether it is pure, and constant, as told.
class CountingGenerator final : public FinancialAssumptionGenerator {
 public:
  CountingGenerator(AssumptionKind kind, double rate, bool pure, bool constant = false)
      : kind_(kind), rate_(rate), pure_(pure), constant_(constant) {}

  FinancialAssumption generate(const DateTime&, const TimeSpan&) override {
    ++calls;
    return FinancialAssumption::ofRate(kind_, rate_);
  }
  AssumptionKind assumptionType() const override { return kind_; }
  bool isPure() const override { return pure_; }
  bool isConstant() const override { return constant_; }

  int calls = 0;

 private:
  AssumptionKind kind_;
  double rate_;
  bool pure_;
  bool constant_;
};

// Another generator's values, left for whoever asks to remember.
class ForgetfulGenerator final : public FinancialAssumptionGenerator {
 public:
  explicit ForgetfulGenerator(AssumptionGeneratorPtr inner) : inner_(std::move(inner)) {}

  FinancialAssumption generate(const DateTime& date, const TimeSpan& span) override {
    return inner_->generate(date, span);
  }
  AssumptionKind assumptionType() const override { return inner_->assumptionType(); }
  bool isPure() const override { return inner_->isPure(); }

 private:
  AssumptionGeneratorPtr inner_;
};

FinancialPlan planWith(std::vector<AssumptionGeneratorPtr> generators) {
  return FinancialPlan::empty("p", "P", DateTime::utc(2026, 1, 1), DateTime::utc(2030, 12, 31))
      .copyWith({.assumptionGenerators = std::move(generators)});
}

TEST(RunAssumptionsTest, ByTypeTakesTheLaterGeneratorWithOrWithoutTheCache) {
  const FinancialPlan plan = FinancialPlan::empty("p", "P", DateTime::utc(2026, 1, 1), DateTime::utc(2030, 12, 31))
                                 .copyWith({.assumptionGenerators = std::vector<AssumptionGeneratorPtr>{
                                                std::make_shared<ConstantCashInterestRateGenerator>(0.01),
                                                std::make_shared<ConstantCashInterestRateGenerator>(0.02)}});
  const DateTime june = DateTime::utc(2026, 6, 30);
  for (const bool cache : {false, true}) {
    RunAssumptions assumptions(plan.assumptionGenerators, cache);
    EXPECT_DOUBLE_EQ(
        assumptions.generateAssumptionByType(AssumptionKind::cashInterestRate, june, TimeSpan::year())->annualRate,
        0.02);
  }
  // A cached list answers for its date and span, also when it lacks the kind.
  RunAssumptions cached(plan.assumptionGenerators, true);
  cached.generateAssumptions(june, TimeSpan::month());
  EXPECT_FALSE(cached.generateAssumptionByType(AssumptionKind::inflation, june, TimeSpan::month()));
}

// The rate comes from the last inflation generator, fixed or not, before and after the base
// date of a fixed one's index, whether or not values are remembered.
TEST(RunAssumptionsTest, InflationRateIsTheLastInflationGeneratorsRate) {
  const DateTime base = DateTime::utc(2026, 1, 1);
  const auto fixed = [&base](double rate) { return std::make_shared<ConstantInflationGenerator>(rate, base); };
  const auto varying = [](double rate) {
    return std::make_shared<CountingGenerator>(AssumptionKind::inflation, rate, true);
  };
  const auto growth = std::make_shared<ConstantCapitalGrowthRateGenerator>(0.06);
  struct Case {
    const char* name;
    std::vector<AssumptionGeneratorPtr> generators;
    std::optional<double> rate;
  };
  const std::vector<Case> cases{
      {"one fixed", {fixed(0.03), growth}, 0.03},
      {"fixed after fixed", {fixed(0.03), fixed(0.05)}, 0.05},
      {"varying after fixed", {fixed(0.03), varying(0.07), growth}, 0.07},
      {"fixed after varying", {varying(0.07), fixed(0.03)}, 0.03},
      {"no inflation", {growth}, std::nullopt},
  };
  for (const Case& c : cases) {
    for (const bool cache : {false, true}) {
      RunAssumptions assumptions(planWith(c.generators).assumptionGenerators, cache);
      for (const DateTime& time : {DateTime::utc(2025, 12, 31), DateTime::utc(2040, 12, 31)}) {
        EXPECT_EQ(assumptions.inflationRateForSpan(time, TimeSpan::year()), c.rate)
            << c.name << (cache ? ", cached, " : ", uncached, ") << time.year();
      }
    }
  }
}

// Asked straight, random generators draw each year's rate once and in the same order as behind
// the run's memory; a constant one asked once gives what it gives for every date.
TEST(RunAssumptionsTest, ByTypeAsksStraightWhatTheMemoryWouldAnswer) {
  struct Ask {
    AssumptionKind kind;
    DateTime date;
    TimeSpan span;
  };
  const std::vector<Ask> asks{
      {AssumptionKind::inflation, DateTime::utc(2026, 12, 31), TimeSpan::year()},
      {AssumptionKind::capitalGrowthRate, DateTime::utc(2026, 6, 30), TimeSpan::month()},
      {AssumptionKind::inflation, DateTime::utc(2026, 12, 31), TimeSpan::year()},
      {AssumptionKind::cashInterestRate, DateTime::utc(2026, 3, 31), TimeSpan::month()},
      {AssumptionKind::inflation, DateTime::utc(2027, 1, 31), TimeSpan::month()},
      {AssumptionKind::capitalGrowthRate, DateTime::utc(2028, 5, 31), TimeSpan::month()},
      {AssumptionKind::inflation, DateTime::utc(2026, 7, 31), TimeSpan::month()},
      {AssumptionKind::cashInterestRate, DateTime::utc(2029, 12, 31), TimeSpan::year()},
      {AssumptionKind::inflation, DateTime::utc(2028, 12, 31), TimeSpan::year()},
  };
  const DateTime listed = DateTime::utc(2027, 1, 31);
  // Each ask's rate, from fresh generators drawing from one seed; a list is remembered first.
  const auto rates = [&](bool cache, bool forgetful) {
    const auto random = std::make_shared<SharedRandomSource>();
    std::vector<AssumptionGeneratorPtr> generators{
        std::make_shared<RandomInflationGenerator>(random, 0.03, 0.02),
        std::make_shared<RandomCapitalGrowthRateGenerator>(random, 0.06, 0.15),
        std::make_shared<ConstantCashInterestRateGenerator>(0.01)};
    if (forgetful) {
      for (AssumptionGeneratorPtr& generator : generators) generator = std::make_shared<ForgetfulGenerator>(generator);
    }
    random->setSeed(7);
    RunAssumptions assumptions(planWith(generators).assumptionGenerators, cache);
    assumptions.generateAssumptions(listed, TimeSpan::month());
    std::vector<double> values;
    for (const Ask& ask : asks)
      values.push_back(assumptions.generateAssumptionByType(ask.kind, ask.date, ask.span)->annualRate);
    random->reset();
    return values;
  };
  for (const bool cache : {false, true}) {
    const std::vector<double> straight = rates(cache, false);
    EXPECT_EQ(straight, rates(cache, true)) << (cache ? "cached" : "uncached");
    EXPECT_EQ(straight[0], straight[2]) << "one rate a year";
    EXPECT_EQ(straight[0], straight[6]) << "one rate a year";
    EXPECT_EQ(straight[3], 0.01);
    EXPECT_EQ(straight[7], 0.01);
  }
}

// A rate of the day of the month in per cent plus the span's units in hundredths of a per cent.
class DateAndSpanGenerator final : public FinancialAssumptionGenerator {
 public:
  FinancialAssumption generate(const DateTime& date, const TimeSpan& span) override {
    ++calls;
    return FinancialAssumption::ofRate(AssumptionKind::capitalGrowthRate,
                                       static_cast<double>(date.day()) / 100 + span.numOfUnits / 10000);
  }
  AssumptionKind assumptionType() const override { return AssumptionKind::capitalGrowthRate; }
  bool isPure() const override { return true; }

  int calls = 0;
};

// A remembered list answers only its own date and span, whichever was asked just before.
TEST(RunAssumptionsTest, RemembersEachListForItsOwnDateAndSpan) {
  struct Ask {
    DateTime date;
    TimeSpan span;
    double rate;
    int calls;
  };
  const DateTime tenth = DateTime::utc(2026, 3, 10);
  const DateTime twentieth = DateTime::utc(2026, 3, 20);
  const std::vector<Ask> asks{
      {tenth, {TimeUnit::month, 1}, 0.1001, 1},    {tenth, {TimeUnit::month, 1}, 0.1001, 1},
      {tenth, {TimeUnit::month, 2}, 0.1002, 2},    {tenth, {TimeUnit::year, 2}, 0.1002, 3},
      {twentieth, {TimeUnit::year, 2}, 0.2002, 4}, {tenth, {TimeUnit::month, 1}, 0.1001, 4},
      {tenth, {TimeUnit::month, 1}, 0.1001, 4},    {twentieth, {TimeUnit::year, 2}, 0.2002, 4},
  };
  const auto generator = std::make_shared<DateAndSpanGenerator>();
  RunAssumptions assumptions(planWith({generator}).assumptionGenerators, true);
  for (size_t i = 0; i < asks.size(); ++i) {
    const std::vector<FinancialAssumption>& values = assumptions.generateAssumptions(asks[i].date, asks[i].span);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0].annualRate, asks[i].rate) << "ask " << i;
    EXPECT_EQ(generator->calls, asks[i].calls) << "ask " << i;
  }
}

// A dividend yield of 4 % and then a capital growth rate of 2 %.
void expectDividendThenGrowth(const std::vector<FinancialAssumption>& values) {
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].kind, AssumptionKind::dividendYield);
  EXPECT_EQ(values[0].annualRate, 0.04);
  EXPECT_EQ(values[1].kind, AssumptionKind::capitalGrowthRate);
  EXPECT_EQ(values[1].annualRate, 0.02);
}

// A run takes over the storage of the lists an earlier run on the thread remembered: what it
// remembers are its own generator's values, one list for each date and span, asked once.
TEST(RunAssumptionsTest, ALaterRunRemembersItsOwnValuesWhereAnEarlierRunsListsWere) {
  const DateTime june = DateTime::utc(2026, 6, 30);
  const DateTime july = DateTime::utc(2026, 7, 31);
  {
    RunAssumptions earlier(
        planWith({std::make_shared<CountingGenerator>(AssumptionKind::inflation, 0.02, true),
                  std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.07, true)})
            .assumptionGenerators,
        true);
    earlier.generateAssumptions(june, TimeSpan::month());
    earlier.generateAssumptions(july, TimeSpan::year());
  }
  const auto generator = std::make_shared<CountingGenerator>(AssumptionKind::inflation, 0.05, true);
  RunAssumptions later(planWith({generator}).assumptionGenerators, true);
  const std::array<std::pair<DateTime, TimeSpan>, 3> asks{
      {{july, TimeSpan::year()}, {june, TimeSpan::month()}, {june, TimeSpan::year()}}};
  for (int round = 0; round < 2; ++round) {
    for (size_t ask = 0; ask < asks.size(); ++ask) {
      const std::vector<FinancialAssumption>& values = later.generateAssumptions(asks[ask].first, asks[ask].second);
      ASSERT_EQ(values.size(), 1u);
      EXPECT_DOUBLE_EQ(values[0].annualRate, 0.05);
      // The first round asks the generator for each date and span, the second for none.
      EXPECT_EQ(generator->calls, round == 0 ? static_cast<int>(ask) + 1 : 3) << "round " << round << ", ask " << ask;
    }
  }
}

// Pure generators that nobody reads are left out; the value of a kind stays its last generator's.
TEST(RunAssumptionsTest, ForKindsAsksOnlyTheLastPureGeneratorOfEachKind) {
  const auto firstGrowth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.01, true);
  const auto lastGrowth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.02, true);
  const auto cash = std::make_shared<CountingGenerator>(AssumptionKind::cashInterestRate, 0.03, true);
  const auto dividend = std::make_shared<CountingGenerator>(AssumptionKind::dividendYield, 0.04, true);
  const FinancialPlan plan = planWith({firstGrowth, cash, lastGrowth, dividend});
  constexpr std::array kinds{AssumptionKind::dividendYield, AssumptionKind::capitalGrowthRate,
                             AssumptionKind::bondYield};
  for (const bool cache : {false, true}) {
    RunAssumptions assumptions(plan.assumptionGenerators, cache);
    expectDividendThenGrowth(assumptions.assumptionsForKinds(kinds, DateTime::utc(2026, 6, 30), TimeSpan::month()));
  }
  EXPECT_EQ(firstGrowth->calls, 0);
  EXPECT_EQ(cash->calls, 0);
  EXPECT_EQ(lastGrowth->calls, 2);
  EXPECT_EQ(dividend->calls, 2);
}

// A constant generator is asked once a run, whatever the dates and spans; a pure one at every call.
TEST(RunAssumptionsTest, ForKindsAsksAConstantGeneratorOnceARun) {
  const auto growth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.02, true, true);
  const auto dividend = std::make_shared<CountingGenerator>(AssumptionKind::dividendYield, 0.04, true);
  const FinancialPlan plan = planWith({growth, dividend});
  constexpr std::array kinds{AssumptionKind::dividendYield, AssumptionKind::capitalGrowthRate};
  RunAssumptions assumptions(plan.assumptionGenerators, false);
  for (const DateTime& date : {DateTime::utc(2026, 3, 31), DateTime::utc(2026, 6, 30), DateTime::utc(2027, 1, 1)}) {
    expectDividendThenGrowth(assumptions.assumptionsForKinds(kinds, date, TimeSpan::quarter()));
  }
  EXPECT_EQ(growth->calls, 1);
  EXPECT_EQ(dividend->calls, 3);
  // Another run asks again.
  RunAssumptions next(plan.assumptionGenerators, false);
  next.assumptionsForKinds(kinds, DateTime::utc(2026, 3, 31), TimeSpan::quarter());
  EXPECT_EQ(growth->calls, 2);
}

// A run takes over the storage of the constant sets and year lists an earlier run on the thread
// kept, not their values: it asks its own constant generators once and answers with their values.
TEST(RunAssumptionsTest, ALaterRunKeepsItsOwnConstantKindsWhereAnEarlierRunsWere) {
  constexpr std::array kinds{AssumptionKind::dividendYield, AssumptionKind::capitalGrowthRate};
  const DateTime june = DateTime::utc(2026, 6, 30);
  for (const bool cache : {false, true}) {
    {
      RunAssumptions earlier(planWith({std::make_shared<ConstantCapitalGrowthRateGenerator>(0.02),
                                       std::make_shared<ConstantDividendYieldGenerator>(0.04)})
                                 .assumptionGenerators,
                             cache);
      earlier.assumptionsForKinds(kinds, june, TimeSpan::month());
      earlier.generateAssumptions(june, TimeSpan::month());
    }
    const auto growth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.06, true, true);
    const auto dividend = std::make_shared<CountingGenerator>(AssumptionKind::dividendYield, 0.01, true, true);
    RunAssumptions later(planWith({growth, dividend}).assumptionGenerators, cache);
    for (const DateTime& date : {june, DateTime::utc(2026, 7, 31)}) {
      const std::vector<FinancialAssumption>& values = later.assumptionsForKinds(kinds, date, TimeSpan::month());
      ASSERT_EQ(values.size(), 2u) << "cache " << cache;
      EXPECT_EQ(values[0].kind, AssumptionKind::dividendYield) << "cache " << cache;
      EXPECT_EQ(values[0].annualRate, 0.01) << "cache " << cache;
      EXPECT_EQ(values[1].kind, AssumptionKind::capitalGrowthRate) << "cache " << cache;
      EXPECT_EQ(values[1].annualRate, 0.06) << "cache " << cache;
    }
    EXPECT_EQ(growth->calls, 1) << "cache " << cache;
    EXPECT_EQ(dividend->calls, 1) << "cache " << cache;
  }
}

// Kinds asked for in turn each keep their own constant values, which no later call overwrites;
// a set with one kind that is not constant is asked for afresh every time.
TEST(RunAssumptionsTest, ForKindsKeepsEachSetOfConstantKindsApart) {
  const auto growth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.02, true, true);
  const auto dividend = std::make_shared<CountingGenerator>(AssumptionKind::dividendYield, 0.04, true, true);
  const auto cash = std::make_shared<CountingGenerator>(AssumptionKind::cashInterestRate, 0.03, true, true);
  const auto bond = std::make_shared<CountingGenerator>(AssumptionKind::bondYield, 0.05, true);
  const FinancialPlan plan = planWith({growth, dividend, cash, bond});
  constexpr std::array stockKinds{AssumptionKind::dividendYield, AssumptionKind::capitalGrowthRate};
  constexpr std::array cashKinds{AssumptionKind::cashInterestRate};
  constexpr std::array bondKinds{AssumptionKind::bondYield, AssumptionKind::dividendYield};
  RunAssumptions assumptions(plan.assumptionGenerators, false);
  const DateTime june = DateTime::utc(2026, 6, 30);
  const std::vector<FinancialAssumption>& stock = assumptions.assumptionsForKinds(stockKinds, june, TimeSpan::month());
  for (const DateTime& date : {DateTime::utc(2026, 7, 31), DateTime::utc(2026, 8, 31)}) {
    const std::vector<FinancialAssumption>& cashValues =
        assumptions.assumptionsForKinds(cashKinds, date, TimeSpan::month());
    ASSERT_EQ(cashValues.size(), 1u);
    EXPECT_EQ(cashValues[0].annualRate, 0.03);
    const std::vector<FinancialAssumption>& bondValues =
        assumptions.assumptionsForKinds(bondKinds, date, TimeSpan::month());
    ASSERT_EQ(bondValues.size(), 2u);
    EXPECT_EQ(bondValues[0].annualRate, 0.05);
    EXPECT_EQ(bondValues[1].annualRate, 0.04);
    assumptions.generateAssumptions(date, TimeSpan::month());
    expectDividendThenGrowth(stock);
    expectDividendThenGrowth(assumptions.assumptionsForKinds(stockKinds, date, TimeSpan::month()));
  }
  EXPECT_EQ(growth->calls, 3);
  EXPECT_EQ(dividend->calls, 3);
  EXPECT_EQ(cash->calls, 3);
  EXPECT_EQ(bond->calls, 4);
}

// Sets of constant kinds that share a kind each keep their own values; a set asked in another
// order reads the values of the same set.
TEST(RunAssumptionsTest, ForKindsTellsSetsOfConstantKindsByTheirKinds) {
  const auto growth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.02, true, true);
  const auto dividend = std::make_shared<CountingGenerator>(AssumptionKind::dividendYield, 0.04, true, true);
  const auto bond = std::make_shared<CountingGenerator>(AssumptionKind::bondYield, 0.05, true, true);
  RunAssumptions assumptions(planWith({growth, dividend, bond}).assumptionGenerators, false);
  constexpr std::array stockKinds{AssumptionKind::dividendYield, AssumptionKind::capitalGrowthRate};
  constexpr std::array bondKinds{AssumptionKind::dividendYield, AssumptionKind::bondYield};
  constexpr std::array stockKindsTheOtherWay{AssumptionKind::capitalGrowthRate, AssumptionKind::dividendYield};
  const DateTime june = DateTime::utc(2026, 6, 30);
  expectDividendThenGrowth(assumptions.assumptionsForKinds(stockKinds, june, TimeSpan::month()));
  const std::vector<FinancialAssumption>& bondValues =
      assumptions.assumptionsForKinds(bondKinds, june, TimeSpan::month());
  ASSERT_EQ(bondValues.size(), 2u);
  EXPECT_EQ(bondValues[0].kind, AssumptionKind::dividendYield);
  EXPECT_EQ(bondValues[1].kind, AssumptionKind::bondYield);
  EXPECT_EQ(bondValues[1].annualRate, 0.05);
  expectDividendThenGrowth(assumptions.assumptionsForKinds(stockKindsTheOtherWay, june, TimeSpan::month()));
}

// One generator that may draw from a random source: every generator is asked, in plan order, as
// often as before.
TEST(RunAssumptionsTest, ForKindsAsksEveryGeneratorWhenOneIsNotPure) {
  const auto growth = std::make_shared<CountingGenerator>(AssumptionKind::capitalGrowthRate, 0.02, true);
  const auto drawn = std::make_shared<CountingGenerator>(AssumptionKind::inflation, 0.03, false);
  const FinancialPlan plan = planWith({growth, drawn});
  constexpr std::array kinds{AssumptionKind::capitalGrowthRate};
  RunAssumptions assumptions(plan.assumptionGenerators, false);
  const DateTime june = DateTime::utc(2026, 6, 30);
  const std::vector<FinancialAssumption>& values = assumptions.assumptionsForKinds(kinds, june, TimeSpan::month());
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].kind, AssumptionKind::capitalGrowthRate);
  EXPECT_EQ(values[1].kind, AssumptionKind::inflation);
  assumptions.assumptionsForKinds(kinds, june, TimeSpan::month());
  EXPECT_EQ(growth->calls, 2);
  EXPECT_EQ(drawn->calls, 2);
}

// Random generators keep one rate a year: a run remembers each year's list, and its lists and
// draws are those of a run that remembers one list for each date and span. The asks go back and
// forth across years' ends, with a rate asked straight between them.
TEST(RunAssumptionsTest, ListsOfAYearAreThoseOfEachDateAndSpan) {
  struct Ask {
    DateTime date;
    TimeSpan span;
  };
  const std::vector<Ask> asks{
      {DateTime::utc(2026, 12, 31, 23, 59, 59, 999), TimeSpan::year()},
      {DateTime::utc(2027, 1, 1), TimeSpan::month()},
      {DateTime::utc(2026, 6, 30), TimeSpan::month()},
      {DateTime::utc(2027, 3, 31), TimeSpan::quarter()},
      {DateTime::utc(2028, 1, 31), TimeSpan::month()},
      {DateTime::utc(2026, 1, 1), TimeSpan::year()},
      {DateTime::utc(2029, 12, 31), TimeSpan::year()},
      {DateTime::utc(2028, 2, 29), TimeSpan::month()},
  };
  // Every value of every list, from fresh generators drawing from one seed; after the second
  // list, a rate of a year whose list is kept and a bond yield rate of 2028, before any list of
  // 2028, are asked straight.
  const auto values = [&](bool forgetful) {
    const auto random = std::make_shared<SharedRandomSource>();
    std::vector<AssumptionGeneratorPtr> generators{
        std::make_shared<RandomInflationGenerator>(random, 0.03, 0.02),
        std::make_shared<ConstantCashInterestRateGenerator>(0.01),
        std::make_shared<RandomCapitalGrowthRateGenerator>(random, 0.06, 0.15),
        std::make_shared<RandomBondYieldGenerator>(random, 0.04, 0.05)};
    if (forgetful) {
      for (AssumptionGeneratorPtr& generator : generators) generator = std::make_shared<ForgetfulGenerator>(generator);
    }
    random->setSeed(11);
    RunAssumptions assumptions(planWith(generators).assumptionGenerators, true);
    std::vector<double> rates;
    for (size_t i = 0; i < asks.size(); ++i) {
      for (const FinancialAssumption& value : assumptions.generateAssumptions(asks[i].date, asks[i].span)) {
        rates.push_back(value.annualRate);
      }
      if (i == 1) {
        rates.push_back(assumptions
                            .generateAssumptionByType(AssumptionKind::capitalGrowthRate, DateTime::utc(2026, 3, 31),
                                                      TimeSpan::quarter())
                            ->annualRate);
        rates.push_back(
            assumptions
                .generateAssumptionByType(AssumptionKind::bondYield, DateTime::utc(2028, 6, 30), TimeSpan::month())
                ->annualRate);
      }
    }
    random->reset();
    return rates;
  };
  const std::vector<double> byYear = values(false);
  ASSERT_EQ(byYear.size(), 4 * asks.size() + 2);
  EXPECT_EQ(byYear, values(true));
  // The inflation rates of 2026 and 2027 differ: a list of the wrong year would show.
  EXPECT_NE(byYear[0], byYear[4]);
}

// A generator that throws for a year leaves no list of that year: it is asked again and throws
// again.
TEST(RunAssumptionsTest, AYearWhoseValueThrowsKeepsNoList) {
  const auto growth = std::make_shared<ConstantCapitalGrowthRateGenerator>(0.02);
  // A bond total return of -200 % every year, which the bond kind refuses.
  const auto bond = std::make_shared<RandomBondYieldGenerator>(std::make_shared<SharedRandomSource>(), -2.0, 0.0);
  RunAssumptions assumptions(planWith({growth, bond}).assumptionGenerators, true);
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_THROW(assumptions.generateAssumptions(DateTime::utc(2026, 6, 30), TimeSpan::month()), ArgumentError)
        << "ask " << ask;
  }
}

}  // namespace
}  // namespace kestrova::engine
