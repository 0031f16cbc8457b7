#include "tools/solve_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/json.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_result.h"
#include "source_paths.h"
#include "tools/json_file.h"
#include "tools/solver_request_reader.h"
#include "tools/temporary_file.h"

namespace kestrova::tools {
namespace {

using engine::Json;

const std::string examples = KESTROVA_TOOLS_EXAMPLES;

// The retiree's highest monthly spending whose single projection lasts.
Json spendingRequest() {
  return Json::parse(R"({
    "planSource": {"type": "existingPlan"},
    "objective": "maxFeasible",
    "variable": {"type": "monthlySpending", "targetExpenseIds": ["living"], "mode": "setTotal",
                 "domain": {"min": 0, "max": 20000, "step": 100, "unitLabel": "$/month"}},
    "constraints": [{"id": "lasts", "type": "projectionNeverDepletes"}],
    "evaluation": {"simulator": "deterministic", "criteria": [{"id": "funds", "type": "neverOutOfFunds"}]}
  })");
}

struct Printed {
  Json result;
  std::vector<std::string> notes;
};

Printed solve(const Json& request, std::vector<std::string> arguments) {
  const TemporaryFile requestFile("solve-request.json", request.dump());
  arguments.insert(arguments.end(), {"--request", requestFile.path(), "--rule-packs", KESTROVA_RULE_PACKS});
  std::ostringstream out;
  std::ostringstream notes;
  solveCommand(arguments, out, notes);
  Printed printed{Json::parse(out.str()), {}};
  std::istringstream lines(notes.str());
  for (std::string line; std::getline(lines, line);) printed.notes.push_back(line);
  return printed;
}

const std::vector<std::string> retiree{"--plan",      examples + "/retiree_plan.json",
                                       "--state",     examples + "/retiree_state.json",
                                       "--household", examples + "/retiree_household.json"};

TEST(SolveCommandTest, PrintsTheResultAndTellsEachEvaluatedCandidate) {
  std::vector<std::string> arguments = retiree;
  arguments.push_back("--progress");
  const Printed printed = solve(spendingRequest(), arguments);

  const engine::SolverResult result = engine::SolverResult::fromJson(printed.result);
  EXPECT_EQ(result.status, engine::SolverStatus::solved);
  EXPECT_DOUBLE_EQ(*result.bracket.firstInfeasible - *result.bracket.lastFeasible, 100);
  ASSERT_EQ(printed.notes.size(), result.trace.size());
  for (size_t i = 0; i < printed.notes.size(); ++i) {
    const auto event = engine::decodeSolverProgressEvent(Json::parse(printed.notes[i]));
    ASSERT_TRUE(event) << printed.notes[i];
    EXPECT_EQ(event->candidate, result.trace[i].candidate);
  }
}

TEST(SolveCommandTest, AQuickInputsRequestNeedsNoPlan) {
  Json request = spendingRequest();
  request["planSource"] = Json::parse(R"({"type": "quickInputs", "inputs": {
      "primary": {"currentAge": 60, "annualIncome": 80000.0, "annualSavings": 8000.0},
      "totalSavings": 500000.0, "annualSpending": 40000.0, "stateCode": "FL"}})");
  request["variable"]["targetExpenseIds"] = {"quick-living-expense"};
  const Printed printed = solve(request, {});

  EXPECT_EQ(printed.result["status"], "solved") << printed.result.dump();
  EXPECT_EQ(printed.result["resolvedPlan"]["id"], "solver-quick-plan-session");
  EXPECT_EQ(printed.result["resolvedQuickInputs"]["values"]["stateCode"], "FL");
}

TEST(SolveCommandTest, ABadRequestDocumentNamesItsField) {
  const struct {
    const char* name;
    Json request;
    std::string message;
  } cases[] = {
      {"unknown key", Json::parse(R"({"planSource": {"type": "existingPlan"}, "objectives": "maxFeasible"})"),
       "Unknown key \"objectives\"; the keys are planSource, objective, variable, constraints, evaluation, options"},
      {"unknown variable",
       [] {
         Json request = spendingRequest();
         request["variable"]["type"] = "assumptionRate";
         return request;
       }(),
       "variable.type assumptionRate is not a variable a request can search"},
  };
  for (const auto& c : cases) {
    try {
      solve(c.request, retiree);
      ADD_FAILURE() << c.name << ": expected an error";
    } catch (const engine::KestrovaError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

TEST(SolveCommandTest, TheExampleRequestsWriteBackToThemselves) {
  for (const char* name : {"solve_spending_request.json", "solve_quick_request.json"}) {
    const Json written = readSolverRequest(readJsonFile(examples + "/" + name)).toJson();
    EXPECT_EQ(readSolverRequest(written).toJson().dump(), written.dump()) << name;
  }
}

}  // namespace
}  // namespace kestrova::tools
