/*
 * Checks both repair passes together on a small plan with one income, one automatic investment and
 * one milestone user. The first test gives references that all resolve and expects the same object
 * back. The second breaks the investment's target in every case and varies the owner and
 * household, then confirms that the input plan kept its rows.
 */
#include "app/plan/plan_run_preparation.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using namespace testing;

// Cash account "checking" (holding "checking_cash") and investment account "ira".
engine::CurrentFinancialState checkingAndIra() {
  auto state = engine::CurrentFinancialState::empty(DateTime::utc(2025, 6, 1));
  state.cashAccounts = {std::make_shared<const engine::SavingAccount>("checking", "Checking", 5000)};
  state.investmentAccounts = {std::make_shared<const engine::InvestmentSummaryAccount>(
      engine::InvestmentSummaryAccountParams{.allocation = engine::EntityAllocation({{engine::EntityType::stock, 1.0}}),
                                             .id = "ira",
                                             .name = "IRA",
                                             .totalBalance = 20000})};
  return state;
}

// The owner id goes into three places, the income's owner, its end anchor and the milestone entry,
// so one rename or removal can be observed in each.
engine::FinancialPlan planFor(const std::string& owner, const std::string& target) {
  auto plan = emptyPlan();
  plan.incomes = {income("salary", {.ownerId = owner, .endAnchor = DateAnchor{owner, 0}})};
  plan.autoInvestments = {investment("Monthly", "checking_cash", target)};
  plan.milestones.users = {{.userId = owner, .retirementYear = 2035}};
  return plan;
}

TEST(PreparePlanForRunTest, APlanWhoseAccountsAndMembersExistIsReturnedAsGiven) {
  const auto plan = share(planFor("A", "ira"));
  const auto members = household({member("A")});
  // Compares the shared pointers, not the contents: an equal but newly built plan would fail.
  EXPECT_EQ(preparePlanForRun(plan, checkingAndIra(), &members), plan);
}

TEST(PreparePlanForRunTest, RepairsAccountsThenClearsMembersThatCannotBePaired) {
  struct Case {
    std::string name;
    std::string owner;
    // No value here means a null household pointer is passed, not a household without users.
    std::optional<engine::UserAccountContext> household;
    std::optional<std::string> expectedOwner;
    bool anchorKept;
    bool milestoneKept;
  };
  const std::vector<Case> cases{
      // The only orphan and the only free member pair up.
      {"paired", "X", household({member("A")}), "A", true, true},
      // Two free members: no pairing, so the orphan is cleared.
      {"cleared", "X", household({member("A"), member("B")}), std::nullopt, false, false},
      // Without a household only the anchor goes.
      {"no household", "A", std::nullopt, "A", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No account in the state is called "brokerage", so the account pass must drop the investment
    // in every case, whatever the household.
    const auto plan = share(planFor(c.owner, "brokerage"));
    const auto prepared = preparePlanForRun(plan, checkingAndIra(), c.household ? &*c.household : nullptr);
    EXPECT_TRUE(prepared->autoInvestments.empty());
    EXPECT_EQ(prepared->incomes[0]->ownerId, c.expectedOwner);
    EXPECT_EQ(prepared->incomes[0]->endAnchor.has_value(), c.anchorKept);
    EXPECT_EQ(!prepared->milestones.users.empty(), c.milestoneKept);
    // The stored plan is not changed.
    EXPECT_EQ(plan->autoInvestments.size(), 1u);
    EXPECT_EQ(plan->incomes[0]->ownerId, c.owner);
  }
}

}  // namespace
}  // namespace kestrova::app
