#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// The holding a period's yields of one kind come from, as valued or sold: what a summary reads of
// the entity each of them stands for, but its value. That entity is derived from `holding`, with
// the id "<holding id>_<idEnding>". A run keeps one per holding and kind, not one per yield.
struct PeriodYieldSource {
  // Interest, capital gain or dividend.
  EntityType type = EntityType::interest;
  // A text that lives as long as the program.
  std::string_view idEnding;
  EntityPtr holding;
  // The same for every source of the holding in one run, and for no other holding's.
  uint32_t holdingKey = 0;
  // The type of the nearest cash, bond or stock holding among `holding` and its ancestors.
  std::optional<EntityType> sourceType;
  // Whether the entity is a sale's gain.
  bool saleGain = false;

  static PeriodYieldSource of(EntityType type, std::string_view idEnding, EntityPtr holding, uint32_t holdingKey);
};

// Whether two id endings read the same. They come from a few fixed texts: the same text is nearly
// always the same characters, which answer without reading them.
inline bool sameIdEnding(std::string_view ending, std::string_view other) {
  return (ending.data() == other.data() && ending.size() == other.size()) || ending == other;
}

// What a holding earned at one valuation, or realised in one sale, kept as the figures a summary
// reads by a run that makes no derived entity for it.
struct PeriodHoldingYield {
  // Its place among the period's derived entities: just before the one at this index.
  size_t before = 0;
  // Its source's place among the run's yield sources.
  uint32_t source = 0;
  double value = 0;
};

// The tax bucket of the account the entities of a yield source belong to; none when no account is
// found.
using YieldBucketResolver = std::function<std::optional<WithdrawalAccountBucket>(const PeriodYieldSource&)>;

}  // namespace kestrova::engine
