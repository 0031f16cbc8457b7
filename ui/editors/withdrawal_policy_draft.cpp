/*
 * Converts between the engine's withdrawal policy and the flat draft the card edits, and words the
 * draft as a summary. The draft holds an order for both strategies at once, while a policy stores
 * just the chosen one. Account orders are fitted to the current accounts on reading, so
 * withdrawalPolicyOf can write the draft's order as it stands.
 */
#include "ui/editors/withdrawal_policy_draft.h"

#include <QStringList>
#include <algorithm>
#include <variant>

#include "ui/text/enum_labels.h"

namespace kestrova::ui {

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Keeps the wanted order for accounts that exist, drops unknown and repeated ids, then appends the
// accounts it didn't mention. With ids {c, x, a, c} and accounts {a, b, c} the result is {c, a,
// b}.
std::vector<std::string> sanitizedAccountOrder(const std::vector<std::string>& ids,
                                               const std::vector<std::string>& accountIds) {
  std::vector<std::string> order;
  for (const std::string& id : ids) {
    if (contains(accountIds, id) && !contains(order, id)) order.push_back(id);
  }
  for (const std::string& id : accountIds) {
    if (!contains(order, id)) order.push_back(id);
  }
  return order;
}

WithdrawalPolicyDraft withdrawalPolicyDraftOf(const engine::ExpenseWithdrawalPolicy& policy,
                                              const std::vector<std::string>& accountIds) {
  // Starts with usable orders for both strategies: the engine's default buckets and the accounts
  // as listed. The stored strategy then replaces its own order, and the other keeps this default.
  // A policy without a strategy keeps both.
  WithdrawalPolicyDraft draft{.bucketOrder = engine::ByTaxBucketWithdrawStrategy{}.bucketOrder,
                              .accountOrder = sanitizedAccountOrder(accountIds, accountIds),
                              .allowSell = policy.allowSellNonCashIfInsufficient,
                              .allowProportional = policy.allowUseAllCashProportionally,
                              .earlyRetirementMode = policy.earlyRetirementWithdrawalMode};
  if (policy.withdrawStrategy) {
    if (const auto* buckets = std::get_if<engine::ByTaxBucketWithdrawStrategy>(&*policy.withdrawStrategy)) {
      draft.bucketOrder = buckets->bucketOrder;
    } else if (const auto* accounts = std::get_if<engine::ByAccountOrderWithdrawStrategy>(&*policy.withdrawStrategy)) {
      draft.byTaxBucket = false;
      draft.accountOrder = sanitizedAccountOrder(accounts->orderedIds, accountIds);
    }
  }
  return draft;
}

engine::ExpenseWithdrawalPolicy withdrawalPolicyOf(const WithdrawalPolicyDraft& draft,
                                                   const engine::ExpenseWithdrawalPolicy& host) {
  // Starts from the host's policy so that fields the draft doesn't hold survive. The order of the
  // strategy not chosen isn't written, so reading the result back gives the default for it.
  engine::ExpenseWithdrawalPolicy policy = host;
  if (draft.byTaxBucket) {
    policy.withdrawStrategy = engine::ByTaxBucketWithdrawStrategy{.bucketOrder = draft.bucketOrder};
  } else {
    policy.withdrawStrategy = engine::ByAccountOrderWithdrawStrategy{.orderedIds = draft.accountOrder};
  }
  policy.allowSellNonCashIfInsufficient = draft.allowSell;
  policy.allowUseAllCashProportionally = draft.allowProportional;
  policy.earlyRetirementWithdrawalMode = draft.earlyRetirementMode;
  return policy;
}

QString accountNameForId(const std::string& id, const std::vector<std::string>& accountIds,
                         const std::vector<QString>& accountNames) {
  const auto found = std::find(accountIds.begin(), accountIds.end(), id);
  const size_t index = static_cast<size_t>(found - accountIds.begin());
  // An unknown id, or a name list shorter than the ids, falls back to the id itself, so the index
  // below is always in range.
  if (found == accountIds.end() || index >= accountNames.size()) return QString::fromStdString(id);
  return accountNames[index];
}

QString withdrawalPolicySummary(const WithdrawalPolicyDraft& draft, const std::vector<std::string>& accountIds,
                                const std::vector<QString>& accountNames) {
  QStringList parts;
  if (draft.byTaxBucket) {
    // Follows the draft's order, so the arrows show which bucket is drawn first.
    for (const engine::WithdrawalAccountBucket bucket : draft.bucketOrder)
      parts << withdrawalAccountBucketLabel(bucket);
    return QStringLiteral("By tax bucket · ") + parts.join(QStringLiteral(" → "));
  }
  for (const std::string& id : draft.accountOrder) parts << accountNameForId(id, accountIds, accountNames);
  return QStringLiteral("By account order · ") + parts.join(QStringLiteral(" → "));
}

}  // namespace kestrova::ui
