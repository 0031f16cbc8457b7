/*
 * Runs household saves against a real test database and checks both the stored rows and what the
 * providers show. The fixture stores two members, plans that name the second one, and a joint
 * account owned by both. The tests then save with or without removing that member, with writes
 * refused for chosen tables or with the state table temporarily renamed, to see which rows change
 * and which providers recover.
 */
#include <ctime>

#include "app/data/current_financial_state_service.h"
#include "app/data/global_settings_service.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::household;
using testing::ids;
using testing::income;
using testing::member;
using testing::runQueuedTurns;
using testing::StateTest;
using testing::waitForOutcome;

class HouseholdSaveTest : public StateTest {
 protected:
  // Plan a names u2 as the owner of an income and plan b as the owner of an expense, so both kinds
  // of reference are migrated. Plan c names nobody. The account has two owners, so removing u2
  // must leave u1 rather than an empty list.
  void SetUp() override {
    storeSettings(settingsWith({"u1", "u2"}));
    storePlan(emptyPlan("a").copyWith({.incomes = std::vector{income("salary", {.ownerId = "u2"})}}));
    storePlan(emptyPlan("b").copyWith({.expenses = std::vector{testing::expense("rent", {.ownerId = "u2"})}}));
    storePlan(emptyPlan("c"));
    testing::waitForTask(
        states.save(engine::CurrentFinancialState{.currentDate = DateTime::utc(2024, 3, 15),
                                                  .cashAccounts = {std::make_shared<const engine::SavingAccount>(
                                                      "joint", "Joint", 100, std::vector<std::string>{"u1", "u2"})}}));
  }

  // The primary member is u1 in every household built here, so the tests remove only u2.
  static GlobalSettings settingsWith(std::initializer_list<const char*> memberIds) {
    std::vector<engine::UserProfile> members;
    for (const char* id : memberIds) members.push_back(member(id));
    return GlobalSettings{}.copyWith(
        {.userContext = std::make_shared<const engine::UserAccountContext>(household(std::move(members), "u1"))});
  }

  QCoro::Task<> save(const GlobalSettings& settings, const UserIdSet& removed) {
    return saveHouseholdSettings(*container, settings, removed);
  }
  // Reads the first account without a check; the fixture stores exactly one.
  std::vector<std::string> owners(const engine::CurrentFinancialState& state) {
    return state.cashAccounts[0]->ownerIds;
  }

  // Reads the row straight from the database, independently of what the container holds.
  CurrentFinancialStateService states{database.get()};
  int plansPublished = 0;
  // The screens that show the plans and the state, opened once the rows are stored.
  reactive::Subscription countingPlans;
  reactive::Subscription listeningToState;
};

TEST_F(HouseholdSaveTest, WithoutRemovedMembersOnlyTheSettingsAreWritten) {
  // Both providers are loaded before the save, so it starts from settled values and not from a
  // first load.
  settled(plansProvider);
  settled(currentFinancialStateProvider);
  plansPublished = 0;
  // With writes to both tables refused, a save that touched either one would end in an error, so
  // success shows that only the settings were written.
  refuseWritesTo("plans");
  refuseWritesTo("current_financial_state");

  const GlobalSettings changed = settingsWith({"u1", "u2"}).copyWith({.successRateTarget = 0.8});
  ASSERT_FALSE(run(save(changed, {})).hasError());
  EXPECT_EQ(GlobalSettingsService(database.get()).loadSettings().successRateTarget, 0.8);
  EXPECT_EQ(plansPublished, 0);
}

TEST_F(HouseholdSaveTest, ARemovedMemberIsTakenOutOfPlansAndStateInTheSameUnitThenBothReload) {
  settled(plansProvider);
  settled(currentFinancialStateProvider);
  plansPublished = 0;

  // The settings no longer list u2, and the removed ids name it explicitly; the migration works
  // from those ids.
  ASSERT_FALSE(run(save(settingsWith({"u1"}), ids({"u2"}))).hasError());
  const std::vector<engine::FinancialPlan> stored = PlansRepository(database.get()).loadAll();
  // A single owner is cleared to none, while the account below drops u2 from its list and keeps
  // u1.
  EXPECT_EQ(stored[0].incomes[0]->ownerId, std::nullopt);
  EXPECT_EQ(stored[1].expenses[0]->ownerId, std::nullopt);
  EXPECT_EQ(owners(states.load()), std::vector<std::string>{"u1"});
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // The fixture stored the date as 15 March 2024; the rewritten row carries the local day, hence
  // localtime_r and not UTC.
  EXPECT_EQ(states.load().currentDate.day(), today.tm_mday);

  // Both containers show the rewritten rows as soon as the save returns.
  EXPECT_EQ(container->read(plansProvider).value()[0]->incomes[0]->ownerId, std::nullopt);
  // The provider is read without waiting, so the reload must have finished before the save's task
  // completed.
  EXPECT_EQ(owners(*container->read(currentFinancialStateProvider).value()), std::vector<std::string>{"u1"});
}

TEST_F(HouseholdSaveTest, AFailedUnitKeepsNothingAndShowsTheStoredSettingsAgain) {
  settled(plansProvider);
  settled(currentFinancialStateProvider);
  // Refusing the last write means the plans and the state were already written inside the unit, so
  // the test shows that those writes are undone too.
  refuseWritesTo("financial_settings");  // the last write of the unit

  const auto outcome = run(save(settingsWith({"u1"}), ids({"u2"})));
  ASSERT_TRUE(outcome.hasError());
  // The owner is still u2 in the database, although the migrated plan had none.
  EXPECT_EQ(PlansRepository(database.get()).loadAll()[0].incomes[0]->ownerId, "u2");
  EXPECT_EQ(owners(states.load()), (std::vector<std::string>{"u1", "u2"}));
  // The published settings must again have both members, not the single one that was passed to the
  // save.
  EXPECT_EQ(settled(globalSettingsProvider).userContext->users.size(), 2u);
}

TEST_F(HouseholdSaveTest, AStateContainerInErrorLoadsAgainAfterASaveWithoutRemovedMembers) {
  // Renaming the table makes the next load fail, and the invalidation makes the provider load
  // again and hold that error.
  database->connection().exec("ALTER TABLE current_financial_state RENAME TO hidden_state");
  container->invalidate(currentFinancialStateProvider);
  EXPECT_TRUE(waitForOutcome(container->readFuture(currentFinancialStateProvider)).hasError());
  // The table is back, but the provider still holds its error. The save therefore has to read the
  // row directly.
  database->connection().exec("ALTER TABLE hidden_state RENAME TO current_financial_state");

  // No member is removed, so the reload comes from the provider's error and not from a migrated
  // state.
  ASSERT_FALSE(run(save(settingsWith({"u1", "u2"}), {})).hasError());
  const auto reloaded = container->read(currentFinancialStateProvider);
  ASSERT_FALSE(reloaded.hasError());
  EXPECT_EQ(reloaded.value()->cashAccounts.size(), 1u);
}

}  // namespace
}  // namespace kestrova::app
