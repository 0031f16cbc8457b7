/*
 * Runs a simulation request on a plan and a state and prints the result as one line of JSON, with
 * everything else going to the notes stream. The request is read before the plan, state and
 * household, so an unreadable request is refused first. The decoder's warnings are written before
 * the simulation starts.
 */
#include "tools/simulate_command.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/api/finance_engine_api.h"
#include "engine/api/financial_plan_simulator.h"
#include "tools/command_line.h"
#include "tools/json_file.h"
#include "tools/rule_pack_folder.h"
#include "tools/run_inputs.h"
#include "tools/run_notes.h"
#include "tools/simulation_request_reader.h"

namespace kestrova::tools {

using namespace kestrova::engine;

void simulateCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& notes,
                     SimulationEngineCollaborators collaborators) {
  const CommandLine line(arguments, {"plan", "state", "household", "request", "datasets", "rule-packs"}, {"progress"});
  if (!line.positional().empty()) throw UsageError("unexpected argument " + line.positional().front());
  const SimulationRequest request = readSimulationRequest(readJsonFile(line.requiredOption("request")));
  RunInputs inputs = RunInputs::read(line);
  writeRunNotes(inputs, notes);

  // Replaces any log the caller put into the collaborators.
  collaborators.diagnosticLog = [&notes](std::string_view logger, std::string_view text) {
    notes << logger << ": " << text << '\n';
  };
  // The household is moved out here and the plan further down, so code added below must not read
  // either from inputs again.
  SimulationRunOptions options{.household = std::move(inputs.household),
                               .taxRulePackBaseDirectory = rulePackFolder(line),
                               .historicalDatasetBaseDirectory = line.option("datasets"),
                               .onProgress = {},
                               .stopToken = {}};
  if (line.flag("progress")) {
    // Without the flag the callback stays empty and no progress is told.
    options.onProgress = [&notes](const SimulationProgressEvent& event) { notes << toJson(event).dump() << '\n'; };
  }
  const SimulationEngine engine(std::move(collaborators));
  const SimulationResult result = FinancialPlanSimulator(engine).simulate(
      std::make_shared<const FinancialPlan>(std::move(inputs.plan)), inputs.state, request, options);
  out << result.toJson().dump() << '\n';
}

}  // namespace kestrova::tools
