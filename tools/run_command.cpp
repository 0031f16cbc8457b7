#include "tools/run_command.h"

#include <chrono>
#include <optional>
#include <string>

#include "engine/api/finance_engine_api.h"
#include "tools/command_line.h"
#include "tools/run_inputs.h"
#include "tools/run_notes.h"

namespace kestrova::tools {

using namespace kestrova::engine;

namespace {

// How many times to run: once, or the --repeat count, which only a batch run takes.
long long runCount(const CommandLine& line) {
  const std::optional<long long> repeat = line.integerOption("repeat");
  if (!repeat) return 1;
  if (!line.flag("batch")) throw UsageError("--repeat times batch runs: add --batch");
  if (*repeat < 1) throw UsageError("option --repeat needs a positive number of runs, got " + std::to_string(*repeat));
  return *repeat;
}

}  // namespace

void runCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& notes) {
  const CommandLine line(arguments, {"plan", "state", "household", "rule-packs", "run-start", "repeat"},
                         {"detailed", "batch"});
  if (!line.positional().empty()) throw UsageError("unexpected argument " + line.positional().front());
  if (line.flag("detailed") && line.flag("batch")) throw UsageError("--batch keeps no snapshots: leave out --detailed");
  const long long runs = runCount(line);
  const RunPlanOptions options{.emitDetailedSnapshots = line.flag("detailed"),
                               .runStart = line.dateOption("run-start"),
                               .batchMode = line.flag("batch")};
  const RunInputs inputs = RunInputs::read(line);
  writeRunNotes(inputs, notes);
  const auto start = std::chrono::steady_clock::now();
  std::optional<PlanProjectionRun> run;
  for (long long i = 0; i < runs; ++i) {
    run.emplace(
        FinanceEngineApi::runPlan(inputs.plan, inputs.state, line.option("rule-packs"), inputs.household, options));
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  out << run->toJson().dump() << '\n';
  if (!line.option("repeat")) return;
  out.flush();
  notes << Json{{"runs", runs}, {"seconds", seconds.count()}, {"projectionsPerSecond", runs / seconds.count()}}.dump()
        << '\n';
}

}  // namespace kestrova::tools
