#pragma once

#include <array>
#include <cstddef>

#include "engine/runner/setup/derived_entity_kind.h"
#include "engine/runner/state/preview_derived_slot.h"

namespace kestrova::engine {

// The derived entity the full valuation makes for the amount of each slot, in the slots' order.
inline constexpr std::array<DerivedEntityKind, 5> yieldSlotKinds{{
    {"interest", "Interest", EntityType::interest, Frequency::monthly},
    {"capital_gain", "Capital Gain", EntityType::capitalGain, Frequency::monthly},
    {"dividend", "Dividend", EntityType::dividend, Frequency::monthly},
    {"bond_interest", "Bond Interest", EntityType::interest, Frequency::monthly},
    {"bond_price_change", "Bond Price Change", EntityType::capitalGain, Frequency::monthly},
}};

inline const DerivedEntityKind& yieldSlotKind(PreviewDerivedSlot slot) {
  return yieldSlotKinds[static_cast<size_t>(slot)];
}

}  // namespace kestrova::engine
