/*
 * Checks the order in which OwnerNumbering gives out numbers, and its error for an id it does not
 * know. The helpers build accounts of which only the owners matter here. The expected lists are
 * compared through idsOf, which reads the ids back in number order.
 */
#include "engine/runner/state/owner_numbering.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/state/financial_snapshot.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {
namespace {

using Ids = std::vector<std::string>;

SavingAccountPtr cash(std::string id, Ids owners) {
  return std::make_shared<SavingAccount>(std::move(id), "Cash", 0, std::move(owners));
}

InvestmentAccountPtr brokerage(std::string id, Ids owners) {
  return std::make_shared<InvestmentSummaryAccount>(
      InvestmentSummaryAccountParams{.allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                     .id = std::move(id),
                                     .name = "Brokerage",
                                     .ownerIds = std::move(owners)});
}

Ids idsOf(const OwnerNumbering& owners) {
  Ids ids;
  // Relies on the numbers running from 0 to size() - 1 without gaps.
  for (OwnerNumber owner = 0; owner < owners.size(); ++owner) ids.push_back(owners.idOf(owner));
  return ids;
}

TEST(OwnerNumberingTest, MembersComeFirstThenTheAccountsOwnersEachOnce) {
  // "trust" and "kid" own accounts without being members; "b" is a member first named by an
  // investment account, and "a" is named twice by the household.
  FinancialSnapshot snapshot{.date = DateTime::utc(2025, 1, 1)};
  // Set before the cash accounts, yet numbered after them: the order comes from the constructor,
  // not from the order of these assignments.
  snapshot.investmentAccounts = {brokerage("brokerage", {"kid", "b"}), brokerage("ira", {"a"})};
  snapshot.cashAccounts = {cash("joint", {"trust", "a"}), cash("hers", {}), cash("again", {"trust"})};
  const UserAccountContext household{
      {{"a", std::nullopt, 1960, 1}, {"b", std::nullopt, 1962, 1}, {"a", std::nullopt, 1970, 1}}, "a"};

  const OwnerNumbering owners(household, snapshot);

  // The household gives "a" 0 and "b" 1, "joint" gives "trust" 2, and "brokerage" gives "kid" 3;
  // the repeats add nothing.
  EXPECT_EQ(idsOf(owners), (Ids{"a", "b", "trust", "kid"}));
  EXPECT_EQ(owners.require("kid"), 3u);
  EXPECT_EQ(owners.find("b"), 1u);
  // Only a whole id matches, even though "a" and "b" both have numbers.
  EXPECT_EQ(owners.find("ab"), std::nullopt);
  // Without members the accounts alone decide: "joint" gives "trust" and "a", then "brokerage"
  // gives "kid" and "b".
  EXPECT_EQ(idsOf(OwnerNumbering(std::nullopt, snapshot)), (Ids{"trust", "a", "kid", "b"}));
}

TEST(OwnerNumberingTest, AnIdWithoutANumberIsAnError) {
  const OwnerNumbering owners(UserAccountContext{{{"a", std::nullopt, 1960, 1}}, "a"},
                              FinancialSnapshot{.date = DateTime::utc(2025, 1, 1)});
  // The inner catch checks the text and throws again, since EXPECT_THROW must still see the
  // exception to check its type.
  EXPECT_THROW(
      {
        try {
          owners.require("carl");
        } catch (const UnnumberedOwnerError& error) {
          EXPECT_STREQ(error.what(), "No number for owner carl");
          throw;
        }
      },
      UnnumberedOwnerError);
}

}  // namespace
}  // namespace kestrova::engine
