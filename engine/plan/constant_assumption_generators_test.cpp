/*
 * Exercises the constant generators from JSON input through generate() to JSON output. Tables of
 * cases pin which key is read, the exact error message of each reader, the kind and value
 * generated, and how inflation compounds. The last two tests cover isPure() and isConstant(),
 * which tell a caller whether a call may be left out or its first value kept. Those answers have
 * to agree with what generate() does, so one test checks both together.
 */
#include "engine/plan/constant_assumption_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Base date for the inflation cases; the other generators receive it merely as some date.
const DateTime base = DateTime::utc(2026, 1, 1);

TEST(ConstantAssumptionGeneratorsTest, ReadsTheValueOrTheOlderKeyAndWritesValue) {
  struct Case {
    const char* params;
    double rate;
  };
  // The rows cover the older key alone, both keys with "value" winning, a null "value" falling
  // back, and an integer. The integer 5 becomes the rate 5.0, with no scaling from percent.
  const Case cases[] = {
      {R"({"annualRate": 0.05})", 0.05},
      {R"({"value": 0.04, "annualRate": 0.05})", 0.04},
      {R"({"value": null, "annualRate": 0.05})", 0.05},
      {R"({"value": 5})", 5.0},
  };
  for (const auto& c : cases) {
    const auto generator = ConstantCapitalGrowthRateGenerator::fromJson(Json::parse(c.params));
    EXPECT_EQ(generator->rate(), c.rate) << c.params;
    // Comparing the dumped text also pins the key order, "type" before "params". The number goes
    // through Json(double), so the integer row is expected back as 5.0.
    EXPECT_EQ(generator->toJson().dump(), R"({"type":"constant","params":{"value":)" + Json(c.rate).dump() + "}}")
        << c.params;
  }
  EXPECT_EQ(ConstantBondYieldGenerator::fromJson(Json::parse(R"({"annualRate": 0.05})"))->toJson().dump(),
            R"({"type":"constant","params":{"value":0.05}})");
  // The rate is held as a double, so an integer 0 is written back as 0.0.
  EXPECT_EQ(ConstantInflationGenerator::fromJsonWithBase(Json::parse(R"({"value": 0})"), base)->toJson().dump(),
            R"({"type":"constant","params":{"value":0.0}})");

  const auto flag = ConstantDividendReinvestFlagGenerator::fromJson(Json::parse(R"({"isReinvested": false})"));
  EXPECT_FALSE(flag->isReinvested());
  EXPECT_EQ(flag->toJson().dump(), R"({"type":"constant","params":{"value":false}})");
  // The two keys disagree on purpose: the result is true only if "value" takes precedence.
  EXPECT_TRUE(ConstantDividendReinvestFlagGenerator::fromJson(Json::parse(R"({"value": true, "isReinvested": false})"))
                  ->isReinvested());
}

// Runs every reader against every bad input of its sort, so each message is checked for a missing
// value as well as for a wrong one.
TEST(ConstantAssumptionGeneratorsTest, ReadersRejectMissingOrWrongValuesWithTheirClassName) {
  using Reader = std::function<void(const Json&)>;
  // The readers return different pointer types, and the inflation reader takes a base date as
  // well; wrapping them in one function type lets a single loop drive them.
  struct Case {
    Reader read;
    const char* message;
  };
  const Case readers[] = {
      {[](const Json& p) { ConstantInflationGenerator::fromJsonWithBase(p, base); },
       "ConstantInflationGenerator requires numeric value"},
      {[](const Json& p) { ConstantCapitalGrowthRateGenerator::fromJson(p); },
       "ConstantCapitalGrowthRateGenerator requires value"},
      {[](const Json& p) { ConstantDividendYieldGenerator::fromJson(p); },
       "ConstantDividendYieldGenerator requires value"},
      {[](const Json& p) { ConstantCashInterestRateGenerator::fromJson(p); },
       "ConstantCashInterestRateGenerator requires value"},
      {[](const Json& p) { ConstantBondYieldGenerator::fromJson(p); }, "ConstantBondYieldGenerator requires value"},
      {[](const Json& p) { ConstantBondInterestYieldGenerator::fromJson(p); },
       "ConstantBondInterestYieldGenerator requires value"},
      {[](const Json& p) { ConstantSalaryRaiseRateGenerator::fromJson(p); },
       "ConstantSalaryRaiseRateGenerator requires value"},
      {[](const Json& p) { ConstantDividendReinvestFlagGenerator::fromJson(p); },
       "ConstantDividendReinvestFlagGenerator requires value"},
  };
  // A present "value" of the wrong kind is not replaced by the older key.
  const std::vector<const char*> rateParams = {R"({})", R"({"value": "0.05"})",
                                               R"({"value": "0.05", "annualRate": 0.05})", R"({"annualRate": true})",
                                               R"([0.05])"};
  // The second entry has a usable older key but still fails, because the 1 under "value" is
  // present and no boolean. The last one uses the rate readers' key, which the flag reader does
  // not look at.
  const std::vector<const char*> flagParams = {R"({})", R"({"value": 1, "isReinvested": true})",
                                               R"({"isReinvested": "yes"})", R"({"annualRate": true})"};
  for (const auto& reader : readers) {
    // The message text decides which inputs a reader gets, so a new reader for anything but a rate
    // needs its own choice here.
    const bool isFlag = std::string(reader.message).find("ReinvestFlag") != std::string::npos;
    for (const char* params : isFlag ? flagParams : rateParams) {
      try {
        reader.read(Json::parse(params));
        // Reached only when the read did not throw. The failure is recorded without leaving the
        // loop, so the remaining pairs still run.
        ADD_FAILURE() << reader.message << " read " << params;
      } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), reader.message) << params;
      }
    }
  }
}

// The date lies well away from the base and the spans differ, to show that neither affects a fixed
// rate or the flag.
TEST(ConstantAssumptionGeneratorsTest, EachGeneratorMakesItsKindWhateverTheDate) {
  const DateTime date = DateTime::utc(2040, 6, 15);
  // These objects are not const because generate() is a non-const member.
  ConstantCashInterestRateGenerator cash(0.02);
  ConstantSalaryRaiseRateGenerator salary(0.03);
  ConstantDividendReinvestFlagGenerator flag(true);
  EXPECT_EQ(cash.generate(date, TimeSpan::month()).kind, AssumptionKind::cashInterestRate);
  EXPECT_EQ(cash.generate(date, TimeSpan::month()).annualRate, 0.02);
  EXPECT_EQ(salary.generate(base, TimeSpan::year()).kind, AssumptionKind::salaryRaiseRate);
  EXPECT_EQ(salary.assumptionType(), AssumptionKind::salaryRaiseRate);
  EXPECT_TRUE(flag.generate(date, TimeSpan::year()).isReinvested);
  EXPECT_EQ(flag.assumptionType(), AssumptionKind::dividendReinvestFlag);
  EXPECT_EQ(flag.generatorType(), "constant");
}

TEST(ConstantAssumptionGeneratorsTest, BondRatesAreCheckedOnGenerateNotOnConstruction) {
  // A bond interest yield may not be negative, so -0.01 breaks the constraint, but it can still be
  // built and written to JSON.
  ConstantBondInterestYieldGenerator interest(-0.01);
  ConstantBondYieldGenerator total(-1.0);
  EXPECT_EQ(interest.toJson().dump(), R"({"type":"constant","params":{"value":-0.01}})");
  EXPECT_THROW(interest.generate(base, TimeSpan::year()), ArgumentError);
  EXPECT_THROW(total.generate(base, TimeSpan::year()), ArgumentError);
  // A total bond yield may be negative: -0.2 comes back unchanged while -1.0 above throws.
  EXPECT_EQ(ConstantBondYieldGenerator(-0.2).generate(base, TimeSpan::year()).annualRate, -0.2);
}

// Checks the index on both sides of the base date and at whole years after it, where the expected
// value is a plain product.
TEST(ConstantAssumptionGeneratorsTest, InflationIndexCompoundsFromTheBaseDate) {
  ConstantInflationGenerator inflation(0.03, base);
  struct Case {
    DateTime date;
    double index;
  };
  // The first two dates precede the base and the third equals it, so all three stay at 1.0. The
  // last counts two years: 1.03 * 1.03 = 1.0609.
  const Case cases[] = {
      {DateTime::utc(2020, 5, 1), 1.0},           {DateTime::utc(2025, 12, 31, 23, 59), 1.0}, {base, 1.0},
      {DateTime::utc(2026, 12, 31), 1.03},  // the base year's days, both ends counted: one year
      {DateTime::utc(2027, 12, 31), 1.03 * 1.03},
  };
  for (const auto& c : cases) {
    const auto value = inflation.generate(c.date, TimeSpan::year());
    EXPECT_EQ(value.kind, AssumptionKind::inflation);
    EXPECT_EQ(value.annualRate, 0.03);
    // The index comes from pow(), which may differ from the product in the last bits, hence the
    // tolerant comparison; the rate is passed through and compared exactly.
    EXPECT_DOUBLE_EQ(value.cumulativeIndex, c.index) << c.date.toIso8601String();
  }
  // Part of a year already moves the index. A monthly span is passed here, though the index
  // depends on the date alone.
  EXPECT_GT(inflation.generate(DateTime::utc(2026, 7, 1), TimeSpan::month()).cumulativeIndex, 1.0);
}

// A constant whose every call throws is not pure: leaving a call out would skip the error.
TEST(ConstantAssumptionGeneratorsTest, ConstantsArePureUnlessTheirRateBreaksTheConstraint) {
  // Holding the base type sends the checks through the virtual calls.
  struct Case {
    std::shared_ptr<FinancialAssumptionGenerator> generator;
    bool pure;
  };
  // The constraint belongs to the kind: -2.0 is accepted as capital growth while -1.0 is refused
  // as a bond yield. For bond interest, 0.0 is the accepted edge, and NaN counts as broken.
  const Case cases[] = {
      {std::make_shared<ConstantCapitalGrowthRateGenerator>(-2.0), true},
      {std::make_shared<ConstantBondYieldGenerator>(-0.5), true},
      {std::make_shared<ConstantBondYieldGenerator>(-1.0), false},
      {std::make_shared<ConstantBondInterestYieldGenerator>(0.0), true},
      {std::make_shared<ConstantBondInterestYieldGenerator>(-0.01), false},
      {std::make_shared<ConstantBondInterestYieldGenerator>(std::nan("")), false},
      {std::make_shared<ConstantInflationGenerator>(0.03, base), true},
      {std::make_shared<ConstantDividendReinvestFlagGenerator>(false), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.generator->isPure(), c.pure) << assumptionTypeName(c.generator->assumptionType());
    if (!c.pure) {
      // Ties the two answers together: a generator that reports itself impure must really throw,
      // with the same rate, on generate().
      EXPECT_THROW(c.generator->generate(base, TimeSpan::year()), ArgumentError);
    }
  }
}

// A caller may keep a constant's first value for the whole run: not inflation, whose index moves
// with the date, nor a rate whose every call throws.
TEST(ConstantAssumptionGeneratorsTest, RatesAndTheFlagAreConstantInflationIsNot) {
  struct Case {
    std::shared_ptr<FinancialAssumptionGenerator> generator;
    bool constant;
  };
  // The inflation row is the one that is pure yet not constant; its class does not override
  // isConstant(), so the false comes from the base class. The two bond rows are false because
  // isConstant() follows isPure().
  const Case cases[] = {
      {std::make_shared<ConstantCapitalGrowthRateGenerator>(0.05), true},
      {std::make_shared<ConstantCashInterestRateGenerator>(0.0), true},
      {std::make_shared<ConstantBondYieldGenerator>(-1.0), false},
      {std::make_shared<ConstantBondInterestYieldGenerator>(-0.01), false},
      {std::make_shared<ConstantInflationGenerator>(0.03, base), false},
      {std::make_shared<ConstantDividendReinvestFlagGenerator>(true), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.generator->isConstant(), c.constant) << assumptionTypeName(c.generator->assumptionType());
  }
}

}  // namespace
}  // namespace kestrova::engine
