#include "tools/run_command.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "engine/api/finance_engine_api.h"
#include "engine/api/prepared_plan_run.h"
#include "engine/runner/run/run_scratch.h"
#include "tools/command_line.h"
#include "tools/rule_pack_folder.h"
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

struct TimedBatchRuns {
  PlanProjectionRun lastRun;
  double seconds = 0;
};

// Sets the plan up once and drains its schedule in a first run, as a simulation's worker does,
// then times `runs` batch runs that replay it, each lent the scratch the one before left.
TimedBatchRuns timeBatchRuns(const RunInputs& inputs, const std::optional<std::string>& rulePackFolder,
                             const std::optional<DateTime>& runStart, long long runs) {
  const PreparedPlanRun prepared(inputs.plan, inputs.state, rulePackFolder, inputs.household, runStart);
  RunScratch scratch;
  prepared.run({}, &scratch);
  std::optional<PlanProjectionRun> run;
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < runs; ++i) run.emplace(prepared.run({}, &scratch));
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return {std::move(*run), seconds.count()};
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
  const std::optional<std::string> rulePacks = rulePackFolder(line);
  if (!line.option("repeat")) {
    out << FinanceEngineApi::runPlan(inputs.plan, inputs.state, rulePacks, inputs.household, options).toJson().dump()
        << '\n';
    return;
  }
  const TimedBatchRuns timed = timeBatchRuns(inputs, rulePacks, options.runStart, runs);
  out << timed.lastRun.toJson().dump() << '\n';
  out.flush();
  notes << Json{{"runs", runs}, {"seconds", timed.seconds}, {"projectionsPerSecond", runs / timed.seconds}}.dump()
        << '\n';
}

}  // namespace kestrova::tools
