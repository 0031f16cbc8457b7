/*
 * Decides whether a retirement account is still closed to withdrawals because of its owners' ages.
 * The constructor sorts the accounts into sets by type and works out each user's date once; the
 * queries combine these with the ownership as it stands at the call. blocksAccount is the base
 * test: the last-resort and tax answers hold only while it does, so both end when the account
 * opens.
 */
#include "engine/runner/retirement_withdrawal_gate.h"

#include <limits>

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

// Depends on the order of the enum: a type declared between rothIRA and roth457b counts as a
// retirement type.
bool isRetirementAccountType(InvestmentAccountType type) {
  return type >= InvestmentAccountType::rothIRA && type <= InvestmentAccountType::roth457b;
}

}  // namespace

RetirementWithdrawalGate::RetirementWithdrawalGate(const AccountTables& accounts, const AccountOwnership& ownership,
                                                   EarlyRetirementWithdrawalMode mode, std::vector<UserProfile> users)
    : accounts_(accounts), ownership_(ownership), enabled_(mode != EarlyRetirementWithdrawalMode::penaltyFree) {
  const bool lastResort = mode == EarlyRetirementWithdrawalMode::preTaxWithPenalty;
  // When two users share an id, the later one's date wins.
  for (const UserProfile& user : users) penaltyFreeDateByUserId_.insert_or_assign(user.id, penaltyFreeDate(user));
  // The types are read once, here, so an account added to the table later is not blocked.
  for (const auto& [accountId, type] : accounts_.accountTypeById) {
    if (isRetirementAccountType(type)) retirementAccountIds_.insert(accountId);
    // Only preTaxWithPenalty goes on to the roles; in the other modes the last two sets stay
    // empty.
    if (!enabled_ || !lastResort) continue;
    for (const PreTaxRole& role : preTaxRoles) {
      if (role.type != type) continue;
      lastResortAccountIds_.insert(accountId);
      if (role.chargesEarlyDistributionTax) earlyDistributionTaxAccountIds_.insert(accountId);
    }
  }
}

DateTime RetirementWithdrawalGate::penaltyFreeDate(const UserProfile& user) {
  // Six months after the birth month, 59 years on; DateTime carries a month past December into
  // the next year. A sum beyond int64_t is held at the largest value, which no date reaches, so
  // DateTime refuses it with its range error.
  constexpr int64_t largest = std::numeric_limits<int64_t>::max();
  int64_t year = 0;
  int64_t month = 0;
  // Born in August 1965: year 2024 and month 14, which carries to February 1, 2025.
  if (__builtin_add_overflow(user.birthYear, 59, &year)) year = largest;
  if (__builtin_add_overflow(user.birthMonth, 6, &month)) month = largest;
  return DateTime::utc(year, month, 1);
}

bool RetirementWithdrawalGate::blocksAccount(const std::string& accountId, const DateTime& instant) const {
  if (!enabled_ || !retirementAccountIds_.contains(accountId)) return false;
  const AccountOwnership::OwnerIds* owners = ownership_.ownerIdsById().find(accountId);
  // With no known owner there is no age to wait for, so the account is open.
  if (owners == nullptr || owners->empty()) return false;
  for (const std::string& ownerId : *owners) {
    const auto date = penaltyFreeDateByUserId_.find(ownerId);
    // One owner from outside the household, or one who has reached the date, opens the account.
    // The date itself counts as reached: for February 1, 2025, January 31 still blocks and
    // February 1 does not.
    if (date == penaltyFreeDateByUserId_.end() || !instant.isBefore(date->second)) return false;
  }
  return true;
}

bool RetirementWithdrawalGate::blocksEntity(const std::string& entityId, const DateTime& instant) const {
  if (!enabled_) return false;
  const std::string* accountId = accountIdOfEntity(entityId);
  return accountId != nullptr && blocksAccount(*accountId, instant);
}

bool RetirementWithdrawalGate::isLastResortAccount(const std::string& accountId, const DateTime& instant) const {
  return lastResortAccountIds_.contains(accountId) && blocksAccount(accountId, instant);
}

bool RetirementWithdrawalGate::isLastResortEntity(const std::string& entityId, const DateTime& instant) const {
  // Saves the account look-up when no account can be a last resort.
  if (lastResortAccountIds_.empty()) return false;
  const std::string* accountId = accountIdOfEntity(entityId);
  return accountId != nullptr && isLastResortAccount(*accountId, instant);
}

bool RetirementWithdrawalGate::chargesEarlyDistributionTax(const std::string& accountId,
                                                           const DateTime& instant) const {
  return earlyDistributionTaxAccountIds_.contains(accountId) && blocksAccount(accountId, instant);
}

const std::string* RetirementWithdrawalGate::accountIdOfEntity(const std::string& entityId) const {
  // Null when the entity is held in no account, which the callers take as not blocked.
  return accounts_.accountIdByEntityId.find(entityId);
}

}  // namespace kestrova::engine
