#pragma once

#include <string>
#include <string_view>

#include "engine/runner/state/derived_entity_labels.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// A stock holding whose account has no cash of its own pays its dividends out into a cash entity
// of its own, under the holding's id with this suffix.
inline constexpr std::string_view dividendPayoutCashSuffix = "cash_from_dividend";

inline std::string dividendPayoutCashId(const Entity& holding) {
  return DerivedEntityLabels::of(holding).id(dividendPayoutCashSuffix);
}

}  // namespace kestrova::engine
