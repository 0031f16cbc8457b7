/*
 * Checks the argument parser and three subcommands built on it by calling them directly, without
 * the driver. The date command's result is compared as exact JSON text, while the schedule and run
 * commands read example documents from KESTROVA_TOOLS_EXAMPLES and have their printed JSON parsed
 * back. Mistakes in the call are expected to surface as UsageError.
 */
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "source_paths.h"
#include "tools/next_dates_command.h"
#include "tools/run_command.h"
#include "tools/schedule_command.h"

namespace kestrova::tools {
namespace {

TEST(CommandLineTest, ReadsOptionsFlagsAndPositionals) {
  const CommandLine line({"file.json", "--count", "3", "--detailed"}, {"count"}, {"detailed"});
  EXPECT_EQ(line.integerOption("count"), 3);
  EXPECT_TRUE(line.flag("detailed"));
  EXPECT_EQ(line.positional(), std::vector<std::string>{"file.json"});
  EXPECT_EQ(line.option("missing"), std::nullopt);
}

TEST(CommandLineTest, UsageMistakes) {
  EXPECT_THROW(CommandLine({"--bogus"}, {"count"}), UsageError);
  EXPECT_THROW(CommandLine({"--count"}, {"count"}), UsageError);
  EXPECT_THROW(CommandLine({"--count", "1", "--count", "2"}, {"count"}), UsageError);
  // This line and the next construct without error, since the constructor neither converts values
  // nor knows which options are required; the getter is what throws.
  EXPECT_THROW(CommandLine({"--count", "x"}, {"count"}).integerOption("count"), UsageError);
  EXPECT_THROW(CommandLine({}, {"count"}).requiredOption("count"), UsageError);
}

TEST(NextDatesCommandTest, ListsOccurrencesWithTheTagOfFrom) {
  const auto dates = nextDatesCommand({"--frequency", "weekly", "--from", "2026-01-07T23:59:59.555Z", "--count", "2"});
  // The start itself is not listed: weekly from 7 January gives 14 and 21 January, each with the
  // time of day of --from, down to the .555.
  EXPECT_EQ(dates.dump(), R"(["2026-01-14T23:59:59.555Z","2026-01-21T23:59:59.555Z"])");
  // A one-time frequency has nothing after its start, which gives an empty array rather than an
  // error.
  EXPECT_EQ(nextDatesCommand({"--frequency", "oneTime", "--from", "2026-01-01T00:00:00Z"}).dump(), "[]");
}

TEST(NextDatesCommandTest, BucketsInIntervalPrecision) {
  const auto dates = nextDatesCommand({"--frequency", "monthly", "--from", "2026-03-31T23:59:59.545Z", "--count", "2",
                                       "--interval-months", "3", "--start", "2026-01-01T00:00:00Z", "--reset",
                                       "2026-06-10T00:00:00Z"});
  // Three-month intervals from 1 January end on 31 March and 30 June. The reset on 10 June adds a
  // date on the day before it, so 9 June comes first and 30 June second.
  EXPECT_EQ(dates.dump(), R"(["2026-06-09T23:59:59.545Z","2026-06-30T23:59:59.545Z"])");
}

TEST(NextDatesCommandTest, RejectsBadInput) {
  EXPECT_THROW(nextDatesCommand({"--frequency", "fortnightly", "--from", "2026-01-01"}), UsageError);
  EXPECT_THROW(nextDatesCommand({"--frequency", "weekly", "--from", "yesterday"}), UsageError);
  EXPECT_THROW(nextDatesCommand({"--frequency", "weekly"}), UsageError);
  // The test above gives --interval-months, --start and --reset together. Here --reset and then
  // --interval-months stand alone, and each is refused.
  EXPECT_THROW(nextDatesCommand({"--frequency", "weekly", "--from", "2026-01-01", "--reset", "2026-06-01"}),
               UsageError);
  EXPECT_THROW(nextDatesCommand({"--frequency", "weekly", "--from", "2026-01-01", "--interval-months", "2"}),
               UsageError);
}

TEST(ScheduleCommandTest, YearEndOrderAndIntervalAccruals) {
  const std::string examples = KESTROVA_TOOLS_EXAMPLES;
  std::ostringstream out;
  scheduleCommand({"--plan", examples + "/schedule_plan.json", "--state", examples + "/state.json", "--household",
                   examples + "/household.json"},
                  out);
  std::vector<std::string> yearEnd;
  int accruals = 0;
  std::istringstream lines(out.str());
  // The command prints one JSON object per line, so each line is parsed by itself.
  for (std::string line; std::getline(lines, line);) {
    const auto event = engine::Json::parse(line);
    if (event["kind"] == "intervalAccrual") ++accruals;
    const std::string time = event["time"];
    // Kinds are collected in printed order, so the comparison below checks the sequence of these
    // last-second events and not just their presence.
    if (time.starts_with("2026-12-31T23:59:59.") && event["tag"].get<int64_t>() > 800) yearEnd.push_back(event["kind"]);
  }
  EXPECT_EQ(yearEnd, (std::vector<std::string>{"rothConversion", "tax", "inflationAdjustment", "snapshot"}));
  EXPECT_GE(accruals, 4);
  EXPECT_THROW(scheduleCommand({"--plan", examples + "/schedule_plan.json"}, out), UsageError);
}

TEST(RunCommandTest, ProjectsTheReferencePlanFromTheRunStart) {
  const std::string examples = KESTROVA_TOOLS_EXAMPLES;
  const std::vector<std::string> arguments{"--plan",       examples + "/reference_plan.json",
                                           "--state",      examples + "/state.json",
                                           "--household",  examples + "/household.json",
                                           "--run-start",  "2030-01-01T00:00:00Z",
                                           "--rule-packs", KESTROVA_RULE_PACKS};
  std::ostringstream notes;
  // The run the command prints.
  const auto printedRun = [&](const std::vector<std::string>& runArguments) {
    std::ostringstream out;
    runCommand(runArguments, out, notes);
    return engine::Json::parse(out.str());
  };
  const engine::Json run = printedRun(arguments);
  // 1893456000000 is 2030-01-01T00:00:00Z in milliseconds since the Unix epoch, the --run-start
  // given above.
  EXPECT_EQ(run["startDate"], 1893456000000);
  EXPECT_EQ(run["description"], "API run for Reference plan");
  EXPECT_GE(run["terminalPeriodCount"].get<int64_t>(), 1);
  EXPECT_EQ(run["summaries"].size(), run["terminalPeriodCount"].get<size_t>());
  EXPECT_TRUE(run["snapshots"].empty());
  // notes is shared by every run in this test, so at this point it covers just the first one.
  EXPECT_EQ(notes.str(), "");

  std::vector<std::string> detailed = arguments;
  detailed.push_back("--detailed");
  // With --detailed there is one snapshot for each summary; the run without it has none.
  EXPECT_EQ(printedRun(detailed)["snapshots"].size(), run["summaries"].size());
  EXPECT_THROW(printedRun({"--plan", examples + "/reference_plan.json"}), UsageError);
  // A file that cannot be read gives a plain std::runtime_error, which does not count as the
  // derived UsageError. With no file "p" present, this passes only if the bad date is reported
  // before the plan is read.
  EXPECT_THROW(printedRun({"--plan", "p", "--state", "s", "--run-start", "soon"}), UsageError);
}

}  // namespace
}  // namespace kestrova::tools
