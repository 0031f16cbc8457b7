#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// What a holding earned at one valuation, or realised in one sale, kept as the figures a summary
// reads by a run that makes no derived entity for it. The entity it stands for is derived from
// `holding`, with the id "<holding id>_<idEnding>".
struct PeriodHoldingYield {
  // Its place among the period's derived entities: just before the one at this index.
  size_t before = 0;
  // Interest, capital gain or dividend.
  EntityType type = EntityType::interest;
  // A text that lives as long as the program.
  std::string_view idEnding;
  double value = 0;
  // The holding as valued or sold.
  EntityPtr holding;
  // The same for every yield of the holding in one run, and for no other holding's.
  uint32_t holdingKey = 0;
};

// The tax bucket of the account a yield's entity belongs to; none when no account is found.
using YieldBucketResolver = std::function<std::optional<WithdrawalAccountBucket>(const PeriodHoldingYield&)>;

}  // namespace kestrova::engine
