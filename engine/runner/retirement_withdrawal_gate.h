#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/early_retirement_withdrawal_mode.h"
#include "engine/runner/account_ownership.h"
#include "engine/runner/account_tables.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// Keeps a run out of retirement accounts before their owners may draw on them without penalty.
// Reads the run's tables and ownership, so owners that change with a death are seen at once.
class RetirementWithdrawalGate {
public:
  // Open for penaltyFree; for preTaxWithPenalty pre-tax accounts serve when nothing else is left.
  RetirementWithdrawalGate(const AccountTables& accounts, const AccountOwnership& ownership,
                           EarlyRetirementWithdrawalMode mode, std::vector<UserProfile> users);

  // The first day, 00:00 UTC, of the month in which the user turns 59 and a half.
  static DateTime penaltyFreeDate(const UserProfile& user);

  // A retirement account whose owners are all household members before their penalty-free
  // dates at `instant`. A joint account opens with its first owner to reach the date.
  bool blocksAccount(const std::string& accountId, const DateTime& instant) const;
  // blocksAccount for the account the entity is held in; false for an entity of no account.
  bool blocksEntity(const std::string& entityId, const DateTime& instant) const;
  // A pre-tax account that may only be drawn once nothing else is left, while it is blocked.
  bool isLastResortAccount(const std::string& accountId, const DateTime& instant) const;
  bool isLastResortEntity(const std::string& entityId, const DateTime& instant) const;
  // A draw from the account at `instant` owes the early-distribution tax.
  bool chargesEarlyDistributionTax(const std::string& accountId, const DateTime& instant) const;
  bool hasLastResortAccounts() const { return !lastResortAccountIds_.empty(); }

private:
  const std::string* accountIdOfEntity(const std::string& entityId) const;

  const AccountTables& accounts_;
  const AccountOwnership& ownership_;
  bool enabled_;
  std::unordered_map<std::string, DateTime> penaltyFreeDateByUserId_;
  std::unordered_set<std::string> retirementAccountIds_;
  std::unordered_set<std::string> lastResortAccountIds_;
  std::unordered_set<std::string> earlyDistributionTaxAccountIds_;
};

}  // namespace kestrova::engine
