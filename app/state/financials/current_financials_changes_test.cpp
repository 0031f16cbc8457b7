/*
 * Applies changes to a small fixed state and compares the resulting names, which reveals both the
 * content and the order of the lists. A table of cases covers cash accounts and debts, and a
 * separate test covers investment accounts, which the fixed state leaves empty.
 */
#include "app/state/financials/current_financials_changes.h"

#include <gtest/gtest.h>

#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using Names = std::vector<std::string>;

// The balance is the same for all accounts because the tests tell entities apart by id and name
// only.
engine::SavingAccountPtr cash(const std::string& id, const std::string& name) {
  return std::make_shared<const engine::SavingAccount>(id, name, 100);
}

engine::DebtPtr debt(const std::string& id, const std::string& name) {
  return std::make_shared<const engine::Debt>(
      engine::DebtParams{.id = id, .name = name, .originationDate = DateTime::utc(2020, 1, 1)});
}

// Builds a new state on each call, so no case can see the result of another. The ids a, b, c, d
// and e are distinct across accounts and debts.
engine::CurrentFinancialState state() {
  return {.currentDate = DateTime::utc(2025, 6, 1),
          .cashAccounts = {cash("a", "A"), cash("b", "B"), cash("c", "C")},
          .debts = {debt("d", "Card"), debt("e", "Loan")}};
}

Names cashNames(const engine::CurrentFinancialState& s) {
  Names names;
  for (const auto& account : s.cashAccounts) names.push_back(account->name);
  return names;
}

Names debtNames(const engine::CurrentFinancialState& s) {
  Names names;
  for (const auto& entry : s.debts) names.push_back(entry->name);
  return names;
}

TEST(CurrentFinancialsChangesTest, PutReplacesInPlaceOrAppendsAndRemoveKeepsTheRestInOrder) {
  struct Case {
    const char* what;
    CurrentFinancialsChange change;
    Names cash;
    Names debts;
  };
  // Each case lists the expected names of both lists, so a change that touches the wrong list
  // fails too. Replacing b with B2 must give A, B2, C: the new name in the old position, not at
  // the end.
  const std::vector<Case> cases = {
      {"replace the middle account", putCashAccount(cash("b", "B2")), {"A", "B2", "C"}, {"Card", "Loan"}},
      {"append a new account", putCashAccount(cash("z", "Z")), {"A", "B", "C", "Z"}, {"Card", "Loan"}},
      {"remove the first account", removeAccount("a"), {"B", "C"}, {"Card", "Loan"}},
      {"remove an unknown id", removeAccount("nope"), {"A", "B", "C"}, {"Card", "Loan"}},
      // An account id never removes a debt of the same id.
      {"remove a debt", removeDebt("d"), {"A", "B", "C"}, {"Loan"}},
      {"replace a debt", putDebt(debt("e", "Car loan")), {"A", "B", "C"}, {"Card", "Car loan"}},
      {"an account id leaves debts alone", removeAccount("e"), {"A", "B", "C"}, {"Card", "Loan"}},
  };
  for (const Case& c : cases) {
    // The closure was created with the table, before this state existed; it works on the state
    // passed here.
    const engine::CurrentFinancialState changed = c.change(state());
    EXPECT_EQ(cashNames(changed), c.cash) << c.what;
    EXPECT_EQ(debtNames(changed), c.debts) << c.what;
    // The date is in no change's field list, so it must come through the copy untouched.
    EXPECT_EQ(changed.currentDate, DateTime::utc(2025, 6, 1)) << c.what;
  }
}

TEST(CurrentFinancialsChangesTest, RemovingAnAccountLooksInBothAccountLists) {
  engine::CurrentFinancialState s = state();
  // The id inv occurs only among the investment accounts, so the removal has to reach the second
  // list to succeed.
  s.investmentAccounts = {std::make_shared<const engine::InvestmentSummaryAccount>(
      engine::InvestmentSummaryAccountParams{.allocation = engine::EntityAllocation({{engine::EntityType::stock, 1.0}}),
                                             .id = "inv",
                                             .name = "Brokerage"})};
  EXPECT_TRUE(removeAccount("inv")(s).investmentAccounts.empty());
  // The three cash accounts stay, since none of them has the id inv.
  EXPECT_EQ(removeAccount("inv")(s).cashAccounts.size(), 3u);
}

}  // namespace
}  // namespace kestrova::app
