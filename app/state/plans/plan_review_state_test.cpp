#include "app/state/plans/plan_review_state.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"

namespace kestrova::app {
namespace {

// Equal numbers can differ as JSON text: -0.0 is written "-0.0". The unsaved changes follow the
// text.
TEST(PlanReviewState, SettingsThatDifferOnlyInTheSignOfZeroAreAChange) {
  const auto plan = std::make_shared<const engine::FinancialPlan>(testing::emptyPlan());
  SimulationSettings saved{.planId = "plan-1"};
  saved.terminalNetWorthFloor = 0.0;
  SimulationSettings draft = saved;
  draft.terminalNetWorthFloor = -0.0;

  const PlanReviewState state{plan, plan, saved, draft, nullptr, false};
  EXPECT_TRUE(state.hasSimulationSettingsChanges());
  EXPECT_TRUE(state.hasCalculationChanges());
  EXPECT_TRUE(state.isDirty());
  EXPECT_FALSE(state.copyWith({.draftSimulationSettings = saved}).isDirty());
}

}  // namespace
}  // namespace kestrova::app
