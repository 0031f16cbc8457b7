#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/early_retirement_withdrawal_mode.h"
#include "engine/runner/setup/account_ownership.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/entry_accounts.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// Keeps a run out of retirement accounts before their owners may draw on them without penalty.
// Reads the run's tables and ownership, so owners that change with a death are seen at once.
// Belongs to one run's thread: it works out again what the owners decide when they change.
class RetirementWithdrawalGate {
 public:
  // Open for penaltyFree; for preTaxWithPenalty pre-tax accounts serve when nothing else is left.
  // `owners` numbers the owners of `ownership`.
  RetirementWithdrawalGate(const AccountTables& accounts, const RunEntryAccounts& entries,
                           const AccountOwnership& ownership, EarlyRetirementWithdrawalMode mode,
                           const std::vector<UserProfile>& users, const OwnerNumbering& owners);

  // The first day, 00:00 UTC, of the month in which the user turns 59 and a half.
  static DateTime penaltyFreeDate(const UserProfile& user);

  // A retirement account whose owners are all household members before their penalty-free
  // dates at `instant`. A joint account opens with its first owner to reach the date. The account
  // stands at `place` among the keys of the accounts table; none at HoldingAccounts::notInTable.
  bool blocksAccountAt(size_t place, const DateTime& instant) const;
  // A pre-tax account that may only be drawn once nothing else is left, while it is blocked.
  bool isLastResortAccountAt(size_t place, const DateTime& instant) const;
  // A draw from the account at `instant` owes the early-distribution tax.
  bool chargesEarlyDistributionTaxAt(size_t place, const DateTime& instant) const;
  // The same for the account the entry under `handle` is held in, as the tables enter it by the
  // entry's id; false for an entry of no account.
  bool blocksEntity(EntityHandle handle, const DateTime& instant) const;
  bool isLastResortEntity(EntityHandle handle, const DateTime& instant) const;

  // A withdrawal rule's id: blocked, or last resort, as the account it names or the account the
  // entity it names is held in; an id the set-up never met names neither.
  bool blocksRuleId(const NumberedWithdrawalId& id, const DateTime& instant) const;
  bool isLastResortRuleId(const NumberedWithdrawalId& id, const DateTime& instant) const;
  bool hasLastResortAccounts() const { return hasLastResortAccounts_; }

  // The instants around one instant between which every answer of the gate stays the same, for
  // the owners of one revision: from the latest opening at or before the instant, up to the first
  // one after it; either end may be open.
  struct AnswerSpan {
    uint64_t ownershipRevision = 0;
    std::optional<DateTime> from;
    std::optional<DateTime> until;

    bool holdsAt(const DateTime& instant, uint64_t revision) const {
      return revision == ownershipRevision && (!from || !instant.isBefore(*from)) &&
             (!until || instant.isBefore(*until));
    }
  };
  AnswerSpan answersAround(const DateTime& instant) const;
  uint64_t ownershipRevision() const { return ownership_.revision(); }

 private:
  // An account of the table, by place: under the gate when a retirement account.
  struct GatedAccount {
    bool underGate = false;
    bool lastResort = false;
    bool chargesEarlyDistributionTax = false;
    // Blocked before this instant; never blocked without one (no owners, or one who is not a
    // household member).
    std::optional<DateTime> blockedUntil;

    bool blocks(const DateTime& instant) const { return blockedUntil && instant.isBefore(*blockedUntil); }
  };

  // The account's entry when it is under the gate, with its owners as they are now.
  const GatedAccount* gatedAccount(size_t place) const;
  size_t placeOf(const std::string& accountId) const;
  // Whether any account is blocked at `instant`: once the last one opens, no answer needs a look-up.
  bool mayBlockAt(const DateTime& instant) const;
  void workOutBlockedUntil() const;

  const AccountTables& accounts_;
  const RunEntryAccounts& entries_;
  const AccountOwnership& ownership_;
  // By owner: none for an owner who is not a user.
  std::vector<std::optional<DateTime>> penaltyFreeDateByOwner_;
  // By place among the keys of the accounts table; empty when the gate is open.
  mutable std::vector<GatedAccount> gatedAccounts_;
  bool hasLastResortAccounts_ = false;
  // The latest blockedUntil of the accounts; none when no account is ever blocked.
  mutable std::optional<DateTime> lastOpening_;
  // The ownership revision blockedUntil was worked out for.
  mutable uint64_t ownershipRevision_ = 0;
};

}  // namespace kestrova::engine
