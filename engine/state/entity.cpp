/*
 * Implements comparison, hashing and net-worth sums over the fields that all entities share.
 * Equality and entityHash cover the same fields and must change together, or equal entities could
 * hash differently. generatedFrom is left out of both.
 */
#include "engine/state/entity.h"

#include <functional>

#include "engine/base/hash_combine.h"

namespace kestrova::engine {
namespace {

void combine(size_t& seed, size_t value) {
  seed = hashCombine(seed, value);
}

// The low bits are flipped differently for UTC and local dates, so the same instant in both forms
// usually hashes apart.
size_t dateHash(const std::optional<DateTime>& date) {
  if (!date) return 0;
  return std::hash<int64_t>{}(date->microsecondsSinceEpoch()) ^ (date->isUtc() ? 1 : 2);
}

}  // namespace

bool Entity::operator==(const Entity& other) const {
  // The shortcut also makes an entity equal to itself when an amount is NaN.
  if (this == &other) return true;
  return kind_ == other.kind_ && id == other.id && name == other.name && value == other.value &&
         inflationAdjustedValue == other.inflationAdjustedValue && eventFrequency == other.eventFrequency &&
         startDate == other.startDate && endDate == other.endDate;
}

size_t entityHash(const Entity& entity) {
  size_t seed = std::hash<EntityKind>{}(entity.kind());
  combine(seed, std::hash<std::string>{}(entity.id));
  combine(seed, std::hash<std::string>{}(entity.name));
  combine(seed, std::hash<double>{}(entity.value));
  combine(seed, std::hash<double>{}(entity.inflationAdjustedValue));
  combine(seed, static_cast<size_t>(entity.eventFrequency));
  combine(seed, dateHash(entity.startDate));
  combine(seed, dateHash(entity.endDate));
  return seed;
}

// The member pointer selects which amount is summed; an empty list gives 0.
double netWorthOf(const std::vector<EntityPtr>& entities, double Entity::*amount) {
  double total = 0.0;
  for (const EntityPtr& entity : entities) total += netWorthShare(*entity, (*entity).*amount);
  return total;
}

EntityPtr withInflationAdjustedValue(const Entity& entity, double inflationAdjustedValue) {
  // clone returns a mutable copy, which is changed before it is handed out as const.
  auto copy = entity.clone();
  copy->inflationAdjustedValue = inflationAdjustedValue;
  return copy;
}

}  // namespace kestrova::engine
