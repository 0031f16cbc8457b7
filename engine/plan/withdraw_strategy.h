#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/withdrawal_account_bucket.h"

namespace kestrova::engine {

// Draws from the tax buckets in the given order.
struct ByTaxBucketWithdrawStrategy {
  static constexpr std::string_view typeName = "byTaxBucket";

  std::vector<WithdrawalAccountBucket> bucketOrder{WithdrawalAccountBucket::cash, WithdrawalAccountBucket::taxable,
                                                   WithdrawalAccountBucket::taxDeferred,
                                                   WithdrawalAccountBucket::taxFree};

  // {"type": "byTaxBucket", "bucketOrder": [bucket names]}
  Json toJson() const;
  bool operator==(const ByTaxBucketWithdrawStrategy&) const = default;
};

// Draws from the listed accounts in the given order.
struct ByAccountOrderWithdrawStrategy {
  static constexpr std::string_view typeName = "byAccountOrder";

  std::vector<std::string> orderedIds;

  // {"type": "byAccountOrder", "orderedIds": [ids]}
  Json toJson() const;
  bool operator==(const ByAccountOrderWithdrawStrategy&) const = default;
};

// The order of accounts or tax buckets a withdrawal draws from.
using WithdrawStrategy = std::variant<ByTaxBucketWithdrawStrategy, ByAccountOrderWithdrawStrategy>;

// The strategy object of whichever kind `strategy` is.
Json toJson(const WithdrawStrategy& strategy);

}  // namespace kestrova::engine
