#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The derived amounts a settlement preview keeps per holding while it values accruals.
enum class PreviewDerivedSlot { cashInterest, stockGain, stockDividend, bondInterest, bondPriceChange };

// The text form keeps the leading underscore of the library-private name ("_PreviewDerivedSlot.stockGain").
inline constexpr EnumNames<PreviewDerivedSlot, 5> previewDerivedSlotNames{
    "_PreviewDerivedSlot", {"cashInterest", "stockGain", "stockDividend", "bondInterest", "bondPriceChange"}};

inline std::string_view jsonName(PreviewDerivedSlot value) {
  return previewDerivedSlotNames.name(value);
}
inline std::string textForm(PreviewDerivedSlot value) {
  return previewDerivedSlotNames.textForm(value);
}
inline std::optional<PreviewDerivedSlot> parsePreviewDerivedSlot(std::string_view text) {
  return previewDerivedSlotNames.parse(text);
}

}  // namespace kestrova::engine
