#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

enum class AssetType { house, vehicle, jewelry, art, other };

inline constexpr EnumNames<AssetType, 5> assetTypeNames{"AssetType", {"house", "vehicle", "jewelry", "art", "other"}};

inline std::string_view jsonName(AssetType value) {
  return assetTypeNames.name(value);
}
inline std::string textForm(AssetType value) {
  return assetTypeNames.textForm(value);
}
inline std::optional<AssetType> parseAssetType(std::string_view text) {
  return assetTypeNames.parse(text);
}

// Default growth of an asset type, used when a financed asset has no rate of its own.
struct AssetMeta {
  AssetType type;
  std::string_view description;
  std::optional<double> defaultAppreciationRate;
  // A positive number means a loss of value.
  std::optional<double> defaultDepreciationRate;
};

struct AssetMetaRegistry {
  static const AssetMeta& getMeta(AssetType type);
};

}  // namespace kestrova::engine
