#include "tools/run_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/command_line.h"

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

TEST(RunCommandTest, BatchRunOfTheReferencePlanEndsWhereTheDetailRunEnds) {
  // Each December the annual travel expense comes before the holdings' valuation and the monthly
  // expenses after it.
  std::ostringstream notes;
  const engine::Json detail = runCommand(referenceRun(), notes);
  const engine::Json batch = runCommand(referenceRun({"--batch"}), notes);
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
  std::ostringstream notes;
  EXPECT_THROW(runCommand(referenceRun({"--batch", "--detailed"}), notes), UsageError);
}

}  // namespace
}  // namespace kestrova::tools
