/*
 * Pins how a factory-parameter document becomes typed values: what is echoed, which defaults
 * apply, and which errors wait until a value is asked for. The tests build the parameters from
 * JSON and read them through the accessors. Values that may be bad are unwrapped with value(),
 * where a kept error surfaces, while the others are compared directly.
 */
#include "engine/simulation/simulation_factory_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(SimulationFactoryParamsTest, EchoesItsDocumentAsItWasRead) {
  const Json document = Json::parse(
      R"({"meanBlockMonths": 24.0, "parallelismCap": "2", "unknownKey": [1, {"b": 2, "a": 1}], "includeInflation": null})");
  // Comparing dumped text also catches 24.0 turning into 24, which are equal as numbers, and a
  // change of key order inside the unknown entry.
  EXPECT_EQ(SimulationFactoryParams::fromJson(document).toJson().dump(), document.dump());
  EXPECT_EQ(SimulationFactoryParams().toJson(), Json::object());
}

TEST(SimulationFactoryParamsTest, ReadsEachParameterOnceWithItsDefault) {
  const SimulationFactoryParams none;
  EXPECT_TRUE(none.includeInflation().value());
  EXPECT_TRUE(none.includeCapitalGrowth().value());
  EXPECT_FALSE(none.includeBondYield());
  EXPECT_EQ(none.meanBlockMonths().value(), 180);
  EXPECT_EQ(none.parallelismCap(), std::nullopt);
  EXPECT_EQ(none.assumptions(), Json::object());

  // Each parameter set here differs from its default, so an accessor that ignored the document
  // would fail below.
  const SimulationFactoryParams set = SimulationFactoryParams::fromJson(
      {{"includeInflation", false},
       {"bondInvestmentCombos", Json::array({{{"columnName", "bond_10y"}, {"weight", 1}}})},
       {"includeCapitalGrowth", false},
       {"meanBlockMonths", 36.7},
       {"parallelismCap", 2.5},
       {"assumptions", {{"inflation", 0.02}}}});
  EXPECT_FALSE(set.includeInflation().value());
  EXPECT_FALSE(set.includeCapitalGrowth().value());
  // No "includeBondYield" flag is given; the listed bond mix alone turns it on.
  EXPECT_TRUE(set.includeBondYield());
  // 36.7 is cut to 36, not rounded to 37.
  EXPECT_EQ(set.meanBlockMonths().value(), 36);
  EXPECT_EQ(set.parallelismCap(), 2.5);
  EXPECT_EQ(set.assumptions(), (Json{{"inflation", 0.02}}));
  // No stock mixes are listed, which is allowed because capital growth is off; with it on, an
  // empty list is an error.
  EXPECT_EQ(set.investmentCombos().value().stocks, std::nullopt);
  EXPECT_EQ(set.investmentCombos().value().bonds, (std::vector<InvestmentCombo>{{"bond_10y", 1.0}}));
}

// Reading never throws: each bad parameter gives its own error, with its exact message, each
// time it is asked for, and leaves the others readable.
TEST(SimulationFactoryParamsTest, KeepsTheErrorOfEachBadParameterForWhereItIsUsed) {
  const SimulationFactoryParams params = SimulationFactoryParams::fromJson({{"includeInflation", "yes"},
                                                                            {"includeCapitalGrowth", 1},
                                                                            {"meanBlockMonths", 0},
                                                                            {"parallelismCap", "4"},
                                                                            {"investmentCombos", Json::array()}});
  // Gives back the type and text of the thrown error as one string, so both are compared together.
  // An error outside the KestrovaError family is not caught and fails the test.
  const auto messageOf = [](const std::function<void()>& read) -> std::string {
    try {
      read();
    } catch (const KestrovaError& error) {
      return std::string(error.typeName()) + ": " + error.what();
    }
    return "no error";
  };
  struct Case {
    const char* name;
    std::function<void()> read;
    const char* message;
  };
  const Case cases[] = {
      {"inflation flag", [&] { params.includeInflation().value(); },
       R"(TypeError: Expected a boolean for "includeInflation", got "yes")"},
      {"stock flag", [&] { params.includeCapitalGrowth().value(); },
       R"(TypeError: Expected a boolean for "includeCapitalGrowth", got 1)"},
      {"block length", [&] { params.meanBlockMonths().value(); },
       "ArgumentError: Invalid argument (meanBlockMonths): Mean block length must be at least one month: 0"},
      // The stock flag is read before the mixes.
      {"mixes", [&] { params.investmentCombos().value(); },
       R"(TypeError: Expected a boolean for "includeCapitalGrowth", got 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf(c.read), c.message) << c.name;
    EXPECT_EQ(messageOf(c.read), c.message) << c.name << ", asked again";
  }
  // The fallback is given where value() would throw.
  EXPECT_TRUE(params.includeInflation().valueOr(true));
  // A cap of the wrong kind keeps no error and reads like an absent one.
  EXPECT_EQ(params.parallelismCap(), std::nullopt);
  // Text is refused even when it spells a number.
  EXPECT_EQ(messageOf([] {
              SimulationFactoryParams::fromJson({{"meanBlockMonths", "12"}}).meanBlockMonths().value();
            }),
            R"(TypeError: Expected a number for "meanBlockMonths", got "12")");
  // The same empty list is accepted with capital growth off and refused below with the flag at its
  // default, so the error depends on both parameters.
  EXPECT_EQ(messageOf([] {
              SimulationFactoryParams::fromJson({{"includeCapitalGrowth", false}, {"investmentCombos", Json::array()}})
                  .investmentCombos()
                  .value();
            }),
            "no error");
  EXPECT_EQ(messageOf([] {
              SimulationFactoryParams::fromJson({{"investmentCombos", Json::array()}}).investmentCombos().value();
            }),
            "ArgumentError: historicalBlockBootstrap requires non-empty factoryParams.investmentCombos");
}

}  // namespace
}  // namespace kestrova::engine
