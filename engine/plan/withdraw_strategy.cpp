/*
 * Writes a withdrawal strategy as JSON: a type key that names its kind, then its ordered list.
 */
#include "engine/plan/withdraw_strategy.h"

namespace kestrova::engine {

Json ByTaxBucketWithdrawStrategy::toJson() const {
  Json buckets = Json::array();
  for (const WithdrawalAccountBucket bucket : bucketOrder) buckets.push_back(jsonName(bucket));
  return Json{{"type", typeName}, {"bucketOrder", std::move(buckets)}};
}

Json ByAccountOrderWithdrawStrategy::toJson() const {
  return Json{{"type", typeName}, {"orderedIds", orderedIds}};
}

Json toJson(const WithdrawStrategy& strategy) {
  // Calls toJson on the kind held, so each kind in the variant must have that method.
  return std::visit([](const auto& kind) { return kind.toJson(); }, strategy);
}

}  // namespace kestrova::engine
