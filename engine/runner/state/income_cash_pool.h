#pragma once

#include <optional>

#include "engine/runner/state/run_entities.h"

namespace kestrova::engine {

// The cash entity that catches deposits when no cash accepts them.
inline constexpr const char* incomeCashPoolId = "income_pool";

// The entry of the income cash pool among `entities`, found by its number; none while they hold
// no pool.
inline std::optional<EntityHandle> incomeCashPoolIn(const RunEntities& entities) {
  const std::optional<EntityHandle> handle = entities.handles().findIncomeCashPool();
  return handle && entities.holds(*handle) ? handle : std::nullopt;
}

}  // namespace kestrova::engine
