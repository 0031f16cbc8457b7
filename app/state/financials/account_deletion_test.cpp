/*
 * Checks account deletion from preview to storage to publication, on plans whose Roth conversions
 * draw from one or two IRAs. Each test starts from the same stored accounts, and helpers reduce
 * states and plans to lists of ids or names for comparison. Assertions read storage directly as
 * well as the providers, because a deletion must leave both in agreement, whether it succeeds or
 * fails. Some tests change storage behind the providers to show which of the two a deletion works
 * from.
 */
#include "app/state/financials/account_deletion.h"

#include "app/data/current_financial_state_service.h"
#include "app/data/plans_repository.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using testing::emptyPlan;
using testing::share;
using testing::waitForTask;
using Names = std::vector<std::string>;

engine::InvestmentAccountPtr ira(const std::string& id) {
  return std::make_shared<const engine::InvestmentSummaryAccount>(
      engine::InvestmentSummaryAccountParams{.type = engine::InvestmentAccountType::traditionalIRA,
                                             .allocation = engine::EntityAllocation({{engine::EntityType::stock, 1.0}}),
                                             .id = id,
                                             .name = "IRA " + id,
                                             .totalBalance = 10000});
}

// The strategy id is derived from the name, so names must differ within a plan for the ids to
// differ.
engine::RothConversionStrategyPtr roth(const std::string& name, std::vector<std::string> sources) {
  return std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = name + "-id",
                                   .name = name,
                                   .sourceAccountIds = std::move(sources),
                                   .destinationAccountId = "roth",
                                   .startYear = 2030},
      0.22, 40000.0);
}

// Cash "checking", IRAs "ira-1" and "ira-2" and the Roth destination "roth".
engine::CurrentFinancialState accounts() {
  return {.currentDate = DateTime::utc(2025, 6, 1),
          .cashAccounts = {std::make_shared<const engine::SavingAccount>("checking", "Checking", 5000)},
          .investmentAccounts = {ira("ira-1"), ira("ira-2"), ira("roth")}};
}

// "Only first" converts from ira-1 alone; "Both" from ira-1 and ira-2.
engine::FinancialPlan planConverting(const std::string& id) {
  // Removing ira-1 therefore deletes the first strategy, which has no source left, and shortens
  // the second to ira-2.
  engine::FinancialPlan plan = emptyPlan(id);
  plan.rothConversionStrategies = {roth("Only first", {"ira-1"}), roth("Both", {"ira-1", "ira-2"})};
  return plan;
}

class AccountDeletionTest : public testing::StateTest {
 protected:
  // The base class has already set up the database, so the accounts are stored before a test first
  // reads the state provider.
  AccountDeletionTest() { waitForTask(CurrentFinancialStateService(database.get()).save(accounts())); }

  CurrentFinancialStateService service{database.get()};
  // Reads the repository and not the provider, so it sees what was stored even when nothing was
  // published; a missing plan throws and fails the test.
  engine::FinancialPlan storedPlan(const std::string& id) {
    for (auto& plan : PlansRepository(database.get()).loadAll()) {
      if (plan.id == id) return plan;
    }
    throw std::runtime_error("no plan " + id);
  }
  static Names strategyNames(const engine::FinancialPlan& plan) {
    Names names;
    for (const auto& strategy : plan.rothConversionStrategies) names.push_back(strategy->name);
    return names;
  }
  static Names cashIds(const engine::CurrentFinancialState& state) {
    Names ids;
    for (const auto& account : state.cashAccounts) ids.push_back(account->id);
    return ids;
  }
  static Names investmentIds(const engine::CurrentFinancialState& state) {
    Names ids;
    for (const auto& account : state.investmentAccounts) ids.push_back(account->id);
    return ids;
  }
};

TEST_F(AccountDeletionTest, TheImpactOfSeveralPlansListsEachPlansStrategiesInOrder) {
  // The plan without strategies sits in the middle to show that it adds nothing and does not
  // disturb the order of the others.
  const PlanList plans = {share(planConverting("a")), share(emptyPlan("b")), share(planConverting("c"))};
  const PlanReferenceRepairImpact impact = accountDeletionImpact(plans, removeAccount("ira-1")(accounts()));
  EXPECT_EQ(impact.deletedRothConversionNames, (Names{"Only first", "Only first"}));
  EXPECT_EQ(impact.updatedRothConversionNames, (Names{"Both", "Both"}));
  // Two references in each converting plan.
  EXPECT_EQ(impact.rothSourceReferencesRemoved, 4);
  // No strategy draws from the cash account, so the total stays equal to a default impact.
  EXPECT_EQ(accountDeletionImpact(plans, removeAccount("checking")(accounts())), PlanReferenceRepairImpact{});
}

TEST_F(AccountDeletionTest, DeletingStoresTheStateAndEveryRepairedPlanAndPublishesBoth) {
  storePlan(planConverting("a"));
  storePlan(emptyPlan("b"));
  // Both providers are settled before the deletion, so the values read afterwards show that it
  // published anew and are not just a first load.
  settled(plansProvider);
  settled(currentFinancialStateProvider);

  ASSERT_FALSE(run(deleteAccountRepairingPlans(*container, "ira-1")).hasError());

  EXPECT_EQ(investmentIds(service.load()), (Names{"ira-2", "roth"}));
  EXPECT_EQ(strategyNames(storedPlan("a")), (Names{"Both"}));
  // Index 0 is now "Both", because "Only first" was removed ahead of it.
  EXPECT_EQ(storedPlan("a").rothConversionStrategies[0]->sourceAccountIds, (Names{"ira-2"}));
  // No plan is lost: the one without references is still stored.
  EXPECT_EQ(storedPlan("b").name, "Plan b");
  EXPECT_EQ(investmentIds(*settled(currentFinancialStateProvider)), (Names{"ira-2", "roth"}));
  const PlanList published = settled(plansProvider);
  // Stops the test here if a plan is missing, since the next line indexes into the list.
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(strategyNames(*published[0]), (Names{"Both"}));
}

TEST_F(AccountDeletionTest, APlanChangedAfterThePreviewIsRepairedAsItNowIs) {
  storePlan(planConverting("a"));
  const PlanList previewed = settled(plansProvider);
  // Changed behind the preview's back, as an assistant or another window would.
  engine::FinancialPlan renamed = storedPlan("a");
  renamed.name = "Renamed meanwhile";
  // Writes through a repository of its own, so the plans provider is not told and still holds the
  // old name.
  waitForTask(PlansRepository(database.get()).update(renamed));

  ASSERT_FALSE(run(deleteAccountRepairingPlans(*container, "ira-1")).hasError());

  // Had the repair started from the previewed list, replacing the stored plans would have brought
  // the old name back.
  EXPECT_EQ(storedPlan("a").name, "Renamed meanwhile");
  EXPECT_EQ(strategyNames(storedPlan("a")), (Names{"Both"}));
  EXPECT_EQ(previewed.size(), 1u);
}

TEST_F(AccountDeletionTest, AFailedPlanWriteKeepsTheAccountAndThePlans) {
  storePlan(planConverting("a"));
  settled(currentFinancialStateProvider);
  // The account removal and the plan repair share one write unit, so refusing the plans table must
  // undo the removal too.
  refuseWritesTo("plans");

  EXPECT_TRUE(run(deleteAccountRepairingPlans(*container, "ira-1")).hasError());

  EXPECT_EQ(investmentIds(service.load()), (Names{"ira-1", "ira-2", "roth"}));
  // The published state must also still list ira-1, or the page would show a deletion that storage
  // does not have.
  EXPECT_EQ(investmentIds(*settled(currentFinancialStateProvider)), (Names{"ira-1", "ira-2", "roth"}));
  EXPECT_EQ(strategyNames(storedPlan("a")), (Names{"Only first", "Both"}));
}

TEST_F(AccountDeletionTest, AChangeAppliesToTheStoredStateNotTheOneLastPublished) {
  // Publishes a state with "checking" alone; the savings account added below reaches storage only.
  settled(currentFinancialStateProvider);
  // Stored after the publication the page last saw, as a change still being published would be.
  engine::CurrentFinancialState stored = accounts();
  stored.cashAccounts.push_back(std::make_shared<const engine::SavingAccount>("savings", "Savings", 100));
  waitForTask(service.save(stored));

  ASSERT_FALSE(
      run(container->notifier(currentFinancialStateProvider)->saveChange(removeAccount("checking"))).hasError());

  // Removing "checking" from the published state would have left no cash account and lost
  // "savings"; removing it from the stored pair leaves "savings".
  EXPECT_EQ(cashIds(service.load()), (Names{"savings"}));
  EXPECT_EQ(cashIds(*settled(currentFinancialStateProvider)), (Names{"savings"}));
}

}  // namespace
}  // namespace kestrova::app
