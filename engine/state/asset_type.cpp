/*
 * Serves the fixed description and default growth or loss rate of an asset type from a constant
 * table indexed by the enum value.
 */
#include "engine/state/asset_type.h"

#include <array>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

const std::array<AssetMeta, 5> rows{{
    {AssetType::house, "Residential or commercial property", 0.03, std::nullopt},
    {AssetType::vehicle, "Automobiles, boats, or other vehicles", std::nullopt, 0.15},
    {AssetType::jewelry, "Precious metals, gemstones, and luxury items", 0.02, std::nullopt},
    {AssetType::art, "Paintings, sculptures, and other collectible art", 0.05, std::nullopt},
    {AssetType::other, "Miscellaneous physical assets", std::nullopt, 0.1},
}};

}  // namespace

const AssetMeta& AssetMetaRegistry::getMeta(AssetType type) {
  const auto index = static_cast<size_t>(type);
  // A value cast from outside the enum fails the first test before the table is read; the second
  // catches a row out of enum order.
  if (index >= rows.size() || rows[index].type != type) {
    throw ArgumentError("No metadata found for asset type: " + textForm(type));
  }
  return rows[index];
}

}  // namespace kestrova::engine
