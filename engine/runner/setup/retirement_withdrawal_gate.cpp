/*
 * Decides for an account, an entry or a rule's id whether a draw at an instant is blocked, is a
 * last resort or owes the early-distribution tax. The constructor fixes each user's penalty-free
 * date and each account's role; workOutBlockedUntil then combines dates and owners into one
 * opening date per account. The queries first ask mayBlockAt, which refreshes those dates when the
 * ownership revision has moved, and then look at the single account. Entities and rule ids are
 * reduced to an account's place first.
 */
#include "engine/runner/setup/retirement_withdrawal_gate.h"

#include <algorithm>
#include <limits>

#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {

namespace {

// Which pre-tax account types become last-resort sources, and which of those owe the
// early-distribution tax (a 457(b) plan does not).
struct PreTaxRole {
  InvestmentAccountType type;
  bool chargesEarlyDistributionTax;
};

constexpr PreTaxRole preTaxRoles[] = {
    {InvestmentAccountType::traditionalIRA, true},
    {InvestmentAccountType::traditional401k, true},
    {InvestmentAccountType::traditional403b, true},
    {InvestmentAccountType::traditional457b, false},
};

// Relies on the enum's order: whatever type is declared between these two falls under the gate, so
// a new type placed there is gated as well.
bool isRetirementAccountType(InvestmentAccountType type) {
  return type >= InvestmentAccountType::rothIRA && type <= InvestmentAccountType::roth457b;
}

}  // namespace

RetirementWithdrawalGate::RetirementWithdrawalGate(const AccountTables& accounts, const RunEntryAccounts& entries,
                                                   const AccountOwnership& ownership,
                                                   EarlyRetirementWithdrawalMode mode,
                                                   const std::vector<UserProfile>& users, const OwnerNumbering& owners)
    : accounts_(accounts), entries_(entries), ownership_(ownership), penaltyFreeDateByOwner_(owners.size()) {
  // A user without a number owns no account. Of users with one id, the last one counts.
  for (const UserProfile& user : users) {
    if (const std::optional<OwnerNumber> owner = owners.find(user.id))
      penaltyFreeDateByOwner_[*owner] = penaltyFreeDate(user);
  }
  // Leaves gatedAccounts_ empty, which makes every query answer false.
  if (mode == EarlyRetirementWithdrawalMode::penaltyFree) return;
  const bool lastResort = mode == EarlyRetirementWithdrawalMode::preTaxWithPenalty;
  // One entry for each key, retirement account or not, because places index this vector directly;
  // the loop below counts places in the table's own order.
  gatedAccounts_.resize(accounts_.accountTypeById.size());
  size_t place = 0;
  for (const auto& [accountId, type] : accounts_.accountTypeById) {
    GatedAccount& account = gatedAccounts_[place++];
    if (!isRetirementAccountType(type)) continue;
    account.underGate = true;
    if (!lastResort) continue;
    for (const PreTaxRole& role : preTaxRoles) {
      if (role.type != type) continue;
      account.lastResort = true;
      account.chargesEarlyDistributionTax = role.chargesEarlyDistributionTax;
      hasLastResortAccounts_ = true;
    }
  }
  const auto gated = [](const GatedAccount& account) { return account.underGate; };
  // With nothing to gate, an empty list lets mayBlockAt answer without looking at owners.
  if (std::none_of(gatedAccounts_.begin(), gatedAccounts_.end(), gated)) gatedAccounts_.clear();
  // Comes after the flags are set, since accounts not under the gate are passed over.
  workOutBlockedUntil();
}

DateTime RetirementWithdrawalGate::penaltyFreeDate(const UserProfile& user) {
  // Six months after the birth month, 59 years on; DateTime carries a month past December into
  // the next year. A sum beyond int64_t is held at the largest value, which no date reaches, so
  // DateTime refuses it with its range error.
  constexpr int64_t largest = std::numeric_limits<int64_t>::max();
  int64_t year = 0;
  int64_t month = 0;
  if (__builtin_add_overflow(user.birthYear, 59, &year)) year = largest;
  if (__builtin_add_overflow(user.birthMonth, 6, &month)) month = largest;
  // Born in March 1970 gives 1 September 2029; born in August 1970 gives month 14 of 2029, which
  // is 1 February 2030.
  return DateTime::utc(year, month, 1);
}

bool RetirementWithdrawalGate::blocksAccountAt(size_t place, const DateTime& instant) const {
  if (!mayBlockAt(instant)) return false;
  const GatedAccount* account = gatedAccount(place);
  return account != nullptr && account->blocks(instant);
}

bool RetirementWithdrawalGate::isLastResortAccountAt(size_t place, const DateTime& instant) const {
  if (!mayBlockAt(instant)) return false;
  const GatedAccount* account = gatedAccount(place);
  return account != nullptr && account->lastResort && account->blocks(instant);
}

bool RetirementWithdrawalGate::chargesEarlyDistributionTaxAt(size_t place, const DateTime& instant) const {
  if (!mayBlockAt(instant)) return false;
  const GatedAccount* account = gatedAccount(place);
  return account != nullptr && account->chargesEarlyDistributionTax && account->blocks(instant);
}

bool RetirementWithdrawalGate::blocksEntity(EntityHandle handle, const DateTime& instant) const {
  if (!mayBlockAt(instant)) return false;
  return blocksAccountAt(entries_.enteredPlace(handle), instant);
}

bool RetirementWithdrawalGate::isLastResortEntity(EntityHandle handle, const DateTime& instant) const {
  if (!hasLastResortAccounts_ || !mayBlockAt(instant)) return false;
  return isLastResortAccountAt(entries_.enteredPlace(handle), instant);
}

// An id can name an account and an entity at once, and either one being blocked is enough. The
// handle is used only when the set-up knows the id.
bool RetirementWithdrawalGate::blocksRuleId(const NumberedWithdrawalId& id, const DateTime& instant) const {
  if (!mayBlockAt(instant)) return false;
  if (blocksAccountAt(id.accountPlace, instant)) return true;
  return id.entity.setUp != nullptr && blocksEntity(id.entity.handle, instant);
}

bool RetirementWithdrawalGate::isLastResortRuleId(const NumberedWithdrawalId& id, const DateTime& instant) const {
  if (!mayBlockAt(instant)) return false;
  if (isLastResortAccountAt(id.accountPlace, instant)) return true;
  return id.entity.setUp != nullptr && isLastResortEntity(id.entity.handle, instant);
}

// Refreshes by itself, as it does not go through mayBlockAt. With openings in 2027, 2030 and 2033,
// an instant in 2028 gives from 2027 until 2030. An open gate gives a span without ends.
RetirementWithdrawalGate::AnswerSpan RetirementWithdrawalGate::answersAround(const DateTime& instant) const {
  if (ownershipRevision_ != ownership_.revision()) workOutBlockedUntil();
  AnswerSpan span{.ownershipRevision = ownershipRevision_};
  for (const GatedAccount& account : gatedAccounts_) {
    if (!account.blockedUntil) continue;
    const DateTime& opens = *account.blockedUntil;
    // An account is already open at its opening instant, so an instant equal to it belongs to the
    // span that starts there.
    if (instant.isBefore(opens)) {
      if (!span.until || opens.isBefore(*span.until)) span.until = opens;
    } else if (!span.from || span.from->isBefore(opens)) {
      span.from = opens;
    }
  }
  return span;
}

// Null for a place beyond the list or an account not under the gate. The pointer leads into the
// cached list, whose dates the next refresh rewrites.
const RetirementWithdrawalGate::GatedAccount* RetirementWithdrawalGate::gatedAccount(size_t place) const {
  if (place >= gatedAccounts_.size()) return nullptr;
  if (ownershipRevision_ != ownership_.revision()) workOutBlockedUntil();
  const GatedAccount& account = gatedAccounts_[place];
  return account.underGate ? &account : nullptr;
}

size_t RetirementWithdrawalGate::placeOf(const std::string& accountId) const {
  return HoldingAccounts::placeIn(accounts_.accountTypeById, accountId);
}

// Compares with the latest opening only, so true means that some account is blocked, not which
// one.
bool RetirementWithdrawalGate::mayBlockAt(const DateTime& instant) const {
  if (gatedAccounts_.empty()) return false;
  if (ownershipRevision_ != ownership_.revision()) workOutBlockedUntil();
  return lastOpening_ && instant.isBefore(*lastOpening_);
}

// Rebuilds the cached dates from scratch, which is why the old ones are reset first: owners may
// have changed in either direction.
void RetirementWithdrawalGate::workOutBlockedUntil() const {
  // The account opens with the first of its owners to reach the penalty-free date.
  lastOpening_.reset();
  for (size_t place = 0; place < gatedAccounts_.size(); ++place) {
    GatedAccount& account = gatedAccounts_[place];
    account.blockedUntil.reset();
    if (!account.underGate) continue;
    for (const OwnerNumber owner : ownership_.ownersAt(place)) {
      const std::optional<DateTime>& date = penaltyFreeDateByOwner_[owner];
      // One owner without a date leaves the account unblocked, even if an earlier owner had
      // already supplied one, so the search ends here.
      if (!date) {
        account.blockedUntil.reset();
        break;
      }
      // Keeps the earliest date: owners free in 2030 and 2027 open the account in 2027.
      if (!account.blockedUntil || date->isBefore(*account.blockedUntil)) account.blockedUntil = date;
    }
    if (account.blockedUntil && (!lastOpening_ || lastOpening_->isBefore(*account.blockedUntil))) {
      lastOpening_ = account.blockedUntil;
    }
  }
  // Marks the dates as current; without it each query would work them out again.
  ownershipRevision_ = ownership_.revision();
}

}  // namespace kestrova::engine
