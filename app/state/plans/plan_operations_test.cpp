/*
 * Runs the plan commands on a container with a replaced clock, then reads the results back through
 * the providers, so that what was stored is checked as well as what was returned. The deletion
 * test also records when the selection moves. The choice of the next plan has a plain test of its
 * own, as it needs no container.
 */
#include "app/state/plans/plan_operations.h"

#include "app/state/core/app_clock.h"
#include "app/state/core/state_test_support.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::household;
using testing::member;
using testing::share;

class PlanOperationsTest : public testing::StateTest {
 protected:
  // The function reads `now` each time it is called, so a test can move the clock after the
  // container is built.
  PlanOperationsTest() : StateTest({clockProvider.overrideWithValue(NowFunction([] { return now; }))}) {}

  // Keeps the order of the list, so comparisons with it check the order too.
  std::vector<std::string> names() {
    std::vector<std::string> listed;
    for (const auto& plan : settled(plansProvider)) listed.push_back(plan->name);
    return listed;
  }
  // Edits a plan's draft as a screen would. The new name, such as "b edited", differs from the
  // stored "Plan b", so a test can tell a kept draft from a reloaded plan.
  void makeDirty(const std::string& planId) {
    screens.push_back(container->listen(planReviewProvider(planId), [](auto&&, auto&&) {}));
    // The review has to be loaded first, as the edit is built on its draft.
    const PlanReviewState state = settled(planReviewProvider(planId));
    container->notifier(planReviewProvider(planId))
        ->updateDraftPlan(share(state.draftPlan->copyWith({.name = planId + " edited"})));
  }

  // Static, hence shared by the tests of this process: a test that changes it has to set it back.
  static inline DateTime now = DateTime::utc(2031, 6, 15);
  std::vector<reactive::Subscription> screens;
};

TEST_F(PlanOperationsTest, ANewPlanStartsInThisLocalYearWithAMilestonePerMember) {
  storeSettings(GlobalSettings{}.copyWith(
      {.userContext = std::make_shared<const engine::UserAccountContext>(household({member("u1", 1980, 4)}, "u1"))}));
  const engine::FinancialPlanPtr created = run(createNamedPlan(*container, "  Early  ")).value();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(names(), std::vector<std::string>{"Early"});
  EXPECT_EQ(settled(plansProvider).front()->id, created->id);
  EXPECT_EQ(created->startDate, DateTime::utc(2031, 1, 1));
  // Born 1980: retiring in 2045, provided for to 1980 + 95.
  ASSERT_EQ(created->milestones.users.size(), 1u);
  EXPECT_EQ(created->milestones.users[0].retirementYear, 2045);
  EXPECT_EQ(created->endDate, DateTime::utc(2075, 12, 31));

  // A blank name, another year of the clock.
  now = DateTime::utc(2032, 2, 1);
  const engine::FinancialPlanPtr blank = run(createNamedPlan(*container, "")).value();
  EXPECT_EQ(blank->name, "New Plan");
  EXPECT_EQ(blank->startDate, DateTime::utc(2032, 1, 1));
  EXPECT_NE(blank->id, created->id);
  // Puts the shared clock back for the tests that run after this one.
  now = DateTime::utc(2031, 6, 15);
}

TEST_F(PlanOperationsTest, ADuplicateIsTheSamePlanUnderANewIdAndNameAndABlankNameMakesNone) {
  const engine::FinancialPlanPtr original = storePlan(emptyPlan("a"));
  const engine::FinancialPlanPtr copy = run(duplicatePlan(*container, original, " A again ")).value();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, "a");
  EXPECT_EQ(copy->name, "A again");
  EXPECT_EQ(copy->startDate, original->startDate);
  EXPECT_EQ(copy->endDate, original->endDate);
  EXPECT_EQ(names(), (std::vector<std::string>{"Plan a", "A again"}));

  // Whitespace alone is blank after trimming; the count below shows that nothing was stored.
  EXPECT_EQ(run(duplicatePlan(*container, original, " \t ")).value(), nullptr);
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(PlanOperationsTest, TheDefaultMovesToAPlanAndIsClearedOnTheDefaultPlan) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  // The steps build on one another: a becomes the default, b takes over from it, and b chosen
  // again clears it.
  const std::pair<const char*, std::optional<std::string>> steps[] = {{"a", "a"}, {"b", "b"}, {"b", std::nullopt}};
  for (const auto& [planId, expected] : steps) {
    EXPECT_EQ(run(toggleDefaultPlan(*container, planId)).value(), expected) << planId;
    // The stored setting has to agree with the id that the command yielded.
    EXPECT_EQ(settled(globalSettingsProvider).defaultPlanId, expected) << planId;
  }
}

TEST_F(PlanOperationsTest, DeletingMovesTheSelectionFirstAndDropsOnlyTheDeletedPlansChanges) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  storePlan(emptyPlan("c"));
  makeDirty("a");
  // Dirtied last, so b holds the flag. Deleting a must therefore leave the flag up.
  makeDirty("b");
  ASSERT_TRUE(container->read(planDirtyProvider));

  std::vector<std::optional<std::string>> moves;
  // The plans the list still held when the selection moved.
  std::vector<size_t> listedWhenMoved;
  // Runs inside deletePlan, so the size of the list shows whether the plan was still there when
  // the selection moved.
  const MoveSelection record = [&](std::optional<std::string> next) {
    moves.push_back(next);
    listedWhenMoved.push_back(container->read(plansProvider).value().size());
  };
  ASSERT_FALSE(run(deletePlan(*container, "a", record)).hasError());
  EXPECT_EQ(names(), (std::vector<std::string>{"Plan b", "Plan c"}));
  EXPECT_FALSE(container->notifier(planDirtyProvider)->isDirty("a"));
  EXPECT_TRUE(container->read(planDirtyProvider));
  // Deleting a changed the list that b's review is built from, yet b's draft has to survive.
  EXPECT_EQ(settled(planReviewProvider("b")).draftPlan->name, "b edited");

  // Plan c has no changes of its own; b, deleted after it, is the last dirty plan, and the flag
  // falls with it.
  ASSERT_FALSE(run(deletePlan(*container, "c", record)).hasError());
  ASSERT_FALSE(run(deletePlan(*container, "b", record)).hasError());
  EXPECT_TRUE(names().empty());
  EXPECT_FALSE(container->read(planDirtyProvider));
  // Whichever plan goes, the first plan left is selected; after the last one, none.
  EXPECT_EQ(moves, (std::vector<std::optional<std::string>>{"b", "b", std::nullopt}));
  // Each count still includes the plan being deleted: 3 for a, 2 for c, 1 for b.
  EXPECT_EQ(listedWhenMoved, (std::vector<size_t>{3, 2, 1}));
}

TEST(PlanSelectedAfterDeletingTest, TheFirstOtherPlan) {
  const PlanList plans{share(emptyPlan("a")), share(emptyPlan("b"))};
  EXPECT_EQ(planSelectedAfterDeleting(plans, "a"), "b");
  EXPECT_EQ(planSelectedAfterDeleting(plans, "b"), "a");
  // An id that is not in the list rules out no plan, so the first one is chosen.
  EXPECT_EQ(planSelectedAfterDeleting(plans, "gone"), "a");
  EXPECT_EQ(planSelectedAfterDeleting({plans.front()}, "a"), std::nullopt);
  EXPECT_EQ(planSelectedAfterDeleting({}, "a"), std::nullopt);
}

}  // namespace
}  // namespace kestrova::app
