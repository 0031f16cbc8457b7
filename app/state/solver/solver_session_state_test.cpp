/*
 * Tests the session state's own logic without running a solver: when an answer counts as unsaved,
 * which cost basis fractions pass, and how touched fields build up. The first two tests walk a
 * table of cases, with the case named in the trace so that a failure shows which one broke.
 */
#include "app/state/solver/solver_session_state.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova::app {
namespace {

engine::SolverResult resultWithAnswer(std::optional<double> answer) {
  engine::SolverResult result;
  result.answer = answer;
  return result;
}

// Starts from a state that meets every condition, then breaks one condition per case, so each
// condition is shown to matter by itself.
TEST(SolverSessionStateTest, OnlyAFreshSettledAnswerAboutTheQuickInputsIsUnsaved) {
  SolverSessionState answered;
  answered.phase = SolverRunPhase::completed;
  answered.result = resultWithAnswer(2400);
  EXPECT_TRUE(answered.hasUnsavedStandaloneAnswer());

  struct Case {
    const char* name;
    std::function<void(SolverSessionState&)> change;
  };
  const std::vector<Case> cases{
      {"running", [](auto& state) { state.phase = SolverRunPhase::running; }},
      {"stopping", [](auto& state) { state.phase = SolverRunPhase::stopping; }},
      {"stale", [](auto& state) { state.resultStale = true; }},
      {"about a saved plan", [](auto& state) { state.draft.sourcePlanId = "plan-1"; }},
      {"no feasible value found", [](auto& state) { state.result = resultWithAnswer(std::nullopt); }},
      {"no result", [](auto& state) { state.result.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy; otherwise an earlier change would keep the answer false and
    // hide a later failure.
    SolverSessionState state = answered;
    c.change(state);
    EXPECT_FALSE(state.hasUnsavedStandaloneAnswer());
  }
}

TEST(SolverSessionStateTest, TheTaxableCostBasisIsAFractionFromZeroToOne) {
  struct Case {
    std::optional<double> fraction;
    bool valid;
  };
  // Both bounds are valid, values just outside them are not, and an absent fraction is no error.
  const std::vector<Case> cases{{std::nullopt, true},
                                {0.0, true},
                                {1.0, true},
                                {1.01, false},
                                {-0.01, false},
                                {std::numeric_limits<double>::quiet_NaN(), false},
                                {std::numeric_limits<double>::infinity(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction ? std::to_string(*c.fraction) : "absent");
    QuickSolverInputs inputs;
    inputs.taxableCostBasisFraction = c.fraction;
    // The second arm is written as an optional so that both arms of the conditional have a common
    // type.
    EXPECT_EQ(inputs.taxableCostBasisValidationError(),
              c.valid ? std::nullopt : std::optional<std::string>("Enter a percentage from 0% to 100%."));
  }
}

TEST(SolverSessionStateTest, TouchingAKeyTwiceKeepsOneEntryAndLeavesTheOriginalAlone) {
  const SolverDraft draft;
  // Three touches of two different keys leave two entries, and the const draft stays empty because
  // touch works on a copy.
  const SolverDraft touched = draft.touch("minSuccessRate").touch("totalSavings").touch("minSuccessRate");
  EXPECT_EQ(touched.touchedFields.size(), 2u);
  EXPECT_TRUE(touched.touchedFields.contains("minSuccessRate"));
  EXPECT_EQ(draft.touchedFields.size(), 0u);
}

}  // namespace
}  // namespace kestrova::app
