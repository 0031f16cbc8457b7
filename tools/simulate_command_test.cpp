/*
 * Drives the simulate command with the example plan, state and household and a request written to
 * a temporary file, while echoBatch takes the place of the real projections. The tests therefore
 * cover what lies around the runs: reading and refusing requests, handing out seeds, reporting
 * progress and printing the result.
 */
#include "tools/simulate_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/json.h"
#include "source_paths.h"
#include "tools/command_line.h"
#include "tools/json_file.h"
#include "tools/simulation_request_reader.h"
#include "tools/temporary_file.h"

namespace kestrova::tools {
namespace {

using engine::Json;

const std::string examples = KESTROVA_TOOLS_EXAMPLES;

// Makes each run's result from its SimulationRunAssignment (final net worth 1,000 per run index), reports it and
// hands the batch back: the command's printing is under test here, not the runs.
std::vector<engine::SimulationRunResult> echoBatch(const engine::SimulationWorkerPayload& payload) {
  std::vector<engine::SimulationRunResult> results;
  for (const engine::SimulationRunAssignment& runAssignment : payload.runAssignments) {
    engine::SimulationRunResult result;
    result.runIndex = runAssignment.runIndex;
    // Copied as it was assigned, present or absent, so the printed result shows which seed the
    // engine gave the run.
    result.seed = runAssignment.seed;
    result.success = true;
    result.finalNetWorth = 1000.0 * static_cast<double>(runAssignment.runIndex);
    results.push_back(result);
    // The callback may be empty. When set, it is called once per run, which is what the progress
    // test counts.
    if (payload.runFinished) payload.runFinished();
  }
  return results;
}

// A null baseSeed leaves the key out of the document instead of writing null. The run count is
// stored unchecked, so that a test can send 0.
Json requestDocument(int runCount, const Json& baseSeed) {
  Json request = Json::parse(R"({
    "scenario": {"id": "markets", "name": "Random markets", "factoryType": "randomAnnualRate"},
    "criteria": [{"id": "funds", "type": "neverOutOfFunds"}],
    "percentiles": [50],
    "execution": {"parallelism": 2}
  })");
  request["scenario"]["runCount"] = runCount;
  if (!baseSeed.is_null()) request["baseSeed"] = baseSeed;
  return request;
}

// The notes are split into lines, without their line ends.
struct Printed {
  std::string out;
  std::vector<std::string> notes;
};

class SimulateCommandTest : public ::testing::Test {
 protected:
  // Lets the command's exceptions through, so the refusal tests can catch them around this call.
  Printed simulate(const Json& request, const std::vector<std::string>& flags = {}) {
    const TemporaryFile requestFile("simulate-request.json", request.dump());
    std::vector<std::string> arguments{
        "--plan",      examples + "/reference_plan.json", "--state",   examples + "/state.json",
        "--household", examples + "/household.json",      "--request", requestFile.path()};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    std::ostringstream out;
    std::ostringstream notes;
    // Only the batch function is given. The command fills in the diagnostic log itself, which is
    // how the simulation's own lines reach the notes.
    simulateCommand(arguments, out, notes,
                    {.baseSeedSource = {}, .runBatch = echoBatch, .runOne = {}, .diagnosticLog = {}});
    Printed printed{out.str(), {}};
    std::istringstream lines(notes.str());
    // An empty stream yields no line, so a silent run gives an empty list rather than one empty
    // string.
    for (std::string line; std::getline(lines, line);) printed.notes.push_back(line);
    return printed;
  }
};

TEST_F(SimulateCommandTest, PrintsTheResultAsOneLineOfJson) {
  const Printed printed = simulate(requestDocument(3, 7));
  // The first line end must also be the last character, so nothing may follow the object.
  EXPECT_EQ(printed.out.find('\n'), printed.out.size() - 1) << "one line of JSON";
  const Json result = Json::parse(printed.out);
  EXPECT_TRUE(result["resultId"].get<std::string>().starts_with("reference_markets_")) << result["resultId"];
  ASSERT_EQ(result["runResults"].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(result["runResults"][i]["runIndex"], i);
    // Seeds lie 1,048,583 apart: a base of 7 gives 7, 1,048,590 and 2,097,173 for runs 0 to 2.
    EXPECT_EQ(result["runResults"][i]["seed"], 7 + i * 1'048'583);
  }
  EXPECT_TRUE(printed.notes.empty());
}

TEST_F(SimulateCommandTest, TellsEveryProgressEventOnItsOwnLine) {
  const Printed printed = simulate(requestDocument(3, nullptr), {"--progress"});
  // The count rises by one with each finished run, and the started line comes before them. The
  // texts are compared exactly, so the order of the keys matters too.
  EXPECT_EQ(printed.notes, (std::vector<std::string>{R"({"type":"started","totalRuns":3})",
                                                     R"({"type":"runCompleted","completed":1,"totalRuns":3})",
                                                     R"({"type":"runCompleted","completed":2,"totalRuns":3})",
                                                     R"({"type":"runCompleted","completed":3,"totalRuns":3})"}));
}

TEST_F(SimulateCommandTest, TellsWhyRandomRunsGoUnseeded) {
  // 2^63 - 1 leaves no room for a second run's seed.
  const Printed printed = simulate(requestDocument(2, 9'223'372'036'854'775'807));
  EXPECT_EQ(printed.notes, std::vector<std::string>{"SimulationScenarioFactory: baseSeed (9223372036854775807) and "
                                                    "runCount (2) would produce a seed beyond 63-bit range; using "
                                                    "unseeded runs"});
  const Json result = Json::parse(printed.out);
  // The runs still take place; their results merely lack the seed key.
  EXPECT_FALSE(result["runResults"][0].contains("seed"));
}

TEST_F(SimulateCommandTest, RefusesABadRequest) {
  // The two refusals differ in kind: a run count of 0 is an error in the request, while the stray
  // word is a usage error thrown before the request is read.
  EXPECT_THROW(simulate(requestDocument(0, 7)), engine::ArgumentError);
  EXPECT_THROW(simulate(requestDocument(3, 7), {"extra"}), UsageError);
}

TEST_F(SimulateCommandTest, TheExampleRequestsRunTheirSeededRuns) {
  for (const char* name : {"simulate_random_request.json", "simulate_historical_request.json"}) {
    const Json request = readJsonFile(examples + "/" + name);
    const Json result = Json::parse(simulate(request).out);
    ASSERT_EQ(result["runResults"].size(), 20u) << name;
    // The last of the 20 runs has index 19, so its seed is 2026 + 19,923,077 = 19,925,103.
    EXPECT_EQ(result["runResults"][19]["seed"], 2026 + 19 * 1'048'583) << name;
    // The first writing is compared with the second, not with the file itself, so the file need
    // not spell out every key the writer prints.
    EXPECT_EQ(readSimulationRequest(request).toJson(),
              readSimulationRequest(readSimulationRequest(request).toJson()).toJson())
        << name << " writes back to itself";
  }
}

TEST_F(SimulateCommandTest, RefusesAMisspeltFieldInsteadOfRunningWithoutIt) {
  // Each message quotes the full path and lists the allowed keys in the order the request reader
  // gives them, so a key added or moved there changes these texts as well.
  const struct {
    const char* pointer;
    const char* message;
  } cases[] = {
      {"/investmentAllocationOveride",
       "Unknown key \"investmentAllocationOveride\"; the keys are scenario, criteria, percentiles, execution, "
       "baseSeed, randomSeed, investmentAllocationOverride, runIndexSubset"},
      {"/scenario/runcount",
       "Unknown key \"scenario.runcount\"; the keys of scenario are id, name, factoryType, factoryParams, "
       "assumptionOverrides, runCount"},
      {"/criteria/0/param", "Unknown key \"criteria[0].param\"; the keys of criteria[0] are id, type, params"},
      {"/criteria/0/params/minimumNetWorth",
       "Unknown key \"criteria[0].params.minimumNetWorth\"; the keys of criteria[0].params are "
       "minimumFinalNetWorth, minFinalNetWorth, basis"},
      {"/execution/retainRunSummary",
       "Unknown key \"execution.retainRunSummary\"; the keys of execution are parallelism, executionModel, "
       "retainRunSnapshots, retainRunSummaries, retainYearlyNetWorth, precision"},
      {"/execution/precision/months",
       "Unknown key \"execution.precision.months\"; the keys of execution.precision are mode, intervalMonths"},
  };
  for (const auto& c : cases) {
    Json request = requestDocument(3, 7);
    // Gives the last case an existing precision object, so that the misspelt key is the only thing
    // wrong with it.
    request["execution"]["precision"] = {{"mode", "real"}};
    // The pointer creates missing objects on its way: criteria[0] has no params until the
    // minimumNetWorth case adds them.
    request[Json::json_pointer(c.pointer)] = Json::object();
    try {
      simulate(request);
      ADD_FAILURE() << c.pointer << " accepted";
    } catch (const engine::FormatError& error) {
      // FormatError is the only type caught here; another exception would leave the loop and fail
      // the test.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kestrova::tools
