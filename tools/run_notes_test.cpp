/*
 * Puts small plans and states through the run command and checks what it tells on stderr or why it
 * refuses to run. The tests hand a plan text and a state text to run, then compare the notes it
 * returns or the message of the engine error it lets through.
 */
#include "tools/run_notes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/runner/setup/assumption_lookup.h"
#include "source_paths.h"
#include "tools/error_line.h"
#include "tools/run_command.h"
#include "tools/temporary_file.h"

namespace kestrova::tools {
namespace {

// Has no trailing comma, so each use adds its own: planText needs one after the last extra key,
// and further keys may come in between.
constexpr const char* allAssumptions = R"("assumptions": {
    "inflation": 0.02, "capitalGrowthRate": 0.05, "dividendYield": 0.02, "cashInterestRate": 0.01,
    "bondYield": 0.03, "bondInterestYield": 0.03})";

// A plan over 2026 to 2030 with `extra` top-level keys (each followed by a comma).
std::string planText(const std::string& extra) {
  // The extra text lands between endDate and expenses, so an empty one still gives valid JSON,
  // only without assumptions.
  return R"({"id": "p", "name": "Notes", "startDate": "2026-01-01", "endDate": "2030-12-31", )" + extra +
         R"("expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 1200.0,
                          "frequency": "monthly", "inflationAdjusted": false}]})";
}

// With cash as the only holding, a plan without assumptions is refused for its missing cash
// interest rate, as the last test expects.
constexpr const char* cashOnlyState =
    R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 50000.0}]})";

// The id is the one the longevity milestone names as its userId, so the two must change together.
constexpr const char* household = R"({"users": [{"id": "alex", "birthYear": 1980}]})";

struct RunResult {
  engine::Json run;
  std::string notes;
};

// An exception from runCommand passes through to the caller, which the refusal tests rely on. The
// file objects stay in scope until the command has read them.
RunResult run(const std::string& plan, const std::string& state, const std::vector<std::string>& more = {}) {
  const TemporaryFile planFile("notes_plan.json", plan);
  const TemporaryFile stateFile("notes_state.json", state);
  // No household and no run start are given here; a test that needs them adds them through `more`.
  std::vector<std::string> arguments{"--plan",         planFile.path(), "--state",
                                     stateFile.path(), "--rule-packs",  KESTROVA_RULE_PACKS};
  arguments.insert(arguments.end(), more.begin(), more.end());
  std::ostringstream out;
  std::ostringstream notes;
  runCommand(arguments, out, notes);
  // Parsing stdout also checks that it holds JSON alone, even when notes were written.
  return {engine::Json::parse(out.str()), notes.str()};
}

TEST(RunNotesTest, PlanRepairsAreWarnedOnePerLine) {
  // Two values need repair: an amount written as text and an interval of 5 months. Neither stops
  // the run, so each must show up as a warning.
  const std::string plan = planText(std::string(allAssumptions) + R"(,
      "incomes": [{"id": "salary", "name": "Salary", "type": "salary", "annualAmount": "60000",
                   "frequency": "monthly", "inflationAdjusted": false}],
      "execution": {"precision": {"mode": "interval", "intervalMonths": 5}},)");
  const RunResult result = run(plan, cashOnlyState, {"--run-start", "2026-01-01T00:00:00Z"});
  // The decoder reads the execution precision before the incomes.
  EXPECT_EQ(result.notes,
            "warning: plan.execution.precision: Ignored invalid plan data.\n"
            "warning: plan.incomes[0].annualAmount: Used the default numeric value.\n");
  // Without the incomes and the execution section the same plan gives no warning, so the two lines
  // above stem from those entries.
  EXPECT_EQ(
      run(planText(std::string(allAssumptions) + ","), cashOnlyState, {"--run-start", "2026-01-01T00:00:00Z"}).notes,
      "");
}

TEST(RunNotesTest, ARunStartingAfterThePlansLastDayIsRefused) {
  const std::string plan = planText(std::string(allAssumptions) + ",");
  // Stores the same end in 2030 as the other plan, but the milestone moves the end to 2072 once
  // the household is given.
  const std::string longevity =
      planText(std::string(allAssumptions) + R"(, "milestones": {"users": [{"userId": "alex", "longevityAge": 92}]},)");
  const TemporaryFile householdFile("notes_household.json", household);
  struct Case {
    std::string plan;
    std::vector<std::string> options;
    std::string refusal;  // empty: the run goes ahead without a note
  };
  const Case cases[] = {
      {plan,
       {"--run-start", "2031-01-01T00:00:00Z"},
       "plan.endDate 2030-12-31T00:00:00.000Z lies before the run's start 2031-01-01T00:00:00.000Z: the plan is over "
       "and nothing can be projected"},
      // The last day still closes its year.
      {plan, {"--run-start", "2030-12-31T12:00:00Z"}, ""},
      // The household's longevity (1980 + 92) ends the run, not the stored end.
      {longevity, {"--run-start", "2031-01-01T00:00:00Z", "--household", householdFile.path()}, ""},
  };
  for (const auto& testCase : cases) {
    // options[1] is the value of --run-start, so each case must put that option first.
    SCOPED_TRACE(testCase.options[1]);
    if (testCase.refusal.empty()) {
      EXPECT_EQ(run(testCase.plan, cashOnlyState, testCase.options).notes, "");
      continue;
    }
    try {
      run(testCase.plan, cashOnlyState, testCase.options);
      // Reached only when the run went ahead although a refusal was expected.
      ADD_FAILURE() << "ran";
    } catch (const engine::ArgumentError& error) {
      EXPECT_EQ(errorLine(error), testCase.refusal);
    }
  }
}

TEST(RunNotesTest, TodayAfterThePlansEndIsRefused) {
  // No --run-start is passed, so the start comes from the clock, and an end in 2002 lies behind
  // it.
  const std::string ended = R"({"id": "p", "name": "Ended", "startDate": "2001-01-01", "endDate": "2002-12-31"})";
  try {
    run(ended, cashOnlyState);
    ADD_FAILURE() << "ran";
  } catch (const engine::ArgumentError& error) {
    // The message goes on with the start, which changes with the clock, so only the text before it
    // is compared.
    EXPECT_TRUE(std::string(error.what())
                    .starts_with("plan.endDate 2002-12-31T00:00:00.000Z lies before the run's "
                                 "start "))
        << error.what();
  }
}

TEST(RunNotesTest, MissingAssumptionNamesThePlanEntry) {
  const std::string investmentState = R"({"investmentAccounts": [{"id": "brokerage", "name": "Brokerage",
      "type": "taxableInvestment", "balance": 1000.0, "allocation": {"stock": 1.0}}]})";
  struct Case {
    std::string plan;
    std::string state;
    std::string line;
  };
  // The first case fails on the cash rate. The second supplies that rate and holds an investment,
  // so the lookup gets further and stops at the dividend yield.
  const Case cases[] = {
      {planText(""), cashOnlyState,
       "Required assumption of type CashInterestRate not found in assumptions list: the plan has no "
       "plan.assumptions.cashInterestRate"},
      {planText(R"("assumptions": {"cashInterestRate": 0.01},)"), investmentState,
       "Required assumption of type DividendYield not found in assumptions list: the plan has no "
       "plan.assumptions.dividendYield"},
  };
  for (const auto& testCase : cases) {
    try {
      run(testCase.plan, testCase.state, {"--run-start", "2026-01-01T00:00:00Z"});
      ADD_FAILURE() << testCase.line;
    } catch (const engine::MissingAssumptionException& error) {
      // Compares the whole line, including the plan key that the user has to fill in.
      EXPECT_EQ(errorLine(error), testCase.line);
    }
  }
}

}  // namespace
}  // namespace kestrova::tools
