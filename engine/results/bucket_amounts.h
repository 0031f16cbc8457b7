#pragma once

#include "engine/base/ordered_map.h"
#include "engine/plan/withdrawal_account_bucket.h"

namespace kestrova::engine {

// Amounts by withdrawal bucket, in the order the buckets first came.
using BucketAmounts = OrderedMap<WithdrawalAccountBucket, double>;

}  // namespace kestrova::engine
