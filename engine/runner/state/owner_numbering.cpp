/*
 * Numbers owner ids by their position in one list of distinct ids, so the order in which the
 * constructors add them is the numbering.
 */
#include "engine/runner/state/owner_numbering.h"

#include <algorithm>

#include "engine/state/financial_snapshot.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

OwnerNumbering::OwnerNumbering(const std::optional<UserAccountContext>& household) {
  if (household) {
    for (const UserProfile& user : household->users) add(user.id);
  }
}

// The members are added by the other constructor first, so they take the lowest numbers: with
// members "a" and "b", a cash account's owner "trust" becomes 2.
OwnerNumbering::OwnerNumbering(const std::optional<UserAccountContext>& household,
                               const FinancialSnapshot& startSnapshot)
    : OwnerNumbering(household) {
  for (const SavingAccountPtr& account : startSnapshot.cashAccounts) {
    for (const std::string& owner : account->ownerIds) add(owner);
  }
  for (const InvestmentAccountPtr& account : startSnapshot.investmentAccounts) {
    for (const std::string& owner : account->ownerIds) add(owner);
  }
}

std::optional<OwnerNumber> OwnerNumbering::find(std::string_view id) const {
  // A household has a handful of owners: a walk is cheaper than a hash, and runs never ask.
  const auto found = std::find(ids_.begin(), ids_.end(), id);
  if (found == ids_.end()) return std::nullopt;
  return static_cast<OwnerNumber>(found - ids_.begin());
}

// For callers that cannot go on without a number; find returns none instead of throwing.
OwnerNumber OwnerNumbering::require(std::string_view id) const {
  const std::optional<OwnerNumber> owner = find(id);
  if (!owner) throw UnnumberedOwnerError("No number for owner " + std::string(id));
  return *owner;
}

std::vector<std::string> OwnerNumbering::idsOf(std::span<const OwnerNumber> owners) const {
  std::vector<std::string> ids;
  ids.reserve(owners.size());
  // idOf does not check its range, so each number must come from this numbering.
  for (const OwnerNumber owner : owners) ids.push_back(idOf(owner));
  return ids;
}

// A known id is left where it is, so numbers already given never shift.
void OwnerNumbering::add(const std::string& id) {
  if (!find(id)) ids_.push_back(id);
}

}  // namespace kestrova::engine
