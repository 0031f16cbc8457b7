/*
 * Runs a plan's review against a real container and database: a plan is stored, its review opened,
 * the draft edited, then saved, discarded or rebuilt after a stored change. Results are checked
 * from several sides: the published review state, the app-wide unsaved flag and what the database
 * holds. The order matters in each test, since a plan must be stored before its review opens, and
 * a rebuild caused by a new list shows only after the queued turns have run.
 */
#include "app/state/plans/plan_review_provider.h"

#include "app/data/global_settings_service.h"
#include "app/data/simulation_settings_service.h"
#include "app/plan/plan_edit_conflict.h"
#include "app/state/core/state_test_support.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/simulation_settings_provider.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::household;
using testing::income;
using testing::member;
using testing::runQueuedTurns;
using testing::share;
using testing::StateTest;
using testing::waitForOutcome;

// Id, destination account and rate are fixed, so two strategies made here differ in their name
// alone. The case table relies on this to show that a rename is a change but not a calculation
// change.
engine::RothConversionStrategyPtr fillBracket(const std::string& name) {
  return std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = "fill-id", .name = name, .destinationAccountId = "roth"}, 0.22);
}

class PlanReviewTest : public StateTest {
 protected:
  // One member, born 1970, is the whole household. The milestone defaults and the derived end date
  // in the case table follow from this member, so changing the numbers here changes which cases
  // count as dirty.
  void SetUp() override {
    storeSettings(GlobalSettings{}.copyWith(
        {.userContext = std::make_shared<const engine::UserAccountContext>(household({member("u1", 1970, 3)}, "u1"))}));
  }

  std::shared_ptr<PlanReviewNotifier> review(const std::string& planId) {
    return container->notifier(planReviewProvider(planId));
  }
  PlanReviewState state(const std::string& planId) { return settled(planReviewProvider(planId)); }
  bool appWideDirty() { return container->read(planDirtyProvider); }

  // Opens the plan's review as a screen would: listening, so rebuilds run on the next turn.
  PlanReviewState open(const std::string& planId) {
    // The subscription goes into the fixture and not into a local, so the plan stays listened to
    // after this helper returns.
    screens.push_back(container->listen(planReviewProvider(planId), [](auto&&, auto&&) {}));
    return state(planId);
  }
  void edit(const std::string& planId, const engine::FinancialPlanPatch& patch) {
    // The patch is laid over the current draft, not over the saved plan, so successive edits add
    // up until a save or discard.
    review(planId)->updateDraftPlan(share(state(planId).draftPlan->copyWith(patch)));
  }
  // A change of the stored plan made elsewhere (the assistant), then the refresh of the list.
  void changeStoredPlan(const engine::FinancialPlan& plan) {
    // Writes past the plans notifier, which therefore still holds the old list. The reload below
    // brings the change in, and the queued turns let the open reviews rebuild on it.
    testing::waitForTask(PlansRepository(database.get()).update(plan));
    ASSERT_TRUE(run(container->notifier(plansProvider)->reloadFromStorage()).value());
    runQueuedTurns();
  }

  std::vector<reactive::Subscription> screens;
};

TEST_F(PlanReviewTest, AnEditRaisesTheDirtyFlagAndUndoingItClearsIt) {
  storePlan(emptyPlan("a"));
  const PlanReviewState opened = open("a");
  EXPECT_FALSE(opened.isDirty());
  EXPECT_FALSE(appWideDirty());

  edit("a", {.name = "Renamed"});
  EXPECT_TRUE(state("a").isDirty());
  EXPECT_TRUE(appWideDirty());

  edit("a", {.name = opened.savedPlan->name});  // a new object with the saved content
  EXPECT_FALSE(state("a").isDirty());
  EXPECT_FALSE(appWideDirty());
}

TEST_F(PlanReviewTest, WhatCountsAsAChangeAndAsACalculationChange) {
  // The strategy is already in the saved plan, so the rename case changes a name and does not add
  // a strategy.
  const engine::FinancialPlan saved =
      emptyPlan("a").copyWith({.rothConversionStrategies = std::vector{fillBracket("Fill 22%")}});
  storePlan(saved);
  open("a");
  struct Case {
    const char* name;
    engine::FinancialPlanPatch patch;
    bool dirty;
    bool calculation;
    bool projectionView;
  };
  // These are the values the household yields by itself: 2035 is 1970 + 65, and longevity 95 gives
  // 1970 + 95 = 2065. Writing them out must therefore not count as a change.
  const engine::PlanUserMilestone spelledOutDefaults{
      .userId = "u1", .retirementYear = 2035, .retirementMonth = 3, .longevityAge = 95};
  const std::vector<Case> cases{
      // The household's member born 1970 gives the end of 2065 whatever the stored end date.
      {"end date only", {.endDate = engine::DateTime::utc(2070, 12, 31)}, false, false, false},
      {"milestones at the household defaults",
       {.milestones = engine::PlanMilestones{{spelledOutDefaults}}},
       false,
       false,
       false},
      {"an earlier retirement",
       {.milestones = engine::PlanMilestones{{{.userId = "u1", .retirementYear = 2030}}}},
       true,
       true,
       false},
      {"Roth conversion renamed",
       {.rothConversionStrategies = std::vector{fillBracket("Renamed")}},
       true,
       false,
       false},
      {"projection view",
       {.projectionViewSettings =
            engine::ProjectionViewSettings{.selectedFields = std::vector<std::string>{"netWorth"}}},
       true,
       false,
       true},
      {"an income added", {.incomes = std::vector{income("salary")}}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset the cases would pile up: the retirement in 2030 would still be in the
    // draft when the Roth rename is checked, and that case would wrongly show a calculation
    // change.
    review("a")->discard();
    edit("a", c.patch);
    const PlanReviewState edited = state("a");
    EXPECT_EQ(edited.isDirty(), c.dirty);
    EXPECT_EQ(edited.hasCalculationChanges(), c.calculation);
    EXPECT_EQ(edited.hasProjectionViewChanges(), c.projectionView);
  }
}

TEST_F(PlanReviewTest, SavePublishesTheListThenTheSettingsThenTheReviewOnlyAfterTheCommit) {
  storePlan(emptyPlan("a"));
  open("a");
  edit("a", {.name = "Renamed"});

  std::vector<std::string> events;
  // Builds one listener per provider. `name` is captured by value because the returned lambda
  // outlives this call. A publication made while the transaction is open gets a suffix, such as
  // "list inside the unit", and so fails the comparison with the plain names below.
  auto record = [&](std::string name) {
    return [&events, name, this](const auto&, const auto& next) {
      if (next.isLoading()) return;
      events.push_back(name + (database->connection().inTransaction() ? " inside the unit" : ""));
    };
  };
  // Listening starts after the edit, so the edit's own publication is not among the events.
  auto list = container->listen(plansProvider, record("list"));
  auto settings = container->listen(simulationSettingsProvider("a"), record("settings"));
  auto saving = container->listen(planReviewProvider("a"), record("review"));

  const auto outcome = run(review("a")->save());
  ASSERT_FALSE(outcome.hasError());
  EXPECT_EQ(outcome.value(), PersistenceOutcome::persisted);
  // Guards the `begin() + 4` below against running past the end. More than four events are
  // accepted, and only the first four have a fixed order.
  ASSERT_GE(events.size(), 4u);
  // The first publication is the review with `saving` up, before the unit.
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
            (std::vector<std::string>{"review", "list", "settings", "review"}));
  const PlanReviewState saved = state("a");
  EXPECT_FALSE(saved.isDirty());
  EXPECT_FALSE(saved.saving);
  EXPECT_EQ(saved.savedPlan->name, "Renamed");
  EXPECT_FALSE(appWideDirty());
  // Only the name was edited, yet the settings must be stored too, because a save writes both.
  EXPECT_TRUE(SimulationSettingsService(database.get()).getFor("a").has_value());
}

TEST_F(PlanReviewTest, AStoredChangeUnderADraftRebasesItAndAConflictKeepsTheDraftOnItsOldBase) {
  const engine::FinancialPlan base = emptyPlan("a");
  storePlan(base);
  open("a");
  edit("a", {.name = "Renamed"});

  // The stored plan gains an income while the draft changed the name. The two sides touch
  // different fields, so the merge takes both.
  changeStoredPlan(base.copyWith({.incomes = std::vector{income("salary")}}));
  const PlanReviewState rebased = state("a");
  EXPECT_EQ(rebased.savedPlan->incomes.size(), 1u);
  EXPECT_EQ(rebased.draftPlan->incomes.size(), 1u);
  EXPECT_EQ(rebased.draftPlan->name, "Renamed");
  EXPECT_TRUE(rebased.isDirty());

  // The patch starts from `base` again, so the income is repeated to keep it. The name has now
  // moved from "Plan a" to two different values, one stored and one in the draft, which no merge
  // can settle.
  changeStoredPlan(base.copyWith({.name = "Assistant's name", .incomes = std::vector{income("salary")}}));
  const PlanReviewState conflicted = state("a");
  EXPECT_EQ(conflicted.savedPlan, rebased.savedPlan);  // the old base stays
  EXPECT_EQ(conflicted.draftPlan->name, "Renamed");
  EXPECT_TRUE(conflicted.isDirty());
  EXPECT_TRUE(appWideDirty());

  // Saving now meets the conflict: the draft and its base stay, and so does the flag.
  const auto outcome = run(review("a")->save());
  ASSERT_TRUE(outcome.hasError());
  // The outcome carries the exception as a pointer, so it is thrown again here to check its type.
  EXPECT_THROW(std::rethrow_exception(outcome.error()), PlanEditConflict);
  EXPECT_EQ(state("a").draftPlan->name, "Renamed");
  EXPECT_TRUE(state("a").isDirty());
  EXPECT_TRUE(appWideDirty());
}

// The review follows its own plan: another plan's change, or the list read back unchanged, is no
// change of it, while a change of its own stored plan rebuilds it with the draft kept.
TEST_F(PlanReviewTest, OnlyItsOwnPlansStoredChangeRebuildsTheReview) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  open("a");
  edit("a", {.name = "Renamed"});
  const PlanReviewState before = state("a");
  int publications = 0;
  // Counts from after the edit, so that any publication seen before the plan's own stored change
  // is an unwanted rebuild.
  const auto counting = container->listen(planReviewProvider("a"), [&](auto&&, auto&&) { ++publications; });

  ASSERT_FALSE(
      run(container->notifier(plansProvider)->updatePlan(share(emptyPlan("b").copyWith({.name = "B renamed"}))))
          .hasError());
  runQueuedTurns();
  ASSERT_TRUE(run(container->notifier(plansProvider)->reloadFromStorage()).value());
  runQueuedTurns();
  EXPECT_EQ(publications, 0);
  // Compares pointers: a rebuild that made an equal draft would still fail here.
  EXPECT_EQ(state("a").draftPlan, before.draftPlan);

  // The name in storage stays "Plan a", so the draft's rename meets no conflict and survives the
  // rebuild.
  changeStoredPlan(emptyPlan("a").copyWith({.incomes = std::vector{income("salary")}}));
  EXPECT_GT(publications, 0);
  EXPECT_EQ(state("a").savedPlan->incomes.size(), 1u);
  EXPECT_EQ(state("a").draftPlan->name, "Renamed");
}

TEST_F(PlanReviewTest, AFailedSaveRestoresTheStateBeforeTheSave) {
  storePlan(emptyPlan("a"));
  open("a");
  edit("a", {.name = "Renamed"});
  const PlanReviewState before = state("a");
  // Refused only now, since storing the plan above needs the same table.
  refuseWritesTo("plans");

  const auto outcome = run(review("a")->save());
  ASSERT_TRUE(outcome.hasError());
  // Lets any rebuild queued by the failed save run first, so the checks see the lasting state and
  // not a passing one.
  runQueuedTurns();
  const PlanReviewState after = state("a");
  EXPECT_EQ(after.savedPlan, before.savedPlan);
  EXPECT_EQ(after.draftPlan, before.draftPlan);
  EXPECT_FALSE(after.saving);
  EXPECT_TRUE(appWideDirty());
  // Nothing of the draft reached the table: the stored name is still the one from before the edit.
  EXPECT_EQ(PlansRepository(database.get()).loadAll()[0].name, "Plan a");
}

// The flag follows the review published last (the export, the bridge and leaving a plan read it);
// the other plan's draft is still kept and known to be unsaved.
TEST_F(PlanReviewTest, WithTwoDirtyPlansSavingOneLowersTheFlagAndKeepsTheOthersDraft) {
  storePlan(emptyPlan("a"));
  storePlan(emptyPlan("b"));
  open("a");
  open("b");
  edit("a", {.name = "A edited"});
  edit("b", {.name = "B edited"});

  // The save publishes the review of a last and clean, which lowers the app-wide flag although b
  // is still dirty. The share of b stays up on its own, and that is what keeps its draft through
  // the rebuild.
  ASSERT_FALSE(run(review("a")->save()).hasError());
  runQueuedTurns();  // the new list rebuilds the review of b
  EXPECT_FALSE(state("a").isDirty());
  EXPECT_EQ(state("b").draftPlan->name, "B edited");
  EXPECT_TRUE(state("b").isDirty());
  EXPECT_FALSE(appWideDirty());
  EXPECT_TRUE(container->notifier(planDirtyProvider)->isDirty("b"));

  // Publishing b again hands the flag back to b, so it rises without a having changed.
  edit("b", {.name = "B edited again"});
  EXPECT_TRUE(appWideDirty());
  EXPECT_EQ(container->notifier(planDirtyProvider)->flagPlanId(), "b");
  review("b")->discard();
  EXPECT_FALSE(appWideDirty());
  EXPECT_FALSE(container->notifier(planDirtyProvider)->isDirty("b"));
}

TEST_F(PlanReviewTest, WithTheFlagLoweredForAllARebuildDropsTheDraft) {
  storePlan(emptyPlan("a"));
  open("a");
  edit("a", {.name = "Renamed"});
  // Lowers the plan's share but leaves the draft as it is. The rebuild forced next finds the share
  // down and starts from the stored plan; with the share up it would have kept "Renamed".
  container->notifier(planDirtyProvider)->markAllClean();
  container->invalidate(planReviewProvider("a"));
  runQueuedTurns();
  EXPECT_FALSE(state("a").isDirty());
  EXPECT_EQ(state("a").draftPlan->name, "Plan a");
}

TEST_F(PlanReviewTest, SaveAsNewCreatesThePlanWithTheDraftsSettingsAndResetsTheSource) {
  storePlan(emptyPlan("a"));
  open("a");
  edit("a", {.incomes = std::vector{income("salary")}});
  // Takes the whole draft settings and changes one field, because the update replaces the settings
  // as a unit.
  SimulationSettings settings = state("a").draftSimulationSettings;
  settings.runCount = 500;
  review("a")->updateDraftSimulationSettings(settings);

  const auto created = run(review("a")->saveDraftAsNewPlan("Copy"));
  ASSERT_FALSE(created.hasError());
  const engine::FinancialPlanPtr copy = created.value();
  EXPECT_NE(copy->id, "a");
  EXPECT_EQ(copy->name, "Copy");
  EXPECT_EQ(copy->incomes.size(), 1u);
  const std::optional<SimulationSettings> copiedSettings = SimulationSettingsService(database.get()).getFor(copy->id);
  ASSERT_TRUE(copiedSettings.has_value());
  // The draft's settings came from plan a, so the id inside them has to be switched to the new
  // plan's along with the row.
  EXPECT_EQ(copiedSettings->planId, copy->id);
  EXPECT_EQ(copiedSettings->runCount, 500);
  EXPECT_EQ(settled(simulationSettingsProvider(copy->id)).runCount, 500);

  runQueuedTurns();
  EXPECT_FALSE(state("a").isDirty());
  // The income went to the copy only; the source is back at its saved version, which had none.
  EXPECT_TRUE(state("a").draftPlan->incomes.empty());
  EXPECT_FALSE(appWideDirty());
}

TEST_F(PlanReviewTest, APlanMissingFromTheListIsAnErrorAndItsDraftHasNone) {
  storePlan(emptyPlan("a"));
  // Waits for the outcome, error included, since this review is expected to fail.
  const auto missing = waitForOutcome(container->readFuture(planReviewProvider("gone")));
  EXPECT_TRUE(missing.hasError());
  try {
    // With no review value, no stored plan and no earlier draft, every fallback is used up and the
    // read throws.
    container->read(draftPlanProvider("gone"));
    FAIL() << "a draft of no plan";
  } catch (const engine::StateError& error) {
    EXPECT_STREQ(error.what(), "No plan with id gone");
  }

  open("a");
  EXPECT_EQ(container->read(draftPlanProvider("a"))->id, "a");
  edit("a", {.name = "Renamed"});
  runQueuedTurns();
  EXPECT_EQ(container->read(draftPlanProvider("a"))->name, "Renamed");
}

}  // namespace
}  // namespace kestrova::app
