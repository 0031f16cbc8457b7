/*
 * Follows one selection and one default through a changing list: no plans, two plans, a cleared
 * choice, then the chosen plan deleted. The three derived values are read together, so each step
 * checks that they agree or differ as they should.
 */
#include "app/state/plans/plan_selection.h"

#include "app/data/global_settings_service.h"
#include "app/state/core/state_test_support.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::runQueuedTurns;
using testing::StateTest;
using testing::waitForOutcome;

std::optional<std::string> idOf(const engine::FinancialPlanPtr& plan) {
  return plan ? std::optional(plan->id) : std::nullopt;
}

class PlanSelectionTest : public StateTest {
 protected:
  // The defaulted comparison lets one expectation cover all three ids; `Picks{}` means none of
  // them is set.
  struct Picks {
    std::optional<std::string> selected;
    std::optional<std::string> effective;
    std::optional<std::string> defaultPlan;
    bool operator==(const Picks&) const = default;
  };
  Picks picks() {
    // Runs pending rebuilds first, so a read after an invalidation or a deletion sees the new
    // list.
    runQueuedTurns();
    return {idOf(container->read(selectedPlanProvider)), container->read(effectiveSelectedPlanIdProvider),
            idOf(container->read(defaultPlanProvider))};
  }
  void select(std::optional<std::string> planId) {
    container->notifier(selectedPlanIdProvider)->set(std::move(planId));
  }
  // The shell listens to the selection and the derived plans.
  reactive::Subscription selectionShown = container->listen(selectedPlanIdProvider, [](auto&&, auto&&) {});
  reactive::Subscription effectiveShown = container->listen(effectiveSelectedPlanIdProvider, [](auto&&, auto&&) {});
  reactive::Subscription defaultShown = container->listen(defaultPlanProvider, [](auto&&, auto&&) {});
};

TEST_F(PlanSelectionTest, SelectionAndDefaultFallBackToTheFirstPlanAndToNoneWithoutPlans) {
  storeSettings(GlobalSettings{}.copyWith({.defaultPlanId = "b"}));
  select("b");
  EXPECT_EQ(picks(), (Picks{}));  // no plans: nothing, whatever is chosen

  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  container->invalidate(plansProvider);
  EXPECT_EQ(picks(), (Picks{"b", "b", "b"}));

  select(std::nullopt);
  // Clearing the choice moves only the selection, to the first plan a; the default still comes
  // from the settings and stays b.
  EXPECT_EQ(picks(), (Picks{"a", "a", "b"}));

  select("b");
  ASSERT_FALSE(run(container->notifier(plansProvider)->deletePlan("b")).hasError());
  // Both the choice and the settings pointed at b, so both now fall back to a.
  EXPECT_EQ(picks(), (Picks{"a", "a", "a"}));
  EXPECT_EQ(container->read(selectedPlanIdProvider), "b");  // the raw choice stays
}

}  // namespace
}  // namespace kestrova::app
