/*
 * Checks how the default marshaller turns JSON text into assumption generators, which messages it
 * fails with, and what a new plan starts from. The parsing tests go through one helper that hands
 * the text to a freshly built marshaller. Its results are base pointers, so the tests down-cast
 * them to see which generator was chosen.
 */
#include "engine/plan/assumption_marshaller.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"

namespace kestrova::engine {
namespace {

const DateTime start = DateTime::utc(2026, 1, 1);

// Builds a new marshaller and random source per call, so no case can affect the next.
std::vector<AssumptionGeneratorPtr> parse(const char* text) {
  return buildDefaultAssumptionMarshaller(start, std::make_shared<SharedRandomSource>())
      .parseAssumptions(Json::parse(text));
}

TEST(AssumptionMarshallerTest, ReadsBareValuesAndTypedObjects) {
  const auto inflation = parse(R"({"inflation": 0.025})");
  ASSERT_EQ(inflation.size(), 1u);
  const auto* constant = dynamic_cast<const ConstantInflationGenerator*>(inflation[0].get());
  // Fatal on a mismatch, because the lines below dereference the pointer.
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->rate(), 0.025);
  EXPECT_EQ(constant->baseDate(), start);

  // The type id is matched in spite of its capital letter and surrounding blanks.
  const auto random = parse(R"({"capitalGrowthRate": {"type": " Random ", "PARAMS": {"mean": 0.07, "stdDev": 0.15}}})");
  ASSERT_EQ(random.size(), 1u);
  EXPECT_NE(dynamic_cast<const RandomCapitalGrowthRateGenerator*>(random[0].get()), nullptr);

  const auto flag = parse(R"({"dividendReinvest": {"type": "constant", "params": {"isReinvested": false}}})");
  ASSERT_EQ(flag.size(), 1u);
  EXPECT_FALSE(dynamic_cast<const ConstantDividendReinvestFlagGenerator*>(flag[0].get())->isReinvested());

  // Field names are case-sensitive, so "Inflation" has no parser and is skipped; a null value
  // yields no generator and no error.
  EXPECT_TRUE(parse(R"({"Inflation": 0.03, "cashInterestRate": null})").empty());
  const auto ordered = parse(R"({"bondYield": 0.04, "inflation": 0.02})");
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0]->assumptionType(), AssumptionKind::bondYield);
}

TEST(AssumptionMarshallerTest, FailsWithExactMessages) {
  struct Case {
    const char* assumptions;
    const char* message;
  };
  // A missing params object is no error of its own: the bond yield row fails because the generator
  // lacks its value. Params that are not an object, such as 3, get their own message. The number 1
  // is not taken for a flag.
  const Case cases[] = {
      {R"({"capitalGrowthRate": {"TYPE": "random"}})", "assumptions.capitalGrowthRate must include a type"},
      {R"({"bondYield": {"type": "constant"}})", "ConstantBondYieldGenerator requires value"},
      {R"({"bondYield": {"type": "historical", "params": {}}})",
       "assumptions.bondYield type \"historical\" is not registered"},
      {R"({"dividendReinvest": {"type": "random", "params": {}}})",
       "assumptions.dividendReinvest type \"random\" is not registered"},
      {R"({"inflation": "3%"})", "assumptions.inflation must be a number or an object"},
      {R"({"dividendReinvest": 1})", "assumptions.dividendReinvest must be a boolean or an object"},
      {R"({"inflation": {"type": "constant", "params": 3}})", "assumptions.inflation.params must be an object"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.assumptions);
      // Reached when nothing was thrown; it names the input and lets the remaining rows run.
      ADD_FAILURE() << c.assumptions;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(AssumptionMarshallerTest, ProductDefaults) {
  const auto defaults = defaultAssumptionGenerators(start);
  const AssumptionKind kinds[] = {AssumptionKind::inflation,     AssumptionKind::capitalGrowthRate,
                                  AssumptionKind::dividendYield, AssumptionKind::cashInterestRate,
                                  AssumptionKind::bondYield,     AssumptionKind::bondInterestYield};
  ASSERT_EQ(defaults.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(defaults[i]->assumptionType(), kinds[i]);
  // Compared as text, so key order and number format count too: 1.0 must not turn into 1.
  EXPECT_EQ(defaultHistoricalSimulationFactoryParams().dump(),
            R"({"includeInflation":true,"includeCapitalGrowth":true,"includeBondYield":true,)"
            R"("stockInvestmentCombos":[{"columnName":"sp500","weight":1.0}],)"
            R"("bondInvestmentCombos":[{"columnName":"bond_10y","weight":1.0}]})");
}

}  // namespace
}  // namespace kestrova::engine
