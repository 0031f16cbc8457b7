/*
 * Checks how a cash policy's ids resolve against tables, targets and handles built from one small
 * snapshot. One test walks the sale accounts, mixing investment, cash and unknown ids; the other
 * varies the cash and the investment account over routes that cannot be used. Both build the
 * policy by hand and compare the result with a table of expected values.
 */
#include "engine/runner/setup/numbered_cash_policy.h"

#include <gtest/gtest.h>

#include "engine/runner/loop/holding_test_support.h"

namespace kestrova::engine {
namespace {

using namespace testing;
using T = InvestmentAccountType;

// An investment account "brokerage" and a Roth IRA, then the cash account "bank": places 0, 1, 2.
struct PolicyFixture {
  PolicyFixture() {
    snapshot.investmentAccounts = {summaryAccount("brokerage", T::taxableInvestment, {{EntityType::stock, 1.0}}, 1000),
                                   summaryAccount("roth", T::rothIRA, {{EntityType::stock, 1.0}}, 500)};
    snapshot.cashAccounts = {cashAccount("bank", 100)};
    // The snapshot must be filled before this, since the tables and the targets are both built
    // from it.
    accounts = AccountTables::fromSnapshot(snapshot);
    targets = buildAutoInvestmentTargets(snapshot);
    // The only id with a set-up number. "roth_stock_0", used as cash further down, has none, yet
    // still counts as a target because ids are compared, not handles.
    handles.addId("bank_cash");
  }

  FinancialSnapshot snapshot{.date = testRunStart};
  AccountTables accounts;
  AutoInvestmentTargets targets;
  EntityHandles handles;
};

TEST(NumberedCashPolicyTest, SaleAccountsAreNumberedInOrderAndOnlyInvestmentAccountsAreKnown) {
  const PolicyFixture fixture;
  CashManagementPolicy policy;
  // A cash account has a place but is no account to sell from; an unknown id has neither.
  policy.sellAccountIds = {"roth", "bank", "nowhere", "brokerage"};
  policy.cashEntityId = "bank_cash";
  policy.investmentAccountId = "brokerage";
  const NumberedCashPolicy numbered =
      NumberedCashPolicy::of(policy, fixture.accounts, fixture.targets, fixture.handles);

  // An assertion that stops the test, because the loop below indexes saleAccounts by the expected
  // rows.
  ASSERT_EQ(numbered.saleAccounts.size(), 4u);
  const struct {
    const char* id;
    size_t place;
    bool isInvestmentAccount;
  } expected[] = {
      {"roth", 1, true}, {"bank", 2, false}, {"nowhere", HoldingAccounts::notInTable, false}, {"brokerage", 0, true}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(numbered.saleAccounts[i].account.id, expected[i].id);
    EXPECT_EQ(numbered.saleAccounts[i].account.place, expected[i].place);
    EXPECT_EQ(numbered.saleAccounts[i].isInvestmentAccount, expected[i].isInvestmentAccount);
  }
  EXPECT_EQ(numbered.cashEntityId, "bank_cash");
  EXPECT_EQ(numbered.cash, fixture.handles.setUpHandleOf("bank_cash"));
  EXPECT_NE(numbered.investmentAccount, nullptr);
  // Compares pointers, so the list must be the set-up's own and not an equal copy.
  EXPECT_EQ(numbered.investmentTargets, fixture.targets.find("brokerage"));
  EXPECT_FALSE(numbered.targetsIncludeCash);
}

TEST(NumberedCashPolicyTest, InvestmentRoutesARunRefuses) {
  const PolicyFixture fixture;
  // "bank" has a place among all accounts but is no investment account, so it ends like an unknown
  // id, with both pointers null. Only the last row finds an account, and there the cash id equals
  // the id of the account's first stock holding.
  const struct {
    const char* name;
    std::optional<std::string> cash;
    std::optional<std::string> account;
    bool known;
    bool hasTargets;
    bool targetsIncludeCash;
  } cases[] = {
      {"no account", "bank_cash", std::nullopt, false, false, false},
      {"a cash account", "bank_cash", "bank", false, false, false},
      {"an unknown account", "bank_cash", "nowhere", false, false, false},
      {"cash that is a target of the account", "roth_stock_0", "roth", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CashManagementPolicy policy;
    policy.cashEntityId = c.cash;
    policy.investmentAccountId = c.account;
    const NumberedCashPolicy numbered =
        NumberedCashPolicy::of(policy, fixture.accounts, fixture.targets, fixture.handles);
    EXPECT_EQ(numbered.investmentAccount != nullptr, c.known);
    EXPECT_EQ(numbered.investmentTargets != nullptr, c.hasTargets);
    EXPECT_EQ(numbered.targetsIncludeCash, c.targetsIncludeCash);
  }
}

}  // namespace
}  // namespace kestrova::engine
