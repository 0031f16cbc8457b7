#include "engine/runner/setup/account_ownership.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <utility>

namespace kestrova::engine {

AccountOwnership::AccountOwnership(const std::vector<SavingAccountPtr>& cashAccounts,
                                   const std::vector<InvestmentAccountPtr>& investmentAccounts) {
  for (const auto& account : cashAccounts) ownerIdsById_.insertOrAssign(account->id, account->ownerIds);
  for (const auto& account : investmentAccounts) ownerIdsById_.insertOrAssign(account->id, account->ownerIds);
}

const AccountOwnership::OwnerIds& AccountOwnership::ownerIdsForAccount(const std::string& accountId) const {
  static const OwnerIds none;
  const OwnerIds* owners = ownerIdsById_.find(accountId);
  return owners != nullptr ? *owners : none;
}

bool AccountOwnership::applyHouseholdTransition(const HouseholdLifecycle& lifecycle, int64_t year) {
  const auto deceased = lifecycle.usersDyingBeforeYear(year);
  if (deceased.empty()) return false;
  const auto recipient = lifecycle.transferRecipientForYear(year);
  const auto isDeceased = [&](const std::string& ownerId) {
    return std::any_of(deceased.begin(), deceased.end(), [&](const UserProfile& user) { return user.id == ownerId; });
  };

  for (auto& [accountId, owners] : ownerIdsById_) {
    if (std::none_of(owners.begin(), owners.end(), isDeceased)) continue;
    OwnerIds survivors;
    for (const auto& ownerId : owners) {
      if (!isDeceased(ownerId) && lifecycle.isUserActive(ownerId, year)) survivors.push_back(ownerId);
    }
    if (survivors.empty() && recipient) survivors.push_back(recipient->id);
    owners = std::move(survivors);
  }
  revision_ = freshRevision();
  return true;
}

bool AccountOwnership::applyHouseholdTransitionsBeforeYear(const HouseholdLifecycle& lifecycle, int64_t startYear) {
  const auto earliestBirthYear = lifecycle.earliestBirthYear();
  if (!earliestBirthYear || startYear == std::numeric_limits<int64_t>::min()) return false;
  bool applied = false;
  // Only years with a death can change anything, so step through those instead of every year
  // since the earliest birth.
  for (const int64_t year : lifecycle.transitionYearsBetween(*earliestBirthYear, startYear - 1)) {
    applied = applyHouseholdTransition(lifecycle, year) || applied;
  }
  return applied;
}

uint64_t AccountOwnership::freshRevision() {
  // Deaths are rare and set-ups few, so the shared counter is never contended.
  static std::atomic<uint64_t> revisions{0};
  return revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace kestrova::engine
