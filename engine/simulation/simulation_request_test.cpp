/*
 * Pins which simulation requests are accepted, what they turn into and which message a faulty one
 * gets. The rejection cases spoil one small valid document and read it, so a failure points at the
 * change. Where a case holds two faults, its expected message shows which check runs first.
 * Further tests cover requests changed in code, default options, nesting depth and writing back to
 * JSON.
 */
#include "engine/simulation/simulation_request.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/plan/assumption_marshaller.h"

namespace kestrova::engine {
namespace {

// The shared starting point: it passes validation and leaves out the seeds, the override and the
// run subset, so a case can add or spoil them. It is parsed afresh on each call, which keeps one
// case's change out of the next.
Json validRequest() {
  return Json::parse(R"({
    "scenario": {"id": "s1", "name": "Random markets", "factoryType": "randomAnnualRate", "runCount": 250},
    "criteria": [{"id": "funds", "type": "neverOutOfFunds"},
                 {"id": "floor", "type": "minFinalNetWorth", "params": {"minimumFinalNetWorth": 100000}}],
    "percentiles": [10, 50, 90],
    "execution": {}
  })");
}

// One row of the rejection table: a label, the change that spoils the valid document, and the
// exact message reading it must then give.
struct BadDocument {
  const char* what;
  std::function<void(Json&)> change;
  const char* message;
};

// googletest prints a failing row through this operator; without it the row would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const BadDocument& row) {
  return out << row.what;
}

class SimulationRequestRejectsTest : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SimulationRequestRejectsTest, WithTheFirstBrokenRulesMessage) {
  Json document = validRequest();
  GetParam().change(document);
  // FAIL covers a read that throws nothing. Only ArgumentError is caught, so a TypeError or
  // FormatError escapes and is reported as a failure as well.
  try {
    SimulationRequest::fromJson(document);
    FAIL() << "read without error";
  } catch (const ArgumentError& error) {
    // The std::string makes this a comparison of text, not of two addresses.
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// The rows follow the order of the checks in fromJson and validate(). Moving a check can break a
// row with two faults even though each rule still holds.
INSTANTIATE_TEST_SUITE_P(
    Documents, SimulationRequestRejectsTest,
    ::testing::Values(
        // The four parts, checked in turn before anything else is read.
        BadDocument{"no scenario", [](Json& d) { d.erase("scenario"); }, "simulation.scenario is required"},
        BadDocument{"scenario as list", [](Json& d) { d["scenario"] = Json::array(); },
                    "simulation.scenario is required"},
        BadDocument{"nothing at all", [](Json& d) { d = Json::object(); }, "simulation.scenario is required"},
        BadDocument{"no criteria", [](Json& d) { d.erase("criteria"); }, "simulation.criteria must be an array"},
        BadDocument{"percentiles as object", [](Json& d) { d["percentiles"] = Json::object(); },
                    "simulation.percentiles must be an array"},
        BadDocument{"null execution", [](Json& d) { d["execution"] = nullptr; }, "simulation.execution is required"},
        // Seeds, read before the scenario.
        BadDocument{"conflicting seeds",
                    [](Json& d) {
                      d["randomSeed"] = 7;
                      d["baseSeed"] = 8;
                      // This second fault would raise the factory type message if the scenario
                      // were decoded before the seeds.
                      d["scenario"].erase("factoryType");
                    },
                    "simulation.randomSeed (7) conflicts with simulation.baseSeed (8)"},
        // Scenario: the factory type first, then the id, then the name.
        BadDocument{"scenario with an id only",
                    [](Json& d) {
                      // The name and the factory type are both missing, and the factory type is
                      // the one reported.
                      d["scenario"] = Json{{"id", "s1"}};
                    },
                    "simulation.scenario.factoryType is required"},
        BadDocument{"factory type as number", [](Json& d) { d["scenario"]["factoryType"] = 3; },
                    "simulation.scenario.factoryType is required"},
        BadDocument{"unknown factory type", [](Json& d) { d["scenario"]["factoryType"] = "MonteCarlo"; },
                    "Unknown simulation scenario factoryType: MonteCarlo"},
        BadDocument{"blank scenario id",
                    [](Json& d) {
                      // Nothing is left of this text once it is trimmed, so it counts as missing.
                      d["scenario"]["id"] = "  \t";
                      // With the name gone too, a name check placed ahead of the id check would
                      // show here.
                      d["scenario"].erase("name");
                    },
                    "simulation.scenario.id is required"},
        BadDocument{"empty scenario name", [](Json& d) { d["scenario"]["name"] = ""; },
                    "simulation.scenario.name is required"},
        // Criteria elements.
        BadDocument{"null criterion", [](Json& d) { d["criteria"][0] = nullptr; },
                    "simulation.criteria[].id is required"},
        BadDocument{"number as criterion", [](Json& d) { d["criteria"][0] = 5; }, "Expected an object but got: 5"},
        BadDocument{"criterion without type", [](Json& d) { d["criteria"][0].erase("type"); },
                    "simulation.criteria[].type is required for funds"},
        BadDocument{"unknown criterion type", [](Json& d) { d["criteria"][0]["type"] = "neverBroke"; },
                    "Unknown simulation criterion type: neverBroke"},
        BadDocument{"criterion params as list", [](Json& d) { d["criteria"][0]["params"] = Json::array({1}); },
                    "Expected an object but got: [1]"},
        // Execution options.
        BadDocument{"unknown execution model", [](Json& d) { d["execution"]["executionModel"] = "thread"; },
                    "Unknown simulation.execution.executionModel: thread"},
        BadDocument{"execution model as number", [](Json& d) { d["execution"]["executionModel"] = 1; },
                    "Unknown simulation.execution.executionModel: 1"},
        BadDocument{"interval precision of two months",
                    [](Json& d) {
                      // The message opens with "execution precision", the label used while
                      // reading. A request changed in code gets the longer
                      // "simulation.execution.precision" from validate().
                      d["execution"]["precision"] = Json{{"mode", "interval"}, {"intervalMonths", 2}};
                    },
                    "execution precision intervalMonths must be one of 1, 3, 6, 12, got 2"},
        // Allocation override: keys, then presence, then values.
        BadDocument{"override without cash",
                    [](Json& d) {
                      // The two given fractions already sum to 1, yet an absent cash is not taken
                      // as 0.
                      d["investmentAllocationOverride"] = Json{{"stock", 0.6}, {"bond", 0.4}};
                    },
                    "simulation.investmentAllocationOverride.cash is required"},
        BadDocument{"override with cash as text",
                    [](Json& d) {
                      // Text is not converted, so "0" is treated like an absent fraction.
                      d["investmentAllocationOverride"] = Json{{"stock", 0.6}, {"bond", 0.4}, {"cash", "0"}};
                    },
                    "simulation.investmentAllocationOverride.cash is required"},
        BadDocument{"override with unknown keys",
                    [](Json& d) {
                      // Bond and cash are missing as well, but unknown keys are looked for first.
                      d["investmentAllocationOverride"] = Json{{"stock", 1.0}, {"gold", 0}, {"land", 0}};
                    },
                    "Unknown simulation.investmentAllocationOverride key(s): gold, land"},
        BadDocument{"override with a negative fraction",
                    [](Json& d) {
                      // The three sum to exactly 1, so only the sign check can refuse them.
                      d["investmentAllocationOverride"] = Json{{"stock", 0.5}, {"bond", -0.25}, {"cash", 0.75}};
                    },
                    "simulation.investmentAllocationOverride.bond must be non-negative, got -0.25"},
        BadDocument{"override summing to 1.25",
                    [](Json& d) {
                      // These fractions are exact in binary, so the sum is 1.25 without rounding
                      // and its printed text is predictable.
                      d["investmentAllocationOverride"] = Json{{"stock", 0.5}, {"bond", 0.25}, {"cash", 0.5}};
                    },
                    "simulation.investmentAllocationOverride must sum to 1.0, got 1.25"},
        // Validation, in its order.
        BadDocument{"no criterion before no percentile",
                    [](Json& d) {
                      // An empty list passes the kind test at the start of reading and is refused
                      // only by validate().
                      d["criteria"] = Json::array();
                      d["percentiles"] = Json::array();
                    },
                    "simulation.criteria must contain at least one criterion"},
        BadDocument{"minimum missing",
                    [](Json& d) {
                      d["criteria"][1]["params"] = Json::object();
                      // A second fault: criteria are dealt with before percentiles, so this empty
                      // list is not the one reported.
                      d["percentiles"] = Json::array();
                    },
                    "simulation.criteria[floor] (minFinalNetWorth) requires params.minimumFinalNetWorth"},
        BadDocument{
            "unknown basis", [](Json& d) { d["criteria"][1]["params"]["basis"] = "real"; },
            "Unknown simulation.criteria[floor].params.basis: real. Expected one of inflationAdjusted, nominal"},
        BadDocument{"basis as number", [](Json& d) { d["criteria"][1]["params"]["basis"] = 1; },
                    "simulation.criteria[floor].params.basis must be a string, got number"},
        BadDocument{"no percentile", [](Json& d) { d["percentiles"] = Json::array(); },
                    "simulation.percentiles must be provided and non-empty"},
        BadDocument{"50 and 50.0",
                    [](Json& d) {
                      // Both entries become the double 50, so the whole and the decimal form
                      // clash, and the message prints 50.0 for either.
                      d["percentiles"] = Json::array({50, 50.0});
                    },
                    "simulation.percentiles cannot contain duplicates: 50.0"},
        BadDocument{"just above 100", [](Json& d) { d["percentiles"] = Json::array({100.5}); },
                    "simulation.percentiles must be between 0 and 100, got 100.5"},
        BadDocument{"below 0", [](Json& d) { d["percentiles"] = Json::array({-1}); },
                    "simulation.percentiles must be between 0 and 100, got -1.0"},
        BadDocument{"duplicate met before a later range fault",
                    [](Json& d) {
                      // The repeated 10 stands in second place, so the loop stops before it gets
                      // to 101.
                      d["percentiles"] = Json::array({10, 10, 101});
                    },
                    "simulation.percentiles cannot contain duplicates: 10.0"},
        BadDocument{"range fault met before a later duplicate",
                    [](Json& d) {
                      // Here 101 fails in first place, before the repeated 10 is reached.
                      d["percentiles"] = Json::array({101, 10, 10});
                    },
                    "simulation.percentiles must be between 0 and 100, got 101.0"},
        BadDocument{"parallelism 0", [](Json& d) { d["execution"]["parallelism"] = 0; },
                    "simulation.execution.parallelism must be positive, got 0"},
        BadDocument{"empty run subset", [](Json& d) { d["runIndexSubset"] = Json::array(); },
                    "simulation.runIndexSubset must be null or non-empty"},
        BadDocument{"negative run indices",
                    [](Json& d) {
                      // The lowest index is named, not the first negative one in the list, because
                      // the indices are held in a sorted set.
                      d["runIndexSubset"] = Json::array({2, -1, -3});
                    },
                    "simulation.runIndexSubset values must be non-negative, got -3"},
        BadDocument{"run subset checked before the run count",
                    [](Json& d) {
                      d["runIndexSubset"] = Json::array();
                      // One run above the maximum, which would be reported if the run count were
                      // checked first.
                      d["scenario"]["runCount"] = 100001;
                    },
                    "simulation.runIndexSubset must be null or non-empty"},
        BadDocument{"more than 100000 runs", [](Json& d) { d["scenario"]["runCount"] = 100001; },
                    "simulation.scenario.runCount must be at most 100000, got 100001"}));

TEST(SimulationRequestTest, ValuesOfTheWrongKindAreTypeErrors) {
  // These mix up text, numbers and flags, each in one place. The wrong kind is a TypeError here,
  // unlike in the allocation override, where cash given as text is an ArgumentError.
  const std::vector<std::function<void(Json&)>> changes{
      [](Json& d) { d["baseSeed"] = "7"; },
      [](Json& d) { d["execution"]["retainRunSnapshots"] = 1; },
      [](Json& d) { d["scenario"]["id"] = 5; },
      [](Json& d) { d["scenario"]["runCount"] = "10"; },
      [](Json& d) { d["criteria"][0]["id"] = 5; },
      [](Json& d) { d["percentiles"] = Json::array({"50"}); },
      [](Json& d) { d["runIndexSubset"] = Json::array({"1"}); },
      [](Json& d) { d["criteria"][1]["params"]["minimumFinalNetWorth"] = "100"; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    // A fresh document for each change keeps the faults apart; one left over from an earlier
    // change could throw in place of the one under test.
    Json document = validRequest();
    changes[i](document);
    // The changes carry no label, so the index, counted from 0, tells which one failed.
    EXPECT_THROW(SimulationRequest::fromJson(document), TypeError) << "change " << i;
  }
}

// The message validate throws; empty when the request is valid.
std::string validationMessage(const SimulationRequest& request) {
  // An error of another type is not caught and fails the calling test.
  try {
    request.validate();
  } catch (const ArgumentError& error) {
    // The text is copied into the returned string before the error object goes away.
    return error.what();
  }
  return {};
}

TEST(SimulationRequestTest, ValidateChecksCodeBuiltRequestsInItsOrder) {
  SimulationRequest request = SimulationRequest::fromJson(validRequest());
  // Two faults are set at once, here and in the override that sums to 2. They are assigned after
  // reading, so only validate() can find them.
  request.execution.precision = PlanExecutionPrecision::interval(2);
  request.investmentAllocationOverride = SimulationInvestmentAllocationOverride{.stock = 2, .bond = 0, .cash = 0};
  EXPECT_EQ(validationMessage(request),
            "simulation.execution.precision intervalMonths must be one of 1, 3, 6, 12, got 2");

  // With the precision valid again, the override is the next fault met: 2 + 0 + 0 gives 2.0.
  request.execution.precision = PlanExecutionPrecision::real();
  EXPECT_EQ(validationMessage(request), "simulation.investmentAllocationOverride must sum to 1.0, got 2.0");

  // Stock 1 with bond and cash at 0 is a valid split, which clears the last fault.
  request.investmentAllocationOverride->stock = 1;
  // The maximum itself is allowed; 100001 in the table above is the first count refused.
  request.scenario.runCount = SimulationRequest::maxRunCount;
  EXPECT_EQ(validationMessage(request), "");
}

TEST(SimulationRequestTest, SeedsAgreeOrTheRandomSeedIsTruncated) {
  Json agreeing = validRequest();
  // The same value under both keys is no conflict.
  agreeing["randomSeed"] = 7;
  agreeing["baseSeed"] = 7;
  EXPECT_EQ(SimulationRequest::fromJson(agreeing).baseSeed, 7);

  Json fractional = validRequest();
  fractional["randomSeed"] = 7.9;
  // Going on through toJson shows that a seed given as "randomSeed" comes out under "baseSeed",
  // with 7.9 cut to 7.
  const Json written = SimulationRequest::fromJson(fractional).toJson();
  EXPECT_EQ(written["baseSeed"], 7);
  EXPECT_FALSE(written.contains("randomSeed"));

  // Without either key the seed stays empty; reading does not make one up.
  EXPECT_FALSE(SimulationRequest::fromJson(validRequest()).baseSeed);
}

TEST(SimulationRequestTest, AcceptedEdgeValues) {
  Json document = validRequest();
  // Both ends of the percentile range belong to it.
  document["percentiles"] = Json::array({0, 100});
  // Repeated and out of order on purpose: the set keeps 1 and 3 once each, ascending.
  document["runIndexSubset"] = Json::array({3, 1, 3});
  // The sum is 1.00005, within the tolerance of 0.0001.
  document["investmentAllocationOverride"] = Json{{"stock", 0.5}, {"bond", 0.25}, {"cash", 0.25005}};
  const SimulationRequest request = SimulationRequest::fromJson(document);
  EXPECT_EQ(request.percentiles, (std::vector<double>{0, 100}));
  EXPECT_EQ(request.runIndexSubset, (std::set<int64_t>{1, 3}));
  EXPECT_EQ(request.toJson()["runIndexSubset"], Json::parse("[1, 3]"));
  // ASSERT ends the test here if the override is missing, since the next line reads through the
  // optional.
  ASSERT_TRUE(request.investmentAllocationOverride);
  // The fraction is kept as given, not scaled to bring the sum to exactly 1.
  EXPECT_DOUBLE_EQ(request.investmentAllocationOverride->cash, 0.25005);

  // Values of another kind under these two keys are ignored.
  document["runIndexSubset"] = "3";
  document["investmentAllocationOverride"] = "all stock";
  // This read must succeed, although a bad element in a real list or a bad fraction in a real
  // object would be refused.
  const SimulationRequest ignoring = SimulationRequest::fromJson(document);
  EXPECT_FALSE(ignoring.runIndexSubset);
  EXPECT_FALSE(ignoring.investmentAllocationOverride);
}

TEST(SimulationRequestTest, EmptyExecutionOptionsTakeTheDefaultsAndAreWrittenInFull) {
  // "execution" must be present but is an empty object in the valid document, so the values below
  // are the defaults.
  const SimulationExecutionOptions options = SimulationRequest::fromJson(validRequest()).execution;
  EXPECT_EQ(options.parallelism, 2);
  EXPECT_EQ(options.executionModel, SimulationExecutionModel::isolate);
  EXPECT_FALSE(options.retainRunSnapshots);
  EXPECT_TRUE(options.retainRunSummaries);
  EXPECT_FALSE(options.retainYearlyNetWorth);
  EXPECT_EQ(options.precision, PlanExecutionPrecision::real());
  // Defaults are spelled out when written, so {} does not come back as {}.
  EXPECT_EQ(options.toJson(), Json::parse(R"({"parallelism": 2, "executionModel": "isolate",
      "retainRunSnapshots": false, "retainRunSummaries": true, "retainYearlyNetWorth": false,
      "precision": {"mode": "real"}})"));
  // A precision that is not an object means real precision.
  EXPECT_EQ(SimulationExecutionOptions::fromJson(Json{{"precision", "interval"}}).precision,
            PlanExecutionPrecision::real());
}

TEST(SimulationRequestTest, ScenarioIsTrimmedAndWrittenWithOnlyWhatItHolds) {
  const SimulationScenario bare = SimulationScenario::fromJson(Json::parse(
      R"({"id": " s1 ", "name": " Base ", "factoryType": "deterministic", "factoryParams": [1], "assumptionOverrides": 2})"));
  EXPECT_EQ(bare.id, "s1");
  EXPECT_EQ(bare.name, "Base");
  // The list under "factoryParams" and the number under "assumptionOverrides" leave no trace, and
  // a run count that was not given is not written either.
  EXPECT_EQ(bare.toJson().dump(), R"({"id":"s1","name":"Base","factoryType":"deterministic"})");
  EXPECT_EQ(textForm(bare.factoryType), "SimulationScenarioFactoryType.deterministic");
}

TEST(SimulationRequestTest, OverridesKeepTheirDocumentOrder) {
  // Alphabetical order would put "capitalGrowthRate" first, so sorting the keys would be noticed.
  const SimulationScenario scenario = SimulationScenario::fromJson(Json::parse(R"({
    "id": "s1", "name": "Base", "factoryType": "deterministic",
    "assumptionOverrides": {"inflation": 0.02, "unknownKey": 1, "capitalGrowthRate": 0.05}})"));
  EXPECT_EQ(scenario.toJson()["assumptionOverrides"].dump(),
            R"({"inflation":0.02,"unknownKey":1,"capitalGrowthRate":0.05})");

  // The order matters beyond the text: the generators come out in the order of the overrides they
  // are built from.
  const auto generators = buildDefaultAssumptionMarshaller(DateTime::utc(2026), std::make_shared<SharedRandomSource>())
                              .parseAssumptions(scenario.assumptionOverrides);
  // The unknown key is passed over without an error, so three keys give two generators. ASSERT
  // guards the indexing that follows.
  ASSERT_EQ(generators.size(), 2u);
  EXPECT_EQ(generators[0]->assumptionType(), AssumptionKind::inflation);
  EXPECT_EQ(generators[1]->assumptionType(), AssumptionKind::capitalGrowthRate);
}

TEST(SimulationRequestTest, ADocumentNestedTooDeeplyIsRefusedBeforeItIsRead) {
  Json document = validRequest();
  Json deep = Json::object();
  // Starting from one object and wrapping it maxJsonNesting times makes this part alone one level
  // too deep, before the levels around it are counted. Moving avoids copying the growing chain at
  // each turn.
  for (size_t level = 0; level < maxJsonNesting; ++level) deep = Json{{"next", std::move(deep)}};
  // The rest of the document stays valid, so the depth is the only reason to refuse it.
  document["scenario"]["factoryParams"] = std::move(deep);
  EXPECT_THROW(SimulationRequest::fromJson(document), FormatError);
}

TEST(SimulationRequestTest, EnumNamesAreExactAndPrintWithTheirTypeName) {
  EXPECT_EQ(textForm(SimulationExecutionModel::isolate), "SimulationExecutionModel.isolate");
  EXPECT_EQ(textForm(SimulationCriterionType::minFinalNetWorth), "SimulationCriterionType.minFinalNetWorth");
  EXPECT_EQ(textForm(SimulationRunRankingBasis::nominal), "SimulationRunRankingBasis.nominal");
  EXPECT_EQ(parseSimulationScenarioFactoryType("randomAnnualRate"), SimulationScenarioFactoryType::randomAnnualRate);
  // Names are matched with their case: "inProcess" is read in the round trip below, but
  // "InProcess" is not a model.
  EXPECT_FALSE(parseSimulationExecutionModel("InProcess"));
}

TEST(SimulationRequestTest, RoundTripsThroughItsJson) {
  // Written just as toJson writes it, or the text comparison would fail: keys in writing order,
  // percentiles with decimals because they are held as doubles, the subset ascending and the seed
  // under "baseSeed". The execution options differ from their defaults, so one lost on the way
  // would come back as its default and be seen.
  const Json document = Json::parse(R"({
    "scenario": {"id": "hist", "name": "History", "factoryType": "historicalBlockBootstrap", "runCount": 500,
                 "factoryParams": {"meanBlockMonths": 120, "includeInflation": false},
                 "assumptionOverrides": {"dividendYield": 0.02}},
    "criteria": [{"id": "funds", "type": "neverOutOfFunds"},
                 {"id": "floor", "type": "minFinalNetWorth", "params": {"minFinalNetWorth": 500, "basis": "inflationAdjusted"}}],
    "percentiles": [12.5, 50.0, 90.0],
    "execution": {"parallelism": 4, "executionModel": "inProcess", "retainRunSnapshots": true,
                  "retainRunSummaries": false, "retainYearlyNetWorth": true,
                  "precision": {"mode": "interval", "intervalMonths": 3}},
    "baseSeed": 123456789,
    "investmentAllocationOverride": {"stock": 0.6, "bond": 0.3, "cash": 0.1},
    "runIndexSubset": [0, 4, 7]
  })");
  // The minimum is named "minFinalNetWorth" in these params and "minimumFinalNetWorth" in the
  // shared document; both are accepted, and the name comes back as it was given.
  const Json written = SimulationRequest::fromJson(document).toJson();
  EXPECT_EQ(written, document);
  // Stricter than the equality above: it also catches 50 written where 50.0 was read.
  EXPECT_EQ(written.dump(), document.dump());
}

}  // namespace
}  // namespace kestrova::engine
