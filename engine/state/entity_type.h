#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The closed list of things a run values or moves money through. Holdings and the flows they
// derive come first (0 to 5); the order is compared.
enum class EntityType { cash, bond, stock, dividend, interest, capitalGain, asset, debt, income, salary, expense };

inline constexpr EnumNames<EntityType, 11> entityTypeNames{
    "EntityType",
    {"cash", "bond", "stock", "dividend", "interest", "capitalGain", "asset", "debt", "income", "salary", "expense"}};

inline std::string_view jsonName(EntityType value) {
  return entityTypeNames.name(value);
}
inline std::string textForm(EntityType value) {
  return entityTypeNames.textForm(value);
}
inline std::optional<EntityType> parseEntityType(std::string_view text) {
  return entityTypeNames.parse(text);
}

// The kind and a human-readable description of an entity.
struct EntityMeta {
  EntityType type;
  std::string_view description;

  bool operator==(const EntityMeta&) const = default;
};

}  // namespace kestrova::engine
