/*
 * Checks how the simulation settings provider of one plan loads, publishes and stores settings.
 * The fixture stores plan "a" and listens to its provider, recording the run count of each value
 * that is neither loading nor an error. Most tests let the provider settle first and then clear
 * that record, so that what remains was published by the step under test. Run counts tell the
 * sources apart: 250 is the default, and other numbers come from a save, a show or a direct write
 * to the store.
 */
#include "app/state/settings/simulation_settings_provider.h"

#include "app/data/simulation_settings_service.h"
#include "app/state/core/state_test_support.h"
#include "app/store/sql/sql_test_support.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::StateTest;

class SimulationSettingsProviderTest : public StateTest {
 protected:
  void SetUp() override { storePlan(emptyPlan("a")); }

  std::shared_ptr<SimulationSettingsNotifier> settingsOf(const std::string& planId) {
    return container->notifier(simulationSettingsProvider(planId));
  }
  int64_t storedRows() {
    return sql::testing::countRows(database->connection(), "SELECT count(*) FROM simulation_settings");
  }

  // The run counts the container of plan "a" publishes from now on.
  std::vector<int64_t> published;
  // Members are built in declaration order, so published exists before this listener can push to
  // it and is destroyed after the subscription. The listener is attached before SetUp stores the
  // plan.
  reactive::Subscription recording = container->listen(
      simulationSettingsProvider("a"), [this](const auto&, const reactive::AsyncValue<SimulationSettings>& next) {
        if (!next.isLoading() && !next.hasError()) published.push_back(next.value().runCount);
      });
};

TEST_F(SimulationSettingsProviderTest, APlanWithoutStoredSettingsShowsTheDefaultsAndWritesNothing) {
  const SimulationSettings settings = settled(simulationSettingsProvider("a"));
  EXPECT_EQ(settings.planId, "a");
  EXPECT_EQ(settings.mode, SimulationMode::random);
  EXPECT_EQ(settings.runCount, 250);
  EXPECT_EQ(settings.randomSeed, 42);
  // Reading the defaults must not create a row for the plan.
  EXPECT_EQ(storedRows(), 0);
}

TEST_F(SimulationSettingsProviderTest, SaveInsideAUnitPublishesOnceAfterTheCommit) {
  settled(simulationSettingsProvider("a"));
  // Drops what the first load published, so that the later comparison sees the save alone.
  published.clear();
  const SimulationSettings changed = SimulationSettings{.planId = "a", .runCount = 1000};
  testing::waitForTask(database->writeUserData([&](UserDataWriteContext& unit) {
    settingsOf("a")->save(unit, changed);
    // The write unit is still open here, so nothing may have been published yet.
    EXPECT_TRUE(published.empty());
    return true;
  }));
  EXPECT_EQ(published, std::vector<int64_t>{1000});
  // Reads through a service of its own, which checks the stored row and not just the provider's
  // value.
  EXPECT_EQ(SimulationSettingsService(database.get()).getFor("a")->runCount, 1000);
}

TEST_F(SimulationSettingsProviderTest, AFailedStoreReachesTheCallerAndThePublicationStays) {
  settled(simulationSettingsProvider("a"));
  published.clear();
  refuseWritesTo("simulation_settings");
  const auto outcome = run(settingsOf("a")->save(SimulationSettings{.planId = "a", .runCount = 1000}));
  EXPECT_TRUE(outcome.hasError());
  // The new value was published although the write failed, and no second entry takes it back to
  // 250.
  EXPECT_EQ(published, std::vector<int64_t>{1000});
}

TEST_F(SimulationSettingsProviderTest, AShowQueuedBeforeAnInvalidationPublishesNothing) {
  settled(simulationSettingsProvider("a"));
  const auto notifier = settingsOf("a");
  published.clear();
  testing::waitForTask(database->writeUserData([&](UserDataWriteContext& unit) {
    notifier->show(&unit, SimulationSettings{.planId = "a", .runCount = 1000});
    // The show of 1000 is queued on the unit but not yet published. Invalidating at this point
    // must make the commit drop it, and since show stored nothing, the rebuild reads 250 again.
    container->invalidate(simulationSettingsProvider);
    container->read(simulationSettingsProvider("a"));  // rebuilt before the commit
    return true;
  }));
  EXPECT_EQ(published, std::vector<int64_t>{250});  // only the rebuild
}

TEST_F(SimulationSettingsProviderTest, AfterTheFamilyIsInvalidatedEveryPlanReadsItsStoredSettingsAgain) {
  storePlan(emptyPlan("b"));
  settled(simulationSettingsProvider("a"));
  settled(simulationSettingsProvider("b"));
  SimulationSettingsService service(database.get());
  testing::waitForTask(service.upsert(SimulationSettings{.planId = "a", .runCount = 300}));
  testing::waitForTask(service.upsert(SimulationSettings{.planId = "b", .runCount = 400}));
  // The upserts go straight to the service, past the notifiers, so the provider still holds the
  // 250 it loaded before them.
  EXPECT_EQ(settled(simulationSettingsProvider("b")).runCount, 250);

  container->invalidate(simulationSettingsProvider);
  EXPECT_EQ(settled(simulationSettingsProvider("a")).runCount, 300);
  EXPECT_EQ(settled(simulationSettingsProvider("b")).runCount, 400);
}

}  // namespace
}  // namespace kestrova::app
