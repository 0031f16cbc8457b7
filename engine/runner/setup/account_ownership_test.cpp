/*
 * Checks how account owners are read from a start snapshot and how they change when household
 * members die. A fixture builds the tables, the numbering and the ownership from one snapshot and
 * translates owner numbers back to ids, so the expectations can be written as id lists. The tests
 * build a lifecycle from birth years, apply one year's transition or every transition before a
 * start year, and compare the lists. With default milestones a member lives through the year of
 * birth plus 95, and the death takes effect on the following January 1.
 */
#include "engine/runner/setup/account_ownership.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/runner/state/holding_accounts.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

using OwnerIds = std::vector<std::string>;

// The birth year alone sets the death in these tests: 1955 gives a last year of 2050, so the
// transition to apply is 2051.
UserProfile member(std::string id, int64_t birthYear) {
  return UserProfile{std::move(id), std::nullopt, birthYear, 1};
}

SavingAccountPtr cash(std::string id, OwnerIds owners) {
  return std::make_shared<SavingAccount>(std::move(id), "Cash", 0, std::move(owners));
}

// The accounts of a start snapshot, numbered as a set-up numbers them, with their ownership.
class Accounts {
 public:
  // The numbering is given the snapshot as well as the household, so an owner named only on an
  // account, such as "stranger", has a number too and the ownership can be built.
  Accounts(const std::optional<UserAccountContext>& household, const FinancialSnapshot& snapshot)
      : tables_(AccountTables::fromSnapshot(snapshot)),
        numbering_(household, snapshot),
        ownership_(tables_, snapshot.cashAccounts, snapshot.investmentAccounts, numbering_) {}
  // Cash accounts with these owners.
  Accounts(const HouseholdLifecycle& lifecycle, const std::vector<std::pair<std::string, OwnerIds>>& accounts)
      : Accounts(lifecycle.userContext(), cashSnapshot(accounts)) {}

  AccountOwnership& ownership() { return ownership_; }
  OwnerIds ownersOf(const std::string& accountId) const {
    // An id outside the table comes back as an empty list, just like an account without owners, so
    // an empty result alone does not prove that the account exists.
    return numbering_.idsOf(ownership_.ownersAt(HoldingAccounts::placeIn(tables_.accountTypeById, accountId)));
  }

 private:
  static FinancialSnapshot cashSnapshot(const std::vector<std::pair<std::string, OwnerIds>>& accounts) {
    // The date has no say in who dies: the lifecycle is built without the snapshot, and the tests
    // pass the year to each transition.
    FinancialSnapshot snapshot{.date = DateTime::utc(2025, 1, 1)};
    for (const auto& [id, owners] : accounts) snapshot.cashAccounts.push_back(cash(id, owners));
    return snapshot;
  }

  // The declaration order matters: members are initialized in this order, and the ownership is
  // built from the tables and the numbering.
  AccountTables tables_;
  OwnerNumbering numbering_;
  AccountOwnership ownership_;
};

// "a" (primary) lives to 2050, "b" to 2058.
HouseholdLifecycle couple() {
  return HouseholdLifecycle(UserAccountContext{{member("a", 1955), member("b", 1963)}, "a"}, PlanMilestones{});
}

TEST(AccountOwnershipTest, KeepsTheOwnersOfTheLaterAccountOfAnId) {
  const auto investment = [](std::string id, OwnerIds owners) -> InvestmentAccountPtr {
    return std::make_shared<InvestmentSummaryAccount>(
        InvestmentSummaryAccountParams{.allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                       .id = std::move(id),
                                       .name = "Brokerage",
                                       .ownerIds = std::move(owners)});
  };
  FinancialSnapshot snapshot{.date = DateTime::utc(2025, 1, 1)};
  snapshot.cashAccounts = {cash("checking", {"a"}), cash("savings", {})};
  // "checking" is also a cash account owned by "a". The expected {"b", "a"} shows that the later
  // list replaces the earlier one, as merging would give {"a", "b", "a"}.
  snapshot.investmentAccounts = {investment("brokerage", {"b"}), investment("checking", {"b", "a"})};
  const Accounts owners(std::nullopt, snapshot);

  EXPECT_EQ(owners.ownersOf("checking"), (OwnerIds{"b", "a"}));  // the investment account comes later
  EXPECT_EQ(owners.ownersOf("brokerage"), OwnerIds{"b"});
  EXPECT_TRUE(owners.ownersOf("savings").empty());
  EXPECT_TRUE(owners.ownersOf("unknown").empty());
}

TEST(AccountOwnershipTest, DeathPassesAccountsToTheSurvivor) {
  const auto lifecycle = couple();
  Accounts owners(lifecycle, {{"joint", {"a", "b"}},
                              {"hers", {"a"}},
                              {"his", {"b"}},
                              {"nobodys", {}},
                              {"shared", {"a", "stranger"}},
                              {"strangers", {"stranger"}}});

  // 2050 is still a year "a" lives in, so nobody has died yet. The early return leaves even
  // "shared" alone, although "stranger" is not a household member.
  EXPECT_FALSE(owners.ownership().applyHouseholdTransition(lifecycle, 2050));
  EXPECT_EQ(owners.ownersOf("joint"), (OwnerIds{"a", "b"}));
  EXPECT_EQ(owners.ownersOf("shared"), (OwnerIds{"a", "stranger"}));
  EXPECT_TRUE(owners.ownership().applyHouseholdTransition(lifecycle, 2051));

  // Only lists naming "a" are touched. "nobodys" stays empty rather than passing to "b", because
  // an empty list has no dying owner, and "strangers" keeps its outsider for the same reason.
  const struct {
    const char* account;
    OwnerIds owners;
  } cases[] = {
      {"joint", {"b"}},
      {"hers", {"b"}},
      {"his", {"b"}},
      {"nobodys", {}},
      {"shared", {"b"}},  // a co-owner outside the household does not keep the account
      {"strangers", {"stranger"}},
  };
  for (const auto& c : cases) EXPECT_EQ(owners.ownersOf(c.account), c.owners) << c.account;
}

TEST(AccountOwnershipTest, LivingCoOwnersKeepTheirOrder) {
  // "a" lives to 2040, "b" and "c" to 2050.
  const HouseholdLifecycle lifecycle(UserAccountContext{{member("a", 1945), member("b", 1955), member("c", 1955)}, "a"},
                                     PlanMilestones{});
  // The account lists its owners in another order than the household does, so {"c", "b"} can only
  // come from filtering the account's own list.
  Accounts owners(lifecycle, {{"family", {"c", "a", "b"}}});
  owners.ownership().applyHouseholdTransition(lifecycle, 2041);
  EXPECT_EQ(owners.ownersOf("family"), (OwnerIds{"c", "b"}));
}

// Owners listed in another order than the household's, the recipient not the first member, and a
// member id the household names twice, so that its owner number is not the member's position.
TEST(AccountOwnershipTest, DeathsPassEachAccountToTheOwnersTheHouseholdNames) {
  // `owners` runs parallel to `accounts`: the entry at an index is what that account should list
  // after the transition of `year`.
  const struct Case {
    const char* label;
    UserAccountContext household;
    std::vector<std::pair<std::string, OwnerIds>> accounts;
    int64_t year;
    std::vector<OwnerIds> owners;
  } cases[] = {
      // "x" (primary) lives to 2040, "y" and "z" to 2050: "y" is the recipient.
      {"the primary member dies",
       {{member("x", 1945), member("y", 1955), member("z", 1955)}, "x"},
       {{"zx", {"z", "x"}}, {"xTrust", {"x", "trust"}}, {"trust", {"trust"}}, {"x", {"x"}}, {"zyx", {"z", "y", "x"}}},
       2041,
       {{"z"}, {"y"}, {"trust"}, {"y"}, {"z", "y"}}},
      // "z" (primary) is the recipient among the two who live longest.
      {"the recipient is the primary member",
       {{member("x", 1945), member("y", 1955), member("z", 1955)}, "z"},
       {{"x", {"x"}}, {"xy", {"x", "y"}}},
       2041,
       {{"z"}, {"y"}}},
      {"the last two die together",
       {{member("x", 1945), member("y", 1955), member("z", 1955)}, "x"},
       {{"y", {"y"}}, {"zy", {"z", "y"}}, {"trust", {"trust"}}, {"yTrust", {"y", "trust"}}, {"x", {"x"}}},
       2051,
       {{}, {}, {"trust"}, {}, {"x"}}},
      // Both "a" live to 2040 and are owner 0; "b", third in the household, is owner 1 and takes over.
      {"the recipient follows a repeated id",
       {{member("a", 1940), member("a", 1945), member("b", 1960)}, "a"},
       {{"a", {"a"}}, {"ab", {"a", "b"}}},
       2041,
       {{"b"}, {"b"}}},
  };
  for (const Case& c : cases) {
    // Account ids such as "x" recur across the cases, so the label is needed to tell which case
    // failed.
    SCOPED_TRACE(c.label);
    const HouseholdLifecycle lifecycle(c.household, PlanMilestones{});
    Accounts owners(lifecycle, c.accounts);
    // Only this one year is applied, not the ones before it. In the case where the last two die
    // together, "x" has been dead since the end of 2040, yet account "x" still lists "x", because
    // the 2051 transition covers only "y" and "z".
    EXPECT_TRUE(owners.ownership().applyHouseholdTransition(lifecycle, c.year));
    for (size_t account = 0; account < c.accounts.size(); ++account) {
      EXPECT_EQ(owners.ownersOf(c.accounts[account].first), c.owners[account]) << c.accounts[account].first;
    }
  }
}

TEST(AccountOwnershipTest, AccountsOfTheLastDeathsAreLeftWithoutOwners) {
  // Both members live to 2050.
  const HouseholdLifecycle lifecycle(UserAccountContext{{member("a", 1955), member("b", 1955)}, "a"}, PlanMilestones{});
  Accounts owners(lifecycle, {{"joint", {"a", "b"}}, {"hers", {"a"}}});
  // With both members gone there is no recipient to fall back on. The result is still true, since
  // it reports that somebody died and not that an account found a new owner.
  EXPECT_TRUE(owners.ownership().applyHouseholdTransition(lifecycle, 2051));
  EXPECT_TRUE(owners.ownersOf("joint").empty());
  EXPECT_TRUE(owners.ownersOf("hers").empty());
}

TEST(AccountOwnershipTest, DeathsBeforeTheStartYearApplyAtSetUp) {
  // Run starting 2026; the account of each member is still theirs only if the death waits for
  // the run's own transition event. "s" survives them all.
  const struct {
    int64_t longevityYear;
    bool appliedAtSetUp;
  } cases[] = {{2020, true}, {2023, true}, {2024, true}, {2025, false}, {2026, false}};
  for (const auto& c : cases) {
    // Subtracting 95 turns the wanted last year into a birth year: 2024 gives 1929. That death
    // takes effect in 2025 and is applied at set-up, while a last year of 2025 takes effect in
    // 2026, the start year itself, and is left out.
    const HouseholdLifecycle lifecycle(UserAccountContext{{member("s", 1990), member("d", c.longevityYear - 95)}, "s"},
                                       PlanMilestones{});
    Accounts owners(lifecycle, {{"acct", {"d"}}});
    EXPECT_EQ(owners.ownership().applyHouseholdTransitionsBeforeYear(lifecycle, 2026), c.appliedAtSetUp)
        << c.longevityYear;
    EXPECT_EQ(owners.ownersOf("acct"), c.appliedAtSetUp ? OwnerIds{"s"} : OwnerIds{"d"}) << c.longevityYear;
  }
}

TEST(AccountOwnershipTest, SetUpAppliesEveryEarlierDeath) {
  // "a" to 2010, "b" to 2015, "c" to 2050.
  const HouseholdLifecycle lifecycle(UserAccountContext{{member("a", 1915), member("b", 1920), member("c", 1955)}, "a"},
                                     PlanMilestones{});
  Accounts owners(lifecycle, {{"ab", {"a", "b"}}, {"ba", {"b", "a"}}});
  // Two transitions have to run here. The one for 2011 leaves both accounts to "b", and the one
  // for 2016 passes them on to "c"; stopping after the first would leave {"b"}.
  EXPECT_TRUE(owners.ownership().applyHouseholdTransitionsBeforeYear(lifecycle, 2026));
  EXPECT_EQ(owners.ownersOf("ab"), OwnerIds{"c"});
  EXPECT_EQ(owners.ownersOf("ba"), OwnerIds{"c"});
}

TEST(AccountOwnershipTest, SetUpChangesNothingWithoutMembers) {
  // Covers both a missing household and one that is present but has no members.
  for (const auto& userContext : {std::optional<UserAccountContext>(), std::optional(UserAccountContext{})}) {
    const HouseholdLifecycle lifecycle(userContext, PlanMilestones{});
    Accounts owners(lifecycle, {{"acct", {"a"}}});
    EXPECT_FALSE(owners.ownership().applyHouseholdTransitionsBeforeYear(lifecycle, 2026));
    // Calling the single transition directly bypasses the birth year check, so this also covers a
    // year in which the list of deaths is empty.
    EXPECT_FALSE(owners.ownership().applyHouseholdTransition(lifecycle, 2026));
    EXPECT_EQ(owners.ownersOf("acct"), OwnerIds{"a"});
  }
}

TEST(AccountOwnershipTest, AnOwnerWithoutANumberIsAnError) {
  FinancialSnapshot snapshot{.date = DateTime::utc(2025, 1, 1)};
  snapshot.cashAccounts = {cash("checking", {"carl"})};
  // The account has to be in the table for the error to occur, because owners are looked up only
  // after the account's place has been found.
  const AccountTables tables = AccountTables::fromSnapshot(snapshot);
  EXPECT_THROW(AccountOwnership(tables, snapshot.cashAccounts, {}, OwnerNumbering()), UnnumberedOwnerError);
}

}  // namespace
}  // namespace kestrova::engine
