/*
 * Finds the kind of holding an entity descends from by walking up its generatedFrom links.
 */
#include "engine/results/holding_source_type.h"

#include <cstdint>

namespace kestrova::engine {
namespace {

constexpr int64_t maxSourceAncestors = 6;

}  // namespace

bool isHoldingSourceType(EntityType type) {
  return type == EntityType::cash || type == EntityType::bond || type == EntityType::stock;
}

std::optional<EntityType> holdingSourceTypeFrom(const Entity* parent) {
  const Entity* ancestor = parent;
  // `parent` is level 1, so at most five entities above it are looked at; null gives none.
  for (int64_t level = 1; ancestor != nullptr && level <= maxSourceAncestors;
       ancestor = ancestor->generatedFrom.get(), ++level) {
    const EntityType type = ancestor->entityType();
    if (isHoldingSourceType(type)) return type;
  }
  return std::nullopt;
}

}  // namespace kestrova::engine
