#include "tools/solve_command.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/api/finance_engine_api.h"
#include "engine/api/plan_solver.h"
#include "tools/command_line.h"
#include "tools/json_file.h"
#include "tools/rule_pack_folder.h"
#include "tools/run_inputs.h"
#include "tools/run_notes.h"
#include "tools/solver_request_reader.h"

namespace kestrova::tools {

using namespace kestrova::engine;

namespace {

// The plan, state and household of the run; without --plan the state and household are the
// saved ones a quick plan is built over, and the state is empty unless given.
struct SolveInputs {
  FinancialPlanPtr plan;
  CurrentFinancialState state;
  std::optional<UserAccountContext> household;
};

SolveInputs readSolveInputs(const CommandLine& line, std::ostream& notes) {
  if (line.option("plan")) {
    RunInputs inputs = RunInputs::read(line);
    writeRunNotes(inputs, notes);
    return {std::make_shared<const FinancialPlan>(std::move(inputs.plan)), std::move(inputs.state),
            std::move(inputs.household)};
  }
  const DateTime now = DateTime::now().toUtc();
  const DateTime today = DateTime::utc(now.year(), now.month(), now.day());
  SolveInputs inputs{nullptr, CurrentFinancialState::empty(today), std::nullopt};
  if (const auto path = line.option("state"))
    inputs.state = CurrentFinancialState::fromJson(readJsonFile(*path), today);
  if (const auto path = line.option("household")) inputs.household = UserAccountContext::fromJson(readJsonFile(*path));
  return inputs;
}

}  // namespace

void solveCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& notes) {
  const CommandLine line(arguments, {"request", "plan", "state", "household", "datasets", "rule-packs"}, {"progress"});
  if (!line.positional().empty()) throw UsageError("unexpected argument " + line.positional().front());
  const SolverRequest request = readSolverRequest(readJsonFile(line.requiredOption("request")));
  const SolveInputs inputs = readSolveInputs(line, notes);

  SolverProgressCallback onProgress;
  if (line.flag("progress")) {
    onProgress = [&notes](const SolverProgressEvent& event) { notes << event.toJson().dump() << '\n'; };
  }
  const PlanSolver solver(rulePackFolder(line), line.option("datasets"));
  const SolverResult result = solver.solve(request, inputs.plan, inputs.state, inputs.household, nullptr, onProgress);
  out << result.toJson().dump() << '\n';
}

}  // namespace kestrova::tools
