/*
 * Checks how simulation settings are read from JSON, written back, copied with changes and turned
 * into a request for the engine. Reading is tolerant in some places and strict in others: an
 * unknown name or an unusable container gives way to its default, while a number or text of the
 * wrong kind generally throws. Documents are compared as dumped text, so the order of the keys
 * counts as well as the values. `fullDocument` is the base that several tests alter, and `{}`
 * brings out the defaults.
 */
#include "app/data/simulation_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using engine::Json;
using engine::PlanExecutionPrecision;

// Every field away from its default, in the written key order.
const char* const fullDocument = R"({"planId":"p1","mode":"resampled","runCount":1000,"randomSeed":7,
  "parallelismMode":"manual","parallelism":3,"executionPrecision":{"mode":"interval","intervalMonths":3},
  "investmentAllocationMode":"overrideAllInvestmentAccounts",
  "investmentAllocationOverride":{"stock":0.5,"bond":0.4,"cash":0.1},
  "assumptions":{"cashInterestRate":0.02,"dividendYield":0.01,"capitalGrowthRate":{"mean":0.07,"stdDev":0.15},
    "bondYield":{"mean":0.04,"stdDev":0.05},"bondInterestYield":0.025,"inflation":{"mean":0.025,"stdDev":0.01}},
  "stockInvestmentCombos":[{"columnName":"total_market","weight":0.7},{"columnName":"stock_d1","weight":0.3}],
  "bondInvestmentCombos":[{"columnName":"t_bill","weight":1.0}],"terminalNetWorthFloor":100000.0})";

// Here the bond interest yield is 0.035, not the bond yield mean of 0.05. These values apply when
// the whole `assumptions` object is missing or unusable; an empty object gives 0.05 instead.
const char* const defaultAssumptions = R"({"cashInterestRate":0.03,"dividendYield":0.035,
  "capitalGrowthRate":{"mean":0.065,"stdDev":0.19},"bondYield":{"mean":0.05,"stdDev":0.095},
  "bondInterestYield":0.035,"inflation":{"mean":0.03,"stdDev":0.04}})";

SimulationSettings read(const std::string& text) {
  return SimulationSettings::fromJson(Json::parse(text));
}

TEST(SimulationSettingsTest, EmptyDocumentReadsAsTheDefaults) {
  // The allocation override and the net worth floor have no default, so neither key may appear in
  // the written document.
  const Json expected = {{"planId", ""},
                         {"mode", "random"},
                         {"runCount", 250},
                         {"randomSeed", 42},
                         {"parallelismMode", "recommended"},
                         {"parallelism", SimulationSettings::recommendedParallelism()},
                         {"executionPrecision", {{"mode", "interval"}, {"intervalMonths", 12}}},
                         {"investmentAllocationMode", "accountSettings"},
                         {"assumptions", Json::parse(defaultAssumptions)},
                         {"stockInvestmentCombos", Json::array({{{"columnName", "sp500"}, {"weight", 1.0}}})},
                         {"bondInvestmentCombos", Json::array({{{"columnName", "bond_10y"}, {"weight", 1.0}}})}};
  EXPECT_EQ(read("{}").toJson().dump(), expected.dump());
}

TEST(SimulationSettingsTest, FullDocumentRoundTripsUnchanged) {
  EXPECT_EQ(read(fullDocument).toJson().dump(), Json::parse(fullDocument).dump());
}

// One unusable field at a time: it takes its default and every other field keeps its value.
struct FallbackCase {
  std::string key;
  Json stored;
  // What the written document holds under the key afterwards; discarded means the key is gone.
  Json written;
};

// Null does not mean the same for every key. For `mode` or `runCount` it brings the default, but a
// null seed is a choice of its own and stays null. A combo list falls back when it is empty or
// when no entry has a usable name, as with a blank or null `columnName`.
TEST(SimulationSettingsTest, AnUnusableFieldFallsBackAndTheOthersStay) {
  // A marker is needed that differs from JSON null, because null is itself an expected result for
  // `randomSeed`.
  const Json absent = Json::value_t::discarded;
  const Json defaultStocks = Json::array({{{"columnName", "sp500"}, {"weight", 1.0}}});
  const std::vector<FallbackCase> cases{
      {"mode", "sideways", "random"},
      {"mode", nullptr, "random"},
      {"parallelismMode", "turbo", "recommended"},
      {"investmentAllocationMode", "everything", "accountSettings"},
      {"investmentAllocationMode", nullptr, "accountSettings"},
      {"stockInvestmentCombos", "sp500", defaultStocks},
      {"stockInvestmentCombos", Json::array(), defaultStocks},
      {"stockInvestmentCombos", Json::array({{{"columnName", "  "}}, {{"columnName", nullptr}}}), defaultStocks},
      {"assumptions", 0.05, Json::parse(defaultAssumptions)},
      {"investmentAllocationOverride", "60/40", absent},
      {"planId", nullptr, ""},
      {"runCount", nullptr, 250},
      {"randomSeed", nullptr, nullptr},
      {"executionPrecision", "monthly", {{"mode", "interval"}, {"intervalMonths", 12}}},
      {"terminalNetWorthFloor", nullptr, absent},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.stored.dump());
    Json document = Json::parse(fullDocument);
    // Assigning to an existing key keeps its place in the document, here and in `expected`, so the
    // dumped texts stay comparable.
    document[c.key] = c.stored;
    Json expected = Json::parse(fullDocument);
    if (c.written.is_discarded()) {
      expected.erase(c.key);
    } else {
      expected[c.key] = c.written;
    }
    EXPECT_EQ(SimulationSettings::fromJson(document).toJson().dump(), expected.dump());
  }
}

// The counterpart of the fallback test. `"mode": "sideways"` is a text with an unknown name and
// falls back, but `"mode": 3` is no text and throws. Likewise a combo list that is no list falls
// back, while a list holding a bare text throws. Falling back here would hide a damaged value
// behind a default.
TEST(SimulationSettingsTest, AValueOfTheWrongKindFailsTheRead) {
  for (const char* text :
       {R"({"mode": 3})", R"({"planId": 5})", R"({"runCount": "250"})", R"({"randomSeed": "42"})",
        R"({"parallelismMode": true})", R"({"terminalNetWorthFloor": "none"})",
        R"({"stockInvestmentCombos": ["sp500"]})",
        R"({"bondInvestmentCombos": [{"columnName": "t_bill", "weight": "1"}]})",
        R"({"assumptions": {"cashInterestRate": "3%"}})", R"({"assumptions": {"inflation": {"mean": "3%"}}})",
        R"({"investmentAllocationOverride": {"stock": "60%"}})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(read(text), engine::TypeError);
  }
}

// An interval of 5 months is well-formed JSON with the right kinds, so it is the engine's own rule
// that refuses it. Its error passes through the read unchanged and is not replaced by the default
// of 12 months.
TEST(SimulationSettingsTest, APrecisionTheEngineRejectsFailsTheRead) {
  try {
    read(R"({"executionPrecision": {"mode": "interval", "intervalMonths": 5}})");
    FAIL() << "read a five-month interval";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "execution precision intervalMonths must be one of 1, 3, 6, 12, got 5");
  }
}

TEST(SimulationSettingsTest, AMissingSeedIsFortyTwoButANullSeedStaysNone) {
  EXPECT_EQ(read("{}").randomSeed, 42);
  EXPECT_EQ(read(R"({"randomSeed": null})").randomSeed, std::nullopt);
  // A fraction is cut off, not rounded: 7.9 becomes 7.
  EXPECT_EQ(read(R"({"randomSeed": 7.9})").randomSeed, 7);

  const SimulationSettings unseeded = SimulationSettings{.planId = "p1"}.copyWith({.clearRandomSeed = true});
  const Json written = unseeded.toJson();
  // The key has to be written even without a seed. If it were left out, the next read would take
  // it as missing and bring back 42.
  ASSERT_TRUE(written.contains("randomSeed"));
  EXPECT_TRUE(written["randomSeed"].is_null());
  EXPECT_EQ(SimulationSettings::fromJson(written).randomSeed, std::nullopt);
}

// Without a mode, the presence of the `parallelism` key decides, not its value: a null one still
// means manual, with the recommended number filled in. A null mode counts as missing, so a stored
// 6 makes it manual. A mode that is given wins, and the stored 6 is kept beside it.
TEST(SimulationSettingsTest, ParallelismModeIsInferredFromAStoredParallelism) {
  const int64_t recommended = SimulationSettings::recommendedParallelism();
  struct Case {
    const char* text;
    SimulationParallelismMode mode;
    int64_t parallelism;
  };
  for (const Case& c : std::vector<Case>{
           {"{}", SimulationParallelismMode::recommended, recommended},
           {R"({"parallelism": 6})", SimulationParallelismMode::manual, 6},
           {R"({"parallelism": null})", SimulationParallelismMode::manual, recommended},
           {R"({"parallelismMode": null, "parallelism": 6})", SimulationParallelismMode::manual, 6},
           {R"({"parallelismMode": "recommended", "parallelism": 6})", SimulationParallelismMode::recommended, 6},
       }) {
    SCOPED_TRACE(c.text);
    const SimulationSettings settings = read(c.text);
    EXPECT_EQ(settings.parallelismMode, c.mode);
    EXPECT_EQ(settings.parallelism, c.parallelism);
  }
}

// Half the processors in whole numbers, less one, but at least 1. For 16 that is 8 - 1 = 7 and for
// 8 it is 3; for 5 it is 2 - 1 = 1. For 2 the sum gives 0 and for 0 it gives -1, and both are
// raised to 1.
TEST(SimulationSettingsTest, RecommendedParallelismIsHalfTheProcessorsLessOne) {
  for (const auto& [processors, expected] :
       std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {1, 1}, {2, 1}, {5, 1}, {8, 3}, {16, 7}}) {
    EXPECT_EQ(SimulationSettings::recommendedParallelismFor(processors), expected) << processors << " processors";
  }
}

TEST(SimulationSettingsTest, TheOlderPrecisionKeyIsReadWhenTheNewOneIsMissingOrNull) {
  EXPECT_EQ(read(R"({"precision": {"mode": "real"}})").executionPrecision, PlanExecutionPrecision::real());
  EXPECT_EQ(read(R"({"executionPrecision": null, "precision": {"mode": "real"}})").executionPrecision,
            PlanExecutionPrecision::real());
  // With both keys present the newer one wins: the result is the six-month interval, not `real`.
  EXPECT_EQ(read(R"({"executionPrecision": {"mode": "interval", "intervalMonths": 6}, "precision": {"mode": "real"}})")
                .executionPrecision,
            PlanExecutionPrecision::interval(6));
}

// The yield is taken from the mean only when it has no value of its own, and it is not allowed
// below zero: a mean of -0.01 gives 0.0. With `{}` the mean first takes its default of 0.05 and
// the yield follows it.
TEST(SimulationSettingsTest, AMissingBondInterestYieldFollowsTheBondYieldMean) {
  struct Case {
    const char* assumptions;
    double bondInterestYield;
  };
  for (const Case& c : std::vector<Case>{{R"({"bondYield": {"mean": 0.04}})", 0.04},
                                         {R"({"bondYield": {"mean": -0.01}})", 0.0},
                                         {R"({})", 0.05},
                                         {R"({"bondYield": {"mean": 0.04}, "bondInterestYield": 0.02})", 0.02}}) {
    SCOPED_TRACE(c.assumptions);
    EXPECT_EQ(SimulationAssumptionsSettings::fromJson(Json::parse(c.assumptions)).bondInterestYield,
              c.bondInterestYield);
  }
}

// The deviation is the square root of the variance, so 0.04 gives 0.2. A number under `stdDev`
// comes first. A text there, such as "0.1", is passed over in favour of the variance and does not
// fail the read. With neither key the deviation is 0.
TEST(SimulationSettingsTest, ADeviationIsReadFromStdDevElseFromVariance) {
  struct Case {
    const char* rate;
    double stdDev;
  };
  for (const Case& c : std::vector<Case>{{R"({"mean": 0.05, "variance": 0.04})", 0.2},
                                         {R"({"stdDev": 0.1, "variance": 0.04})", 0.1},
                                         {R"({"stdDev": "0.1", "variance": 0.04})", 0.2},
                                         {R"({"mean": 0.05})", 0.0}}) {
    SCOPED_TRACE(c.rate);
    EXPECT_DOUBLE_EQ(RandomRateSettings::fromJson(Json::parse(c.rate)).stdDev, c.stdDev);
  }
}

// The spaces around ` sp500 ` are kept, although a name that is empty or all spaces makes its
// entry unusable. One good entry is enough to keep the list from falling back to its default.
TEST(SimulationSettingsTest, CombosKeepTheirNamesAsStoredAndANullWeightIsOne) {
  const SimulationSettings settings =
      read(R"({"stockInvestmentCombos": [{"columnName": " sp500 ", "weight": null}, {"columnName": ""}]})");
  EXPECT_EQ(settings.stockInvestmentCombos, (std::vector<HistoricalInvestmentComboSetting>{{" sp500 ", 1.0}}));
}

TEST(SimulationSettingsTest, RandomRequestCarriesEveryAssumptionWithBoundsThreeDeviationsOut) {
  const engine::SimulationRequest request = SimulationSettings{.planId = "p1"}.toSimulationRequest();

  EXPECT_EQ(request.scenario.id, "ui-random");
  EXPECT_EQ(request.scenario.name, "Random Annual Rate");
  EXPECT_EQ(request.scenario.factoryType, engine::SimulationScenarioFactoryType::randomAnnualRate);
  EXPECT_EQ(request.scenario.runCount, 250);
  EXPECT_EQ(request.scenario.factoryParams.toJson(), Json::object());
  // A copy that is not const, since `[]` then gives null for a missing key and the comparison
  // fails in the ordinary way; on a const value a missing key would be undefined behaviour.
  Json overrides = request.scenario.assumptionOverrides;
  std::vector<std::string> keys;
  for (const auto& [key, value] : overrides.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"cashInterestRate", "dividendYield", "capitalGrowthRate", "bondYield",
                                            "bondInterestYield", "inflation"}));
  EXPECT_EQ(overrides["cashInterestRate"], 0.03);
  EXPECT_EQ(overrides["bondInterestYield"], 0.035);

  // Capital growth compounds: 1.065 e^(∓0.57) - 1 = -0.397715, 0.883204.
  Json growth = overrides["capitalGrowthRate"];
  EXPECT_EQ(growth["type"], "random");
  EXPECT_EQ(growth["params"]["mean"], 0.065);
  EXPECT_EQ(growth["params"]["stdDev"], 0.19);
  // The exponent 0.57 is three times the deviation of 0.19. The expected bounds are rounded to six
  // places, hence the wider tolerance than for the symmetric rates below.
  EXPECT_NEAR(growth["params"]["minAnnualRate"].get<double>(), -0.397715, 1e-6);
  EXPECT_NEAR(growth["params"]["maxAnnualRate"].get<double>(), 0.883204, 1e-6);
  // The others are symmetric: 0.03 ± 0.12 and 0.05 ± 0.285.
  EXPECT_NEAR(overrides["inflation"]["params"]["minAnnualRate"].get<double>(), -0.09, 1e-12);
  // Three deviations of 0.04 make the 0.12 for inflation, and three of 0.095 make the 0.285 for
  // the bond yield.
  EXPECT_NEAR(overrides["inflation"]["params"]["maxAnnualRate"].get<double>(), 0.15, 1e-12);
  EXPECT_NEAR(overrides["bondYield"]["params"]["minAnnualRate"].get<double>(), -0.235, 1e-12);
  EXPECT_NEAR(overrides["bondYield"]["params"]["maxAnnualRate"].get<double>(), 0.335, 1e-12);

  // Without a floor in the settings, survival is the single criterion.
  ASSERT_EQ(request.criteria.size(), 1u);
  EXPECT_EQ(request.criteria[0].toJson(), (Json{{"id", "survival"}, {"type", "neverOutOfFunds"}}));
  EXPECT_EQ(request.percentiles, (std::vector<double>{10, 25, 50, 75, 90}));
  EXPECT_EQ(request.execution.parallelism, SimulationSettings::recommendedParallelism());
  EXPECT_EQ(request.execution.executionModel, engine::SimulationExecutionModel::isolate);
  EXPECT_FALSE(request.execution.retainRunSnapshots);
  EXPECT_FALSE(request.execution.retainRunSummaries);
  EXPECT_TRUE(request.execution.retainYearlyNetWorth);
  EXPECT_EQ(request.execution.precision, PlanExecutionPrecision::interval(12));
  EXPECT_EQ(request.baseSeed, 42);
  // The default mode leaves the accounts their own allocation, so no mix is sent.
  EXPECT_EQ(request.investmentAllocationOverride, std::nullopt);
  EXPECT_EQ(request.runIndexSubset, std::nullopt);
  EXPECT_NO_THROW(request.validate());
}

TEST(SimulationSettingsTest, ResampledRequestTakesOnlyTheBondInterestYieldFromTheAssumptions) {
  const SimulationSettings settings = read(fullDocument);
  const engine::SimulationRequest request = settings.toSimulationRequest();

  EXPECT_EQ(request.scenario.id, "ui-resampled");
  EXPECT_EQ(request.scenario.name, "Resampled History");
  EXPECT_EQ(request.scenario.factoryType, engine::SimulationScenarioFactoryType::historicalBlockBootstrap);
  EXPECT_EQ(request.scenario.runCount, 1000);
  // The three include flags have no key in the settings document; the conversion adds them. The
  // combos are passed on in their stored order and with their stored weights.
  EXPECT_EQ(request.scenario.factoryParams.toJson().dump(),
            Json::parse(R"({"includeInflation":true,"includeCapitalGrowth":true,"includeBondYield":true,
              "stockInvestmentCombos":[{"columnName":"total_market","weight":0.7},{"columnName":"stock_d1","weight":0.3}],
              "bondInvestmentCombos":[{"columnName":"t_bill","weight":1.0}]})")
                .dump());
  // The document holds six assumptions, but the other five must not reach the request: here
  // growth, bond yield and inflation are drawn from history.
  EXPECT_EQ(request.scenario.assumptionOverrides.dump(), R"({"bondInterestYield":0.025})");
  EXPECT_EQ(request.baseSeed, 7);
  // The stored parallelism is the user's, not the request's.
  EXPECT_EQ(request.execution.parallelism, SimulationSettings::recommendedParallelism());
  EXPECT_EQ(request.execution.precision, PlanExecutionPrecision::interval(3));
  EXPECT_NO_THROW(request.validate());
}

// The floor comes second, after survival, and does not replace it. The basis in the expected text
// is what makes 50000 an amount in today's money.
TEST(SimulationSettingsTest, AFloorAddsATerminalNetWorthCriterionInTodaysMoney) {
  const engine::SimulationRequest request =
      SimulationSettings{.planId = "p1", .terminalNetWorthFloor = 50000.0}.toSimulationRequest();
  ASSERT_EQ(request.criteria.size(), 2u);
  EXPECT_EQ(request.criteria[0].id, "survival");
  EXPECT_EQ(request.criteria[1].toJson().dump(),
            R"({"id":"terminal-net-worth","type":"minFinalNetWorth",)"
            R"("params":{"minimumFinalNetWorth":50000.0,"basis":"inflationAdjusted"}})");
}

// The mode decides, not the presence of a mix. In override mode without a stored mix, 0.6, 0.3 and
// 0.1 are sent; with account settings the stored mix stays in the settings and nothing is sent.
TEST(SimulationSettingsTest, AnOverrideMixIsSentOnlyInOverrideMode) {
  using Mode = SimulationInvestmentAllocationMode;
  struct Case {
    Mode mode;
    std::optional<SimulationInvestmentAllocationSettings> stored;
    std::optional<std::array<double, 3>> sent;
  };
  const SimulationInvestmentAllocationSettings even{.stock = 0.5, .bond = 0.5, .cash = 0};
  for (const Case& c : std::vector<Case>{{Mode::overrideAllInvestmentAccounts, std::nullopt, {{0.6, 0.3, 0.1}}},
                                         {Mode::overrideAllInvestmentAccounts, even, {{0.5, 0.5, 0}}},
                                         {Mode::accountSettings, even, std::nullopt}}) {
    const SimulationSettings settings{
        .planId = "p1", .investmentAllocationMode = c.mode, .investmentAllocationOverride = c.stored};
    const auto sent = settings.toSimulationRequest().investmentAllocationOverride;
    // Stops the test when one side has a mix and the other has none, so that both may be
    // dereferenced below.
    ASSERT_EQ(sent.has_value(), c.sent.has_value());
    if (!sent) continue;
    EXPECT_EQ((std::array<double, 3>{sent->stock, sent->bond, sent->cash}), *c.sent);
  }
}

TEST(SimulationSettingsTest, CopyWithKeepsWhatItIsNotGivenAndAClearFlagWins) {
  const SimulationSettings stored = read(fullDocument);

  // The seed and the floor are each given a new value together with their clear flag. The flag
  // must win, so neither 9 nor 1.0 may show up in the result.
  const SimulationSettings changed = stored.copyWith({.mode = SimulationMode::random,
                                                      .randomSeed = 9,
                                                      .clearRandomSeed = true,
                                                      .terminalNetWorthFloor = 1.0,
                                                      .clearTerminalNetWorthFloor = true});
  Json expected = Json::parse(fullDocument);
  expected["mode"] = "random";
  // The two cleared fields are written differently: the seed stays as a null, while the floor's
  // key disappears.
  expected["randomSeed"] = nullptr;
  expected.erase("terminalNetWorthFloor");
  EXPECT_EQ(changed.toJson().dump(), expected.dump());

  // A mix once set cannot be taken away through copyWith.
  EXPECT_TRUE(stored.copyWith({.investmentAllocationOverride = std::nullopt}).investmentAllocationOverride);
  EXPECT_EQ(stored.copyWith({.randomSeed = 9}).randomSeed, 9);
}

}  // namespace
}  // namespace kestrova::app
