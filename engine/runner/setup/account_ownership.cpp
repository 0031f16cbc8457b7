/*
 * Keeps one list of owner numbers per account of the accounts table and rewrites the lists as
 * household members die. The constructor turns owner ids into numbers once; after that, each
 * transition asks the lifecycle who died and who inherits, then edits the lists. A transition
 * works on what earlier ones left behind, so the years have to be applied in order.
 */
#include "engine/runner/setup/account_ownership.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <utility>

#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

AccountOwnership::AccountOwnership(const AccountTables& tables, const std::vector<SavingAccountPtr>& cashAccounts,
                                   const std::vector<InvestmentAccountPtr>& investmentAccounts,
                                   const OwnerNumbering& owners)
    : ownersByPlace_(tables.accountTypeById.size()) {
  const auto enter = [&](const std::string& accountId, const std::vector<std::string>& ownerIds) {
    const size_t place = HoldingAccounts::placeIn(tables.accountTypeById, accountId);
    if (place == HoldingAccounts::notInTable) return;
    Owners& numbers = ownersByPlace_[place];
    // A second account with the same id lands on the same place; without the clear its owners
    // would be appended to the first one's.
    numbers.clear();
    for (const std::string& ownerId : ownerIds) numbers.push_back(owners.require(ownerId));
  };
  for (const auto& account : cashAccounts) enter(account->id, account->ownerIds);
  for (const auto& account : investmentAccounts) enter(account->id, account->ownerIds);
}

bool AccountOwnership::applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year) {
  const std::vector<OwnerNumber> deceased = lifecycle.ownersDyingBeforeYear(year);
  if (deceased.empty()) return false;
  const std::optional<OwnerNumber> recipient = lifecycle.transferRecipientOwnerForYear(year);
  const auto isDeceased = [&](OwnerNumber owner) { return std::ranges::find(deceased, owner) != deceased.end(); };

  for (Owners& owners : ownersByPlace_) {
    if (std::ranges::none_of(owners, isDeceased)) continue;
    Owners survivors;
    for (const OwnerNumber owner : owners) {
      // The activity check also drops co-owners who are not living members, so {"a", "stranger"}
      // ends up empty when "a" dies and goes to the recipient.
      if (!isDeceased(owner) && lifecycle.isOwnerActive(owner, year)) survivors.push_back(owner);
    }
    if (survivors.empty() && recipient) survivors.push_back(*recipient);
    owners = std::move(survivors);
  }
  revision_ = freshRevision();
  return true;
}

bool AccountOwnership::applyHouseholdTransitionsBeforeYear(const HouseholdLifecycle& lifecycle, int64_t startYear) {
  const auto earliestBirthYear = lifecycle.earliestBirthYear();
  // At the minimum, `startYear - 1` below would overflow.
  if (!earliestBirthYear || startYear == std::numeric_limits<int64_t>::min()) return false;
  bool applied = false;
  // Only years with a death can change anything, so step through those instead of every year
  // since the earliest birth.
  for (const int64_t year : lifecycle.transitionYearsBetween(*earliestBirthYear, startYear - 1)) {
    // The call stands left of `||` so that an earlier true cannot short-circuit it and skip this
    // year's deaths.
    applied = applyHouseholdTransition(lifecycle, year) || applied;
  }
  return applied;
}

uint64_t AccountOwnership::freshRevision() {
  // Deaths are rare and set-ups few, so the shared counter is never contended.
  static std::atomic<uint64_t> revisions{0};
  // Relaxed order is enough because only the uniqueness of the number matters, not the order of
  // other memory writes.
  return revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace kestrova::engine
