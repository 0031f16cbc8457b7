#include "engine/runner/setup/account_ownership.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/state/investment_summary_account.h"

namespace kestrova::engine {
namespace {

using OwnerIds = AccountOwnership::OwnerIds;

UserProfile member(std::string id, int64_t birthYear) {
  return UserProfile{std::move(id), std::nullopt, birthYear, 1};
}

SavingAccountPtr cash(std::string id, OwnerIds owners) {
  return std::make_shared<SavingAccount>(std::move(id), "Cash", 0, std::move(owners));
}

AccountOwnership ownership(const std::vector<std::pair<std::string, OwnerIds>>& accounts) {
  std::vector<SavingAccountPtr> cashAccounts;
  for (const auto& [id, owners] : accounts) cashAccounts.push_back(cash(id, owners));
  return AccountOwnership(cashAccounts, {});
}

// "a" (primary) lives to 2050, "b" to 2058.
HouseholdLifecycle couple() {
  return HouseholdLifecycle(UserAccountContext{{member("a", 1955), member("b", 1963)}, "a"}, PlanMilestones{});
}

TEST(AccountOwnershipTest, KeysCashAccountsThenInvestmentAccounts) {
  const auto investment = [](std::string id, OwnerIds owners) -> InvestmentAccountPtr {
    return std::make_shared<InvestmentSummaryAccount>(
        InvestmentSummaryAccountParams{.allocation = EntityAllocation({{EntityType::stock, 1.0}}),
                                       .id = std::move(id),
                                       .name = "Brokerage",
                                       .ownerIds = std::move(owners)});
  };
  const AccountOwnership owners({cash("checking", {"a"}), cash("savings", {})},
                                {investment("brokerage", {"b"}), investment("checking", {"b", "a"})});

  EXPECT_EQ(owners.ownerIdsById().keys(), (std::vector<std::string>{"checking", "savings", "brokerage"}));
  EXPECT_EQ(owners.ownerIdsForAccount("checking"), (OwnerIds{"b", "a"}));  // the later account wins in place
  EXPECT_EQ(owners.ownerIdsForAccount("brokerage"), OwnerIds{"b"});
  EXPECT_TRUE(owners.ownerIdsForAccount("savings").empty());
  EXPECT_TRUE(owners.ownerIdsForAccount("unknown").empty());
}

TEST(AccountOwnershipTest, DeathPassesAccountsToTheSurvivor) {
  const auto lifecycle = couple();
  auto owners = ownership({{"joint", {"a", "b"}},
                           {"hers", {"a"}},
                           {"his", {"b"}},
                           {"nobodys", {}},
                           {"shared", {"a", "stranger"}},
                           {"strangers", {"stranger"}}});
  const auto before = owners.ownerIdsById();

  EXPECT_FALSE(owners.applyHouseholdTransition(lifecycle, 2050));
  EXPECT_EQ(owners.ownerIdsById().keys(), before.keys());
  EXPECT_TRUE(owners.applyHouseholdTransition(lifecycle, 2051));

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
  for (const auto& c : cases) EXPECT_EQ(owners.ownerIdsForAccount(c.account), c.owners) << c.account;
  EXPECT_EQ(owners.ownerIdsById().keys(), before.keys());
}

TEST(AccountOwnershipTest, LivingCoOwnersKeepTheirOrder) {
  // "a" lives to 2040, "b" and "c" to 2050.
  const HouseholdLifecycle lifecycle(UserAccountContext{{member("a", 1945), member("b", 1955), member("c", 1955)}, "a"},
                                     PlanMilestones{});
  auto owners = ownership({{"family", {"c", "a", "b"}}});
  owners.applyHouseholdTransition(lifecycle, 2041);
  EXPECT_EQ(owners.ownerIdsForAccount("family"), (OwnerIds{"c", "b"}));
}

TEST(AccountOwnershipTest, AccountsOfTheLastDeathsAreLeftWithoutOwners) {
  // Both members live to 2050.
  const HouseholdLifecycle lifecycle(UserAccountContext{{member("a", 1955), member("b", 1955)}, "a"}, PlanMilestones{});
  auto owners = ownership({{"joint", {"a", "b"}}, {"hers", {"a"}}});
  EXPECT_TRUE(owners.applyHouseholdTransition(lifecycle, 2051));
  EXPECT_TRUE(owners.ownerIdsForAccount("joint").empty());
  EXPECT_TRUE(owners.ownerIdsForAccount("hers").empty());
}

TEST(AccountOwnershipTest, DeathsBeforeTheStartYearApplyAtSetUp) {
  // Run starting 2026; the account of each member is still theirs only if the death waits for
  // the run's own transition event. "s" survives them all.
  const struct {
    int64_t longevityYear;
    bool appliedAtSetUp;
  } cases[] = {{2020, true}, {2023, true}, {2024, true}, {2025, false}, {2026, false}};
  for (const auto& c : cases) {
    const HouseholdLifecycle lifecycle(UserAccountContext{{member("s", 1990), member("d", c.longevityYear - 95)}, "s"},
                                       PlanMilestones{});
    auto owners = ownership({{"acct", {"d"}}});
    EXPECT_EQ(owners.applyHouseholdTransitionsBeforeYear(lifecycle, 2026), c.appliedAtSetUp) << c.longevityYear;
    EXPECT_EQ(owners.ownerIdsForAccount("acct"), c.appliedAtSetUp ? OwnerIds{"s"} : OwnerIds{"d"}) << c.longevityYear;
  }
}

TEST(AccountOwnershipTest, SetUpAppliesEveryEarlierDeath) {
  // "a" to 2010, "b" to 2015, "c" to 2050.
  const HouseholdLifecycle lifecycle(UserAccountContext{{member("a", 1915), member("b", 1920), member("c", 1955)}, "a"},
                                     PlanMilestones{});
  auto owners = ownership({{"ab", {"a", "b"}}, {"ba", {"b", "a"}}});
  EXPECT_TRUE(owners.applyHouseholdTransitionsBeforeYear(lifecycle, 2026));
  EXPECT_EQ(owners.ownerIdsForAccount("ab"), OwnerIds{"c"});
  EXPECT_EQ(owners.ownerIdsForAccount("ba"), OwnerIds{"c"});
}

TEST(AccountOwnershipTest, SetUpChangesNothingWithoutMembers) {
  for (const auto& userContext : {std::optional<UserAccountContext>(), std::optional(UserAccountContext{})}) {
    const HouseholdLifecycle lifecycle(userContext, PlanMilestones{});
    auto owners = ownership({{"acct", {"a"}}});
    EXPECT_FALSE(owners.applyHouseholdTransitionsBeforeYear(lifecycle, 2026));
    EXPECT_FALSE(owners.applyHouseholdTransition(lifecycle, 2026));
    EXPECT_EQ(owners.ownerIdsForAccount("acct"), OwnerIds{"a"});
  }
}

}  // namespace
}  // namespace kestrova::engine
