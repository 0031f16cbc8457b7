#pragma once

#include <QString>
#include <string>
#include <vector>

#include "engine/plan/expense_withdrawal_policy.h"

// What the withdrawal policy card holds of a plan's withdrawal policy, and the policy it makes.
// Pure.
namespace kestrova::ui {

struct WithdrawalPolicyDraft {
  bool byTaxBucket = true;
  std::vector<engine::WithdrawalAccountBucket> bucketOrder;
  std::vector<std::string> accountOrder;
  bool allowSell = false;
  bool allowProportional = false;
  engine::EarlyRetirementWithdrawalMode earlyRetirementMode = engine::EarlyRetirementWithdrawalMode::blocked;

  bool operator==(const WithdrawalPolicyDraft&) const = default;
};

// The stored order's ids that are still accounts, in their order, then every account it lacks,
// in the accounts' order.
std::vector<std::string> sanitizedAccountOrder(const std::vector<std::string>& ids,
                                               const std::vector<std::string>& accountIds);

// The draft of the policy; an account order made to fit `accountIds`.
WithdrawalPolicyDraft withdrawalPolicyDraftOf(const engine::ExpenseWithdrawalPolicy& policy,
                                              const std::vector<std::string>& accountIds);

// The host's policy with the draft's strategy, switches and early-withdrawal mode; whatever the
// card does not show is kept.
engine::ExpenseWithdrawalPolicy withdrawalPolicyOf(const WithdrawalPolicyDraft& draft,
                                                   const engine::ExpenseWithdrawalPolicy& host);

// "By tax bucket · Cash → Taxable → Tax-Deferred → Tax-Free", or "By account order · " and the
// accounts' names (an id without a name shows itself).
QString withdrawalPolicySummary(const WithdrawalPolicyDraft& draft, const std::vector<std::string>& accountIds,
                                const std::vector<QString>& accountNames);

// The name at the id's place, or the id itself.
QString accountNameForId(const std::string& id, const std::vector<std::string>& accountIds,
                         const std::vector<QString>& accountNames);

}  // namespace kestrova::ui
