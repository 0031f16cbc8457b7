/*
 * Marks one offer and then the other on a provider without listeners, checking that the first flag
 * survives both the read in between and the second mark.
 */
#include "app/state/solver/solver_save_prompt.h"

#include <gtest/gtest.h>

#include "app/reactive/provider_container.h"

namespace kestrova::app {
namespace {

TEST(SolverSavePromptTest, EachOfferKeepsTheOtherFlagAndBothLastWhileNobodyWatches) {
  reactive::ProviderContainer container;
  EXPECT_EQ(container.notifier(solverSavePromptProvider)->markLeavePromptShown(),
            (SolverSavePromptState{.leavePromptShown = true}));
  EXPECT_EQ(container.read(solverSavePromptProvider), (SolverSavePromptState{.leavePromptShown = true}));
  EXPECT_EQ(container.notifier(solverSavePromptProvider)->markFirstAnswerPromptShown(),
            (SolverSavePromptState{true, true}));
}

}  // namespace
}  // namespace kestrova::app
