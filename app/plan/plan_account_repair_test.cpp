/*
 * Runs repairPlanAccountReferences on small plans against a state with cash account A and
 * investment accounts B and C. The helpers build that state less some accounts, and plans that
 * name every account or hold only a few settings. Apart from the last test, which only adds up
 * impacts, the tests share a plan, repair it and check the resulting settings, the impact or both.
 * Where something must stay untouched they compare pointers rather than contents, so an equal copy
 * would fail.
 */
#include "app/plan/plan_account_repair.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using namespace testing;
using engine::ByAccountOrderWithdrawStrategy;
using engine::EntityType;
using engine::WithdrawalRule;
using Ids = std::vector<std::string>;

// The split matters: it gives the account a stock holding and a cash holding, so tests can name
// cash that lies inside an investment account.
engine::InvestmentAccountPtr investmentAccount(const std::string& id) {
  return std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
      .type = engine::InvestmentAccountType::traditionalIRA,
      .allocation = engine::EntityAllocation({{EntityType::stock, 0.9}, {EntityType::cash, 0.1}}),
      .id = id,
      .name = "Account " + id,
      .totalBalance = 10000});
}

// Cash account A (holding "A_cash") and investment accounts B and C (holdings "B_stock_0",
// "B_cash_1" and the like), less the accounts a test deletes.
engine::CurrentFinancialState stateWithout(const Ids& deleted = {}) {
  auto state = engine::CurrentFinancialState::empty(DateTime::utc(2025, 6, 1));
  const auto keep = [&](const std::string& id) {
    return std::find(deleted.begin(), deleted.end(), id) == deleted.end();
  };
  // The cash account comes first, then B and C; tests that complete an order expect the appended
  // ids in this sequence.
  if (keep("A")) state.cashAccounts.push_back(std::make_shared<const engine::SavingAccount>("A", "Checking", 5000));
  for (const std::string id : {"B", "C"}) {
    if (keep(id)) state.investmentAccounts.push_back(investmentAccount(id));
  }
  return state;
}

engine::RothConversionStrategyPtr roth(const std::string& name, Ids sources, const std::string& destination) {
  return std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = name + "-id",
                                   .name = name,
                                   .sourceAccountIds = std::move(sources),
                                   .destinationAccountId = destination,
                                   .startYear = 2030},
      0.22, 40000.0);
}

WithdrawalRule orderRule(Ids orderedIds) {
  return {.withdrawStrategy = ByAccountOrderWithdrawStrategy{std::move(orderedIds)}};
}

// Empty both for no strategy and for an order without ids, so tests about a removed strategy check
// has_value instead. A strategy of another kind makes std::get throw.
Ids orderOf(const WithdrawalRule& rule) {
  if (!rule.withdrawStrategy) return {};
  return std::get<ByAccountOrderWithdrawStrategy>(*rule.withdrawStrategy).orderedIds;
}

// Returned by value and not shared yet, so callers can still set other fields.
engine::FinancialPlan planWithPolicies(const WithdrawalRule& defaultRule) {
  auto plan = emptyPlan();
  engine::ExpenseWithdrawalPolicy policy;
  policy.setDefaultRule(defaultRule);
  plan.taxPolicy = std::make_shared<const engine::ExpenseWithdrawalPolicy>(std::move(policy));
  return plan;
}

// A plan naming A, B, C and their holdings in every kind of setting.
engine::FinancialPlan planNamingEveryAccount() {
  // The default order and the health care order below each cover A, B and C, here with A covered
  // through A_cash. The unchanged case needs this: an order missing an account would be completed,
  // and the plan would count as changed.
  auto plan = planWithPolicies(orderRule({"B", "A_cash", "C"}));
  // The policy is const behind its pointer, so it is copied, extended and wrapped anew.
  engine::ExpenseWithdrawalPolicy policy = *plan.taxPolicy;
  policy.preferredCashEntityIds = {"A_cash"};
  policy.minimumCashByAccountId.insertOrAssign("A", 1000);
  policy.perExpenseRules.insertOrAssign(engine::ExpenseType::healthCare, orderRule({"C", "B", "A"}));
  plan.taxPolicy = std::make_shared<const engine::ExpenseWithdrawalPolicy>(std::move(policy));
  engine::IncomeDepositPolicy deposits;
  deposits.preferredCashEntityIds = {"A_cash", "B_cash_1"};
  deposits.perIncomeRules.insertOrAssign(engine::IncomeType::pension, engine::DepositRule{{"B_cash_1"}, true});
  plan.incomePolicy = std::make_shared<const engine::IncomeDepositPolicy>(std::move(deposits));
  // Naming B alone still counts as unchanged, because RMD orders are not completed; deleting B
  // leaves the rule with nothing but defaults.
  plan.rmdWithdrawalRule = std::make_shared<const WithdrawalRule>(orderRule({"B"}));
  plan.autoInvestments = {investment("Monthly IRA", "A_cash", "B")};
  plan.rothConversionStrategies = {roth("Fill 22%", {"B"}, "C")};
  // C is both a sell account and the surplus target, so deleting B touches only the sell list
  // while deleting C hits two fields.
  plan.cashManagementPolicy = std::make_shared<const engine::CashRangePolicy>(
      engine::CashRangePolicy{.minimum = 10000,
                              .maximum = 50000,
                              .shortfallAction = engine::CashShortfallAction::sellInvestments,
                              .surplusAction = engine::CashSurplusAction::invest,
                              .sellAccountIds = {"B", "C"},
                              .cashEntityId = "A_cash",
                              .investmentAccountId = "C"});
  return plan;
}

TEST(RepairPlanAccountReferencesTest, APlanNamingOnlyExistingAccountsComesBackUnchanged) {
  const auto plan = share(planNamingEveryAccount());
  const auto result = repairPlanAccountReferences(plan, stateWithout());
  EXPECT_FALSE(result.changed);
  EXPECT_EQ(result.impact, PlanReferenceRepairImpact{});
  // Compares the pointers, so the input itself must come back, not an equal copy.
  EXPECT_EQ(result.plan, plan);
}

TEST(RepairPlanAccountReferencesTest, DeletingAccountsCountsEveryRemovedReference) {
  struct Case {
    std::string name;
    Ids deleted;
    PlanReferenceRepairImpact impact;
  };
  // Withdrawal counts span the default order [B, A_cash, C] and the health care order [C, B, A],
  // so deleting B or C gives 2. The Roth strategy lost with B is not among the updated names,
  // though its source is counted.
  const std::vector<Case> cases{
      // Default order loses B; preferred B_cash_1 twice in the deposits; RMD order [B] empties.
      {"B",
       {"B"},
       {.cashPolicyRepairs = 1,
        .withdrawalReferencesRemoved = 2,
        .depositReferencesRemoved = 2,
        .rmdReferencesRemoved = 1,
        .deletedAutoInvestmentNames = {"Monthly IRA"},
        .deletedRothConversionNames = {"Fill 22%"},
        .rothSourceReferencesRemoved = 1}},
      // A_cash from the default order and preferred list, A from the minimums and the health rule.
      {"A",
       {"A"},
       {.cashPolicyRepairs = 1,
        .withdrawalReferencesRemoved = 4,
        .depositReferencesRemoved = 1,
        .deletedAutoInvestmentNames = {"Monthly IRA"}}},
      // The Roth destination goes; its source still exists, so no source is counted.
      {"C",
       {"C"},
       {.cashPolicyRepairs = 1, .withdrawalReferencesRemoved = 2, .deletedRothConversionNames = {"Fill 22%"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = share(planNamingEveryAccount());
    const auto result = repairPlanAccountReferences(plan, stateWithout(c.deleted));
    EXPECT_TRUE(result.changed);
    EXPECT_NE(result.plan, plan);
    EXPECT_EQ(result.impact, c.impact);
  }
}

TEST(RepairPlanAccountReferencesTest, AccountOrdersAreRepairedAndCompleted) {
  struct Case {
    std::string name;
    Ids order;
    Ids expenseOrder;
    Ids rmdOrder;
    int64_t removed;
  };
  // [B, X] drops X and gains A and C, while [C, C] keeps both entries and gains A and B. The RMD
  // column shows the same input without any appending.
  const std::vector<Case> cases{
      {"unknown id dropped, missing accounts appended", {"B", "X"}, {"B", "A", "C"}, {"B"}, 1},
      {"a holding stays as written and covers its account",
       {"A_cash", "C_stock_0"},
       {"A_cash", "C_stock_0", "B"},
       {"A_cash", "C_stock_0"},
       0},
      {"repeated ids are not merged", {"C", "C"}, {"C", "C", "A", "B"}, {"C", "C"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = planWithPolicies(orderRule(c.order));
    plan.rmdWithdrawalRule = std::make_shared<const WithdrawalRule>(orderRule(c.order));
    const auto result = repairPlanAccountReferences(share(plan), stateWithout());
    EXPECT_EQ(orderOf(result.plan->taxPolicy->defaultRule()), c.expenseOrder);
    EXPECT_EQ(result.impact.withdrawalReferencesRemoved, c.removed);
    // Stops the test before the next line would dereference a null rule.
    ASSERT_NE(result.plan->rmdWithdrawalRule, nullptr);
    EXPECT_EQ(orderOf(*result.plan->rmdWithdrawalRule), c.rmdOrder);
    EXPECT_EQ(result.impact.rmdReferencesRemoved, c.removed);
  }
}

// Guards the comparison of documents: a result based on the counts alone would call this plan
// unchanged, since [C] becomes [C, A, B] with nothing removed.
TEST(RepairPlanAccountReferencesTest, CompletingAnOrderChangesThePlanWithoutRemovingAnything) {
  const auto result = repairPlanAccountReferences(share(planWithPolicies(orderRule({"C"}))), stateWithout());
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.impact, PlanReferenceRepairImpact{});
  EXPECT_EQ(orderOf(result.plan->taxPolicy->defaultRule()), (Ids{"C", "A", "B"}));
}

TEST(RepairPlanAccountReferencesTest, AnOrderLeftEmptyRemovesTheStrategy) {
  // The state has no accounts at all, because with even one left the default order would be filled
  // up again instead of emptied.
  const auto state = engine::CurrentFinancialState::empty(DateTime::utc(2025, 6, 1));
  auto plan = planWithPolicies(orderRule({"B"}));
  // The flag differs from its default, which keeps the RMD rule from being dropped once its order
  // [B] is empty.
  plan.rmdWithdrawalRule = std::make_shared<const WithdrawalRule>(WithdrawalRule{
      .withdrawStrategy = ByAccountOrderWithdrawStrategy{{"B"}}, .allowSellNonCashIfInsufficient = false});
  const auto result = repairPlanAccountReferences(share(plan), state);
  EXPECT_FALSE(result.plan->taxPolicy->withdrawStrategy.has_value());
  // Still meaningful through its flag, so the RMD rule stays without a strategy.
  ASSERT_NE(result.plan->rmdWithdrawalRule, nullptr);
  EXPECT_FALSE(result.plan->rmdWithdrawalRule->withdrawStrategy.has_value());
  EXPECT_FALSE(result.plan->rmdWithdrawalRule->allowSellNonCashIfInsufficient);
}

TEST(RepairPlanAccountReferencesTest, AnRmdRuleLeftWithDefaultsIsDropped) {
  struct Case {
    std::string name;
    WithdrawalRule rule;
    bool kept;
  };
  // Deleting A removes A_cash from every row. The first rule then equals a default WithdrawalRule
  // and goes; the others still differ in one field, the sell order or the proportional cash flag,
  // and stay.
  const std::vector<Case> cases{
      {"only a preferred holding of the deleted account", {.preferredCashEntityIds = {"A_cash"}}, false},
      {"and a different sell order",
       {.preferredCashEntityIds = {"A_cash"}, .nonCashSellOrder = {EntityType::cash, EntityType::bond}},
       true},
      {"and no proportional cash",
       {.preferredCashEntityIds = {"A_cash"}, .allowUseAllCashProportionally = false},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = emptyPlan();
    plan.rmdWithdrawalRule = std::make_shared<const WithdrawalRule>(c.rule);
    const auto result = repairPlanAccountReferences(share(plan), stateWithout({"A"}));
    EXPECT_EQ(result.plan->rmdWithdrawalRule != nullptr, c.kept);
    // The removal counts even in the row whose rule is dropped.
    EXPECT_EQ(result.impact.rmdReferencesRemoved, 1);
  }
}

TEST(RepairPlanAccountReferencesTest, RothStrategiesLoseDeletedSources) {
  auto plan = emptyPlan();
  // X is not in the state, so no account has to be deleted. The first strategy loses X and keeps
  // B, the second runs out of sources, the third keeps its source but has no destination, and the
  // last is left alone.
  plan.rothConversionStrategies = {roth("Both", {"B", "X"}, "C"), roth("Only X", {"X"}, "C"),
                                   roth("Gone destination", {"B"}, "X"), roth("Fine", {"B"}, "C")};
  const auto input = share(plan);
  const auto result = repairPlanAccountReferences(input, stateWithout());
  ASSERT_EQ(result.plan->rothConversionStrategies.size(), 2u);
  const auto& updated = *result.plan->rothConversionStrategies[0];
  EXPECT_EQ(updated.sourceAccountIds, (Ids{"B"}));
  EXPECT_EQ(updated.strategyType(), engine::FillBracketRothConversion::strategyName);
  // Read through the concrete type, which shows that the edited copy kept its subclass data
  // although the edit works on the base class.
  EXPECT_EQ(static_cast<const engine::FillBracketRothConversion&>(updated).maxAnnualConversion, 40000.0);
  EXPECT_EQ(updated.startYear, 2030);
  EXPECT_EQ(result.plan->rothConversionStrategies[1], input->rothConversionStrategies[3]);
  EXPECT_EQ(result.impact.updatedRothConversionNames, (Ids{"Both"}));
  EXPECT_EQ(result.impact.deletedRothConversionNames, (Ids{"Only X", "Gone destination"}));
  // One X from the first strategy and one from the second; the third lost only its destination and
  // adds nothing.
  EXPECT_EQ(result.impact.rothSourceReferencesRemoved, 2);
}

TEST(RepairPlanAccountReferencesTest, CashPolicyFallsBackToActionsThatNeedNoAccount) {
  struct Case {
    std::string name;
    Ids deleted;
    Ids sellAccountIds;
    std::optional<std::string> cashEntityId;
    std::optional<std::string> investmentAccountId;
    engine::CashShortfallAction shortfall;
    engine::CashSurplusAction surplus;
  };
  using engine::CashShortfallAction;
  using engine::CashSurplusAction;
  // Selling needs a sell account and the cash holding; investing needs the holding and the target.
  // In the last row B and C survive, yet both actions fall back because A_cash is gone.
  const std::vector<Case> cases{
      {"the only sell account",
       {"B"},
       {"C"},
       "A_cash",
       "C",
       CashShortfallAction::sellInvestments,
       CashSurplusAction::invest},
      {"every sell account and the surplus target",
       {"B", "C"},
       {},
       "A_cash",
       std::nullopt,
       CashShortfallAction::retainIncome,
       CashSurplusAction::doNothing},
      {"the cash holding",
       {"A"},
       {"B", "C"},
       std::nullopt,
       "C",
       CashShortfallAction::retainIncome,
       CashSurplusAction::doNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = emptyPlan();
    plan.cashManagementPolicy = planNamingEveryAccount().cashManagementPolicy;
    const auto result = repairPlanAccountReferences(share(plan), stateWithout(c.deleted));
    const auto& policy = *result.plan->cashManagementPolicy;
    EXPECT_EQ(policy.sellAccountIds, c.sellAccountIds);
    EXPECT_EQ(policy.cashEntityId, c.cashEntityId);
    EXPECT_EQ(policy.investmentAccountId, c.investmentAccountId);
    EXPECT_EQ(policy.shortfallAction, c.shortfall);
    EXPECT_EQ(policy.surplusAction, c.surplus);
    EXPECT_EQ(policy.minimum, 10000.0);
    // Stays 1 even in the row that loses two sell accounts and the surplus target.
    EXPECT_EQ(result.impact.cashPolicyRepairs, 1);
  }
}

TEST(RepairPlanAccountReferencesTest, AutoInvestmentsNeedACashSourceAndAnInvestmentTarget) {
  auto plan = emptyPlan();
  // With A deleted, the first loses its source, the third names a holding that exists but is not
  // cash, and the fourth loses both ends. B_cash_1 passes although it lies in an investment
  // account, since the source need only be a cash holding.
  plan.autoInvestments = {investment("From checking", "A_cash", "B"), investment("From IRA cash", "B_cash_1", "C"),
                          investment("From stock", "B_stock_0", "C"), investment("Into checking", "A_cash", "A")};
  const auto input = share(plan);
  const auto result = repairPlanAccountReferences(input, stateWithout({"A"}));
  ASSERT_EQ(result.plan->autoInvestments.size(), 1u);
  EXPECT_EQ(result.plan->autoInvestments[0], input->autoInvestments[1]);
  EXPECT_EQ(result.impact.deletedAutoInvestmentNames, (Ids{"From checking", "From stock", "Into checking"}));
}

TEST(RepairPlanAccountReferencesTest, ImpactsOfSeveralPlansAddUp) {
  PlanReferenceRepairImpact total;
  total += {.cashPolicyRepairs = 1, .withdrawalReferencesRemoved = 2, .deletedAutoInvestmentNames = {"One"}};
  total += {.depositReferencesRemoved = 3,
            .rmdReferencesRemoved = 1,
            .deletedAutoInvestmentNames = {"Two"},
            .deletedRothConversionNames = {"R"},
            .updatedRothConversionNames = {"S"},
            .rothSourceReferencesRemoved = 2};
  // The lists are empty here, so only the count moves, to 1 + 0 + 1 = 2, and the names stay in the
  // order in which the impacts were added.
  total += {.cashPolicyRepairs = 1};
  EXPECT_EQ(total, (PlanReferenceRepairImpact{.cashPolicyRepairs = 2,
                                              .withdrawalReferencesRemoved = 2,
                                              .depositReferencesRemoved = 3,
                                              .rmdReferencesRemoved = 1,
                                              .deletedAutoInvestmentNames = {"One", "Two"},
                                              .deletedRothConversionNames = {"R"},
                                              .updatedRothConversionNames = {"S"},
                                              .rothSourceReferencesRemoved = 2}));
}

}  // namespace
}  // namespace kestrova::app
