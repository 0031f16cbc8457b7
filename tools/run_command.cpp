#include "tools/run_command.h"

#include "engine/api/finance_engine_api.h"
#include "tools/command_line.h"
#include "tools/run_inputs.h"
#include "tools/run_notes.h"

namespace kestrova::tools {

using namespace kestrova::engine;

Json runCommand(const std::vector<std::string>& arguments, std::ostream& notes) {
  const CommandLine line(arguments, {"plan", "state", "household", "rule-packs", "run-start"}, {"detailed", "batch"});
  if (!line.positional().empty()) throw UsageError("unexpected argument " + line.positional().front());
  if (line.flag("detailed") && line.flag("batch")) throw UsageError("--batch keeps no snapshots: leave out --detailed");
  const RunPlanOptions options{.emitDetailedSnapshots = line.flag("detailed"),
                               .runStart = line.dateOption("run-start"),
                               .batchMode = line.flag("batch")};
  const RunInputs inputs = RunInputs::read(line);
  writeRunNotes(inputs, options, notes);
  return FinanceEngineApi::runPlan(inputs.plan, inputs.state, line.option("rule-packs"), inputs.household, options)
      .toJson();
}

}  // namespace kestrova::tools
