/*
 * Runs the plans notifier against a real test database and checks both what is stored and what the
 * container publishes. The fixture swaps in a plans service that reports to a recording sink, and
 * a listener collects the ids of each published list. The tests cover repairing references on
 * load, publishing after success, failure, commit and rollback, merging edits with a plan changed
 * in storage, and reloading on request.
 */
#include "app/state/plans/plans_provider.h"

#include <functional>

#include "app/data/global_settings_service.h"
#include "app/plan/plan_edit_conflict.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/state_test_support.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::household;
using testing::income;
using testing::member;
using testing::share;
using testing::StateTest;

std::vector<std::string> idsOf(const PlanList& plans) {
  std::vector<std::string> ids;
  for (const auto& plan : plans) ids.push_back(plan->id);
  return ids;
}

class RecordingSink : public PlanLoadDiagnosticSink {
 public:
  void write(const PlanLoadDiagnostic& diagnostic) override { diagnostics.push_back(diagnostic); }
  std::vector<PlanLoadDiagnostic> diagnostics;
};

class PlansProviderTest : public StateTest {
 protected:
  // The plans service reports to the recording sink.
  explicit PlansProviderTest(std::vector<reactive::Override> overrides = {})
      : StateTest(withRecordingSink(this, std::move(overrides))) {}

  // Called while the base class is still being constructed, when sink does not exist yet. The
  // lambda therefore captures only the test pointer and reads database and sink when the provider
  // is first built.
  static std::vector<reactive::Override> withRecordingSink(PlansProviderTest* test,
                                                           std::vector<reactive::Override> overrides) {
    overrides.push_back(plansServiceProvider.overrideWith([test](reactive::Ref& ref) {
      // Watched for the dependency alone: a replaced database rebuilds the service, and with it
      // the plans.
      ref.watch(tavorinDatabaseProvider);
      return std::make_shared<PlansService>(test->database.get(), test->sink);
    }));
    return overrides;
  }

  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

  std::shared_ptr<PlansNotifier> plans() { return container->notifier(plansProvider); }

  // Every list the container publishes from now on, as ids.
  std::vector<std::vector<std::string>> published;
  void recordPublications() {
    // The first load is finished before listening starts, so it does not show up among the
    // recorded lists.
    settled(plansProvider);
    recording = container->listen(plansProvider, [this](const auto&, const reactive::AsyncValue<PlanList>& next) {
      // Loading and error states carry no fresh list and are skipped; a failed mutation counts
      // only through the list it republishes.
      if (!next.isLoading() && !next.hasError()) published.push_back(idsOf(next.value()));
    });
  }
  // Declared after published, so the subscription is destroyed before the vector its callback
  // writes to.
  reactive::Subscription recording;
};

TEST_F(PlansProviderTest, APlanNamingAMemberTheHouseholdLacksIsRepointedWrittenBackOnceAndReported) {
  storeSettings(GlobalSettings{}.copyWith(
      {.userContext = std::make_shared<const engine::UserAccountContext>(household({member("u1")}, "u1"))}));
  // The household knows only u1, so quick-primary is the one dangling reference; plan b has none
  // and must stay out of the diagnostics.
  storePlan(emptyPlan("a").copyWith({.incomes = std::vector{income("salary", {.ownerId = "quick-primary"})}}));
  storePlan(emptyPlan("b"));

  const PlanList loaded = settled(plansProvider);
  ASSERT_EQ(idsOf(loaded), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(loaded[0]->incomes[0]->ownerId, "u1");
  // Read through a separate service to show that the repair reached the database and not just the
  // published list.
  EXPECT_EQ(PlansService(database.get(), sink).loadAll()[0].incomes[0]->ownerId, "u1");
  ASSERT_EQ(sink->diagnostics.size(), 1u);
  EXPECT_EQ(sink->diagnostics[0],
            (PlanLoadDiagnostic{"a",
                                "Re-pointed 1 plan user reference(s) missing from the household to household "
                                "users and saved the plan."}));

  container->invalidate(plansProvider);  // a second load finds nothing to re-point
  settled(plansProvider);
  EXPECT_EQ(sink->diagnostics.size(), 1u);
}

class FailingGlobalSettings : public GlobalSettingsNotifier {
 public:
  QCoro::Task<GlobalSettings> build(reactive::Ref&) override {
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // error thus ends up in the task, as a real loading failure would, instead of escaping from
    // the call to build.
    throw engine::StateError("settings unreadable");
    co_return GlobalSettings{};
  }
};

class PlansWithoutSettingsTest : public PlansProviderTest {
 protected:
  PlansWithoutSettingsTest()
      : PlansProviderTest(
            {globalSettingsProvider.overrideWith([] { return std::make_shared<FailingGlobalSettings>(); })}) {}
};

// Passes only because the empty list is returned before the settings are awaited.
TEST_F(PlansWithoutSettingsTest, AnEmptyStoreGivesAnEmptyListWithoutNeedingTheSettings) {
  EXPECT_TRUE(settled(plansProvider).empty());
}

// The dangling owner survives, since nothing can be re-pointed without a household, and the load
// still succeeds.
TEST_F(PlansWithoutSettingsTest, SettingsThatFailToLoadLeaveTheListAsLoaded) {
  storePlan(emptyPlan("a").copyWith({.incomes = std::vector{income("salary", {.ownerId = "quick-primary"})}}));
  const PlanList loaded = settled(plansProvider);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->incomes[0]->ownerId, "quick-primary");
  EXPECT_TRUE(sink->diagnostics.empty());
}

TEST_F(PlansProviderTest, MutationsPublishTheListAsStoredAlsoWhenTheyFail) {
  storePlan(emptyPlan("a"));
  recordPublications();

  const auto created = run(plans()->create(share(emptyPlan("b"))));
  ASSERT_FALSE(created.hasError());
  EXPECT_EQ(created.value()->id, "b");

  // The id a is taken, so the insert fails after b has already been stored.
  const auto duplicate = run(plans()->create(share(emptyPlan("a").copyWith({.name = "Again"}))));
  EXPECT_TRUE(duplicate.hasError());

  ASSERT_FALSE(run(plans()->deletePlan("a")).hasError());
  // Plan b is missing from the new list and is thereby deleted; c is new and named as changed.
  ASSERT_FALSE(run(plans()->replaceAllPlans({share(emptyPlan("c"))}, {"c"})).hasError());

  // One list per call: creating b gives {a, b}, the failed duplicate gives {a, b} again, deleting
  // a leaves {b}, and the replacement leaves {c}.
  const std::vector<std::vector<std::string>> expected{{"a", "b"}, {"a", "b"}, {"b"}, {"c"}};
  EXPECT_EQ(published, expected);
}

TEST_F(PlansProviderTest, InsideAUnitTheListIsPublishedOnlyAfterTheCommitAndNeverAfterARollback) {
  recordPublications();
  testing::waitForTask(database->writeUserData([&](UserDataWriteContext& unit) {
    plans()->create(unit, share(emptyPlan("a")));
    // The reloaded list is already queued here, but the unit has not committed.
    EXPECT_TRUE(published.empty());
    return true;
  }));
  EXPECT_EQ(published, (std::vector<std::vector<std::string>>{{"a"}}));

  published.clear();
  // The mutation succeeds and the unit fails afterwards, so the list queued by create has to be
  // dropped. The lambda needs its explicit return type because its body never returns.
  EXPECT_THROW(testing::waitForTask(database->writeUserData([&](UserDataWriteContext& unit) -> bool {
                 plans()->create(unit, share(emptyPlan("b")));
                 throw engine::StateError("the unit fails after the mutation");
               })),
               engine::StateError);
  EXPECT_TRUE(published.empty());
  // The rollback also removed b from storage, and the provider still holds the list of the first
  // unit.
  EXPECT_EQ(idsOf(settled(plansProvider)), std::vector<std::string>{"a"});
}

TEST_F(PlansProviderTest, SaveEditsMergesWithAStoredPlanThatChangedAndRefusesAConflict) {
  const engine::FinancialPlan base = emptyPlan("a");
  const engine::FinancialPlanPtr draft = share(base.copyWith({.name = "Renamed"}));
  // Each case changes storage between reading base and saving the draft, then states whether the
  // save is refused and what must be stored at the end.
  struct Case {
    const char* name;
    std::function<void(PlansRepository&)> meanwhile;
    bool conflicts;
    std::string storedName;
    size_t storedIncomes;
  };
  const std::vector<Case> cases{
      {"unchanged in storage", [](PlansRepository&) {}, false, "Renamed", 0},
      {"another part changed",
       [&](PlansRepository& stored) {
         // The draft changed the name and storage the incomes, so the merge keeps Renamed together
         // with the one income.
         testing::waitForTask(stored.update(base.copyWith({.incomes = std::vector{income("salary")}})));
       },
       false, "Renamed", 1},
      {"the same part changed",
       [&](PlansRepository& stored) {
         // Both sides changed the name, so the save is refused and the name in storage stays.
         testing::waitForTask(stored.update(base.copyWith({.name = "Assistant's name"})));
       },
       true, "Assistant's name", 0},
      {"deleted meanwhile", [](PlansRepository& stored) { testing::waitForTask(stored.deletePlan("a")); }, false,
       "Renamed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the table directly so that each case starts from exactly one row equal to base.
    database->connection().exec("DELETE FROM plans");
    storePlan(base);
    PlansRepository stored(database.get());
    c.meanwhile(stored);

    const auto outcome = run(plans()->saveEdits(share(base), draft));
    if (c.conflicts) {
      ASSERT_TRUE(outcome.hasError());
      // The outcome carries an exception pointer; rethrowing it is how its type is checked.
      EXPECT_THROW(std::rethrow_exception(outcome.error()), PlanEditConflict);
    } else {
      ASSERT_FALSE(outcome.hasError());
      EXPECT_EQ(outcome.value()->name, c.storedName);
    }
    const std::vector<engine::FinancialPlan> after = stored.loadAll();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].name, c.storedName);
    EXPECT_EQ(after[0].incomes.size(), c.storedIncomes);
  }
}

TEST_F(PlansProviderTest, ReloadPublishesTheStoredListUnlessTheTestSaysOtherwise) {
  recordPublications();
  // Written without the notifier, so the published list does not know of it until a reload.
  storePlan(emptyPlan("a"));  // behind the container's back

  const auto refused = run(plans()->reloadFromStorage([] { return true; }));
  // The result is false although a new row is waiting: the test was asked and blocked the
  // publication.
  EXPECT_FALSE(refused.value());
  EXPECT_TRUE(published.empty());

  const auto reloaded = run(plans()->reloadFromStorage());
  EXPECT_TRUE(reloaded.value());
  EXPECT_EQ(published, (std::vector<std::vector<std::string>>{{"a"}}));
  EXPECT_EQ(plans()->loadStoredPlan("a")->id, "a");
  EXPECT_EQ(plans()->loadStoredPlan("missing"), nullptr);
}

}  // namespace
}  // namespace kestrova::app
