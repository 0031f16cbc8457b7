#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/base/ordered_map.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

class Entity;
// Entities are immutable once handed on and shared freely; a derived entity shares its source.
using EntityPtr = std::shared_ptr<const Entity>;

// The concrete class of an entity, which each class's constructor sets so that `isa` and
// `dynCast` (state/casting.h) test a field instead of the type information. The entity type
// cannot serve: the federal tax computation of the tax layer calls itself an expense but is no
// Expense.
enum class EntityKind { basic, income, expense, asset, debt, federalTaxComputation };

// The common fields of everything a run values or moves money through. A changed entity is a
// new object made by the kind's copyWith.
class Entity {
 public:
  virtual ~Entity() = default;

  std::string id;
  std::string name;
  double value = 0;
  // The value in start-of-run money.
  double inflationAdjustedValue = 0;
  // The entity this one was derived from; takes no part in equality.
  EntityPtr generatedFrom;
  Frequency eventFrequency = Frequency::monthly;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;

  EntityKind kind() const { return kind_; }
  virtual EntityMeta meta() const = 0;
  // Kept apart from meta(): a run asks for every entity's type at every checkpoint, and the
  // virtual meta() builds a description too.
  EntityType entityType() const { return type_; }
  // A copy of the same concrete kind, for changing a field that every kind shares.
  virtual std::shared_ptr<Entity> clone() const = 0;

  // Same concrete kind and equal base fields (doubles by ordinary comparison, so a NaN value
  // is never equal); no kind adds fields of its own.
  bool operator==(const Entity& other) const;

 protected:
  Entity(EntityKind kind, EntityType type) : kind_(kind), type_(type) {}
  Entity(const Entity&) = default;
  Entity& operator=(const Entity&) = default;

 private:
  EntityKind kind_;
  // The type of meta().
  EntityType type_;
};

// An entity's share of a net worth: `amount` (its value or inflation-adjusted value), taken off
// for a debt, whose value is the positive balance owed.
inline double netWorthShare(const Entity& entity, double amount) {
  return entity.entityType() == EntityType::debt ? -amount : amount;
}

// The net worth of `entities`: each one's `amount` (its value or inflation-adjusted value), a
// debt's taken off.
double netWorthOf(const std::vector<EntityPtr>& entities, double Entity::*amount = &Entity::value);

// A copy of `entity` with its inflation-adjusted value replaced.
EntityPtr withInflationAdjustedValue(const Entity& entity, double inflationAdjustedValue);

// Hash of the fields that take part in equality, and of the concrete kind.
size_t entityHash(const Entity& entity);

}  // namespace kestrova::engine
