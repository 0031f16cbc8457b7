/*
 * Checks how the current finances are loaded, seeded, saved and published, against a real test
 * database. Most tests save through the notifier, settle the provider, and compare what it shows
 * with what the service loads. Seeding needs plans in place before the container is built, so it
 * has a fixture of its own that overrides the plans provider.
 */
#include "app/state/financials/current_financial_state_provider.h"

#include <ctime>

#include "app/data/current_financial_state_service.h"
#include "app/state/core/state_test_support.h"
#include "app/state/plans/plans_provider.h"
#include "app/store/sql/sql_test_support.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::share;
using testing::StateTest;

engine::SavingAccountPtr checking(const std::string& id, double balance) {
  return std::make_shared<const engine::SavingAccount>(id, "Checking " + id, balance);
}

// The cash account has the same id each time, so two such states differ only in date and balance.
engine::CurrentFinancialState stateWith(const DateTime& date, double balance) {
  return engine::CurrentFinancialState{.currentDate = date, .cashAccounts = {checking("cash", balance)}};
}

// Today's local calendar day, read straight from the C library.
std::tm localToday() {
  // Goes around the engine's own date type, so the expected day does not depend on the code being
  // tested.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  return today;
}

class CurrentFinancialStateProviderTest : public StateTest {
 protected:
  // Overrides pass through to the base class, which builds the container with them.
  explicit CurrentFinancialStateProviderTest(std::vector<reactive::Override> overrides = {})
      : StateTest(std::move(overrides)) {}

  CurrentFinancialStateService service{database.get()};
  std::shared_ptr<CurrentFinancialStateNotifier> notifier() {
    return container->notifier(currentFinancialStateProvider);
  }
  int64_t currentRows() {
    return sql::testing::countRows(database->connection(), "SELECT count(*) FROM current_financial_state");
  }
  void expectDatedToday(const DateTime& date) {
    const std::tm today = localToday();
    // The C library counts years from 1900 and months from 0, so June 2025 arrives as 125 and 5.
    EXPECT_EQ(date.year(), today.tm_year + 1900);
    EXPECT_EQ(date.month(), today.tm_mon + 1);
    EXPECT_EQ(date.day(), today.tm_mday);
  }
};

TEST_F(CurrentFinancialStateProviderTest, AFirstStartWithoutPlansGivesAnEmptyStateAndSavesNothing) {
  const CurrentFinancialStatePtr state = settled(currentFinancialStateProvider);
  EXPECT_TRUE(state->cashAccounts.empty());
  EXPECT_TRUE(state->investmentAccounts.empty());
  // Loading an empty state must not leave an empty row behind.
  EXPECT_EQ(currentRows(), 0);
}

TEST_F(CurrentFinancialStateProviderTest, SavingStampsTodayAndPublishesWhatWasStored) {
  settled(currentFinancialStateProvider);
  // The date passed in is long past, so a missing stamp would show up in the checks below.
  ASSERT_FALSE(run(notifier()->saveCurrentFinancialState(stateWith(DateTime::utc(2024, 3, 15), 1200))).hasError());
  const CurrentFinancialStatePtr published = settled(currentFinancialStateProvider);
  expectDatedToday(published->currentDate);
  ASSERT_EQ(published->cashAccounts.size(), 1u);
  EXPECT_EQ(published->cashAccounts[0]->balance, 1200);
  expectDatedToday(service.load().currentDate);
}

TEST_F(CurrentFinancialStateProviderTest, AFailedSaveShowsTheStoredStateAndReachesTheCaller) {
  ASSERT_FALSE(run(notifier()->saveCurrentFinancialState(stateWith(DateTime::utc(2024, 3, 15), 1200))).hasError());
  // Refuses a table the save writes to, so the balance of 9999 fails and 1200 remains both stored
  // and shown.
  refuseWritesTo("financial_snapshot_items");
  const auto outcome = run(notifier()->saveCurrentFinancialState(stateWith(DateTime::utc(2024, 3, 15), 9999)));
  EXPECT_TRUE(outcome.hasError());
  EXPECT_EQ(settled(currentFinancialStateProvider)->cashAccounts.at(0)->balance, 1200);
}

TEST_F(CurrentFinancialStateProviderTest, RecordingASnapshotLeavesTheShownStateAlone) {
  ASSERT_FALSE(run(notifier()->saveCurrentFinancialState(stateWith(DateTime::utc(2024, 3, 15), 1200))).hasError());
  const CurrentFinancialStatePtr shown = settled(currentFinancialStateProvider);
  ASSERT_FALSE(run(notifier()->recordSnapshot(stateWith(DateTime::utc(2020, 1, 1), 50))).hasError());
  // Compares pointers: even a new publication with equal contents would fail here.
  EXPECT_EQ(settled(currentFinancialStateProvider), shown);
  // The snapshot is filed under its own day in 2020 and not under today.
  EXPECT_TRUE(service.loadAsOfDay("2020-01-01").has_value());
}

// The first plan holds nothing, so seeding has to pass over it and take "savings" from the second.
PlanList plansWithASnapshotInTheSecond() {
  engine::FinancialPlan withSnapshot = emptyPlan("b");
  withSnapshot.initialSnapshot =
      engine::FinancialSnapshot{.date = DateTime::utc(2024, 5, 1), .cashAccounts = {checking("savings", 5000)}};
  return {share(emptyPlan("a")), share(std::move(withSnapshot))};
}

class SeededCurrentFinancialStateTest : public CurrentFinancialStateProviderTest {
 protected:
  SeededCurrentFinancialStateTest()
      : CurrentFinancialStateProviderTest({plansProvider.overrideWithValue(plansWithASnapshotInTheSecond())}) {}
};

TEST_F(SeededCurrentFinancialStateTest, AnEmptyStateIsFilledFromTheFirstPlanWithAStartSnapshot) {
  const CurrentFinancialStatePtr state = settled(currentFinancialStateProvider);
  ASSERT_EQ(state->cashAccounts.size(), 1u);
  EXPECT_EQ(state->cashAccounts[0]->id, "savings");
  // The seeded state keeps the date of the plan's snapshot instead of being stamped with today.
  EXPECT_EQ(state->currentDate, DateTime::utc(2024, 5, 1));
  // Seeding also stores the state, so a later load finds it without the plans.
  EXPECT_EQ(service.load().cashAccounts.size(), 1u);
}

// The plans matter to an empty state only through the plan that would seed it: a change of a plan
// without holdings leaves the state as it is.
TEST_F(CurrentFinancialStateProviderTest, APlanChangeThatSeedsNothingLeavesTheEmptyStateAlone) {
  storePlan(emptyPlan("a"));
  int publications = 0;
  // Settled before the listener is added, so the first load is not counted as a publication.
  settled(currentFinancialStateProvider);
  const auto counting = container->listen(currentFinancialStateProvider, [&](auto&&, auto&&) { ++publications; });

  ASSERT_FALSE(run(container->notifier(plansProvider)->updatePlan(share(emptyPlan("a").copyWith({.name = "Renamed"}))))
                   .hasError());
  // Lets queued notifications run first; otherwise the count could be zero merely because they had
  // not been delivered.
  testing::runQueuedTurns();
  EXPECT_EQ(publications, 0);
  EXPECT_TRUE(settled(currentFinancialStateProvider)->cashAccounts.empty());
}

}  // namespace
}  // namespace kestrova::app
