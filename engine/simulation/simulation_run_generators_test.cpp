/*
 * Checks which stock and bond mixes a scenario yields for its runs. Each row's factory type and
 * parameters are wrapped in a scenario document, read by SimulationScenario::fromJson and passed
 * to investmentCombosOf, and both sides of the result are compared with the row's.
 */
#include "engine/simulation/simulation_run_generators.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kestrova::engine {
namespace {

// One column at full weight. The result is optional so that a row can give std::nullopt instead
// for a side that must yield no mix.
std::optional<std::vector<InvestmentCombo>> mix(const char* column) {
  return std::vector<InvestmentCombo>{{column, 1.0}};
}

TEST(HistoricalInvestmentCombosTest, ReadsTheMixesOfTheMarketsTheScenarioIncludes) {
  const Json stocks = Json::array({{{"columnName", "total_market"}, {"weight", 1.0}}});
  // The padded name and the integer weight test the reading as well: rows with these bonds expect
  // the name trimmed to "t_bill" and the weight equal to 1.0.
  const Json bonds = Json::array({{{"columnName", " t_bill "}, {"weight", 1}}});
  struct Case {
    const char* name;
    const char* factoryType;
    Json params;
    std::optional<std::vector<InvestmentCombo>> stocks;
    std::optional<std::vector<InvestmentCombo>> bonds;
  };
  // A listed mix counts unless its include flag is false, so bonds listed without a flag are
  // expected and those with includeBondYield false are not. With both stock keys present, sp500
  // under stockInvestmentCombos must win over total_market under investmentCombos.
  const Case cases[] = {
      {"stocks only",
       "historicalBlockBootstrap",
       {{"stockInvestmentCombos", stocks}},
       mix("total_market"),
       std::nullopt},
      {"bonds listed without a flag",
       "historicalBlockBootstrap",
       {{"stockInvestmentCombos", stocks}, {"bondInvestmentCombos", bonds}},
       mix("total_market"),
       mix("t_bill")},
      {"bonds listed but switched off",
       "historicalBlockBootstrap",
       {{"stockInvestmentCombos", stocks}, {"bondInvestmentCombos", bonds}, {"includeBondYield", false}},
       mix("total_market"),
       std::nullopt},
      {"stocks switched off",
       "historicalBlockBootstrap",
       {{"includeCapitalGrowth", false}, {"bondInvestmentCombos", bonds}},
       std::nullopt,
       mix("t_bill")},
      {"stocks under the older key",
       "historicalBlockBootstrap",
       {{"investmentCombos", stocks}},
       mix("total_market"),
       std::nullopt},
      {"the current key wins",
       "historicalBlockBootstrap",
       {{"stockInvestmentCombos", Json::array({{{"columnName", "sp500"}, {"weight", 1.0}}})},
        {"investmentCombos", stocks}},
       mix("sp500"),
       std::nullopt},
      {"another scenario reads none",
       "randomAnnualRate",
       {{"stockInvestmentCombos", stocks}},
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimulationScenario scenario = SimulationScenario::fromJson(
        {{"id", "s"}, {"name", "S"}, {"factoryType", c.factoryType}, {"factoryParams", c.params}});
    const HistoricalInvestmentCombos combos = investmentCombosOf(scenario);
    EXPECT_EQ(combos.stocks, c.stocks);
    EXPECT_EQ(combos.bonds, c.bonds);
  }
}

}  // namespace
}  // namespace kestrova::engine
