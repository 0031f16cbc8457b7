#include "tools/run_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "source_paths.h"
#include "tools/command_line.h"
#include "tools/json_file.h"

namespace kestrova::tools {
namespace {

const std::string examples = KESTROVA_TOOLS_EXAMPLES;

// The reference plan's run from its start, with `flags` added.
std::vector<std::string> referenceRun(const std::vector<std::string>& flags = {}) {
  std::vector<std::string> arguments{"--plan",       examples + "/reference_plan.json",
                                     "--state",      examples + "/state.json",
                                     "--household",  examples + "/household.json",
                                     "--run-start",  "2026-01-01T00:00:00Z",
                                     "--rule-packs", KESTROVA_RULE_PACKS};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  return arguments;
}

// What the command prints on stdout, and on stderr.
struct Printed {
  std::string out;
  std::string notes;
};

Printed printedBy(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream notes;
  runCommand(arguments, out, notes);
  return {out.str(), notes.str()};
}

// The printed run without its id and date, which are stamped with the clock.
engine::Json runPrinted(const std::string& out) {
  engine::Json run = engine::Json::parse(out);
  run.erase("runId");
  run.erase("runDate");
  return run;
}

TEST(RunCommandTest, TheShippedExamplesReadAsWritten) {
  for (const char* name : {"reference_plan.json", "retiree_plan.json", "schedule_plan.json"}) {
    const engine::Json document = readJsonFile(examples + "/" + name);
    const engine::FinancialPlanDecodeResult decoded = engine::FinancialPlan::decode(document);
    for (const engine::PlanDecodeWarning& warning : decoded.warnings) {
      ADD_FAILURE() << name << ": " << warning.path << ": " << warning.message;
    }
    if (!document.contains("incomePolicy")) continue;
    // Incomes go where the plan says, not merely where the first cash account happens to be.
    EXPECT_EQ(decoded.plan.incomePolicy->preferredCashEntityIds, std::vector<std::string>{"checking_cash"}) << name;
  }
  EXPECT_EQ(printedBy(referenceRun()).notes, "");
}

TEST(RunCommandTest, BatchRunOfTheReferencePlanEndsWhereTheDetailRunEnds) {
  // Each December the annual travel expense comes before the holdings' valuation and the monthly
  // expenses after it.
  const engine::Json detail = engine::Json::parse(printedBy(referenceRun()).out);
  const engine::Json batch = engine::Json::parse(printedBy(referenceRun({"--batch"})).out);
  EXPECT_EQ(batch["status"], detail["status"]);
  EXPECT_EQ(batch["terminalPeriodCount"], detail["terminalPeriodCount"]);
  EXPECT_EQ(batch["terminalSnapshotTime"], detail["terminalSnapshotTime"]);
  for (const char* figure : {"terminalNetWorth", "terminalNetWorthInflationAdjusted"}) {
    EXPECT_NEAR(batch[figure].get<double>(), detail[figure].get<double>(), 0.01) << figure;
  }
  EXPECT_TRUE(detail.contains("summaries"));
  EXPECT_FALSE(batch.contains("summaries"));
}

TEST(RunCommandTest, BatchRunsKeepNoSnapshots) {
  EXPECT_THROW(printedBy(referenceRun({"--batch", "--detailed"})), UsageError);
}

TEST(RunCommandTest, RepeatTakesAPositiveCountOfBatchRuns) {
  const std::vector<std::vector<std::string>> mistakes{
      {"--repeat", "3"},                // without --batch
      {"--detailed", "--repeat", "3"},  // a detail run
      {"--batch", "--repeat", "0"},     // no run
      {"--batch", "--repeat", "-2"},    // a negative count
      {"--batch", "--repeat", "two"},   // not a number
      {"--batch", "--repeat", "2.5"},   // not a whole number
  };
  for (const auto& flags : mistakes) {
    EXPECT_THROW(printedBy(referenceRun(flags)), UsageError) << flags[flags.size() - 2] << " " << flags.back();
  }
}

TEST(RunCommandTest, RepeatedBatchRunsPrintThePlainBatchRunThenTheirSpeed) {
  // The reference household is taxed by the rule packs, carries losses and looks back two years
  // for the Medicare surcharge: a run that inherited anything of the runs before it would end
  // elsewhere.
  const Printed plain = printedBy(referenceRun({"--batch"}));
  const Printed repeated = printedBy(referenceRun({"--batch", "--repeat", "3"}));
  EXPECT_EQ(runPrinted(repeated.out), runPrinted(plain.out));
  EXPECT_EQ(repeated.out.find('\n'), repeated.out.size() - 1) << "one line of JSON";

  EXPECT_EQ(plain.notes, "");
  ASSERT_FALSE(repeated.notes.empty());
  EXPECT_EQ(repeated.notes.find('\n'), repeated.notes.size() - 1) << "one line of JSON";
  const engine::Json speed = engine::Json::parse(repeated.notes);
  ASSERT_EQ(speed.size(), 3u);
  EXPECT_EQ(speed["runs"], 3);
  const double seconds = speed["seconds"].get<double>();
  EXPECT_GT(seconds, 0.0);
  EXPECT_DOUBLE_EQ(speed["projectionsPerSecond"].get<double>(), 3 / seconds);
}

}  // namespace
}  // namespace kestrova::tools
