/*
 * Builds the simple holdings and flows, each with a description fixed by its type. The named
 * factories and create differ only in the type and frequency they pass on; all end in the one
 * constructor, which looks the description up, so an unsupported type throws and yields no entity.
 * copyWith makes changed copies and leaves the original as it was.
 */
#include "engine/state/basic_entity.h"

#include <utility>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// The views point at string literals, so an entity can keep one without owning its text. A new
// basic type needs a case here, or building it throws.
std::string_view holdingDescription(EntityType type) {
  switch (type) {
    case EntityType::cash: return "Cash";
    case EntityType::bond: return "Bond";
    case EntityType::stock: return "Stock";
    case EntityType::dividend: return "Dividend";
    case EntityType::interest: return "Interest";
    case EntityType::capitalGain: return "Capital Gain";
    default: throw ArgumentError("Unsupported entity type: " + textForm(type));
  }
}

}  // namespace

BasicEntity::BasicEntity(EntityType type, std::string id_, std::string name_, double value_, Frequency frequency,
                         EntityPtr generatedFrom_)
    : Entity(EntityKind::basic, type), description_(holdingDescription(type)) {
  // These members belong to the Entity base, which a derived class's initializer list cannot name,
  // so they are assigned in the body.
  id = std::move(id_);
  name = std::move(name_);
  value = value_;
  // An entity made with value 100 also starts with an inflation-adjusted value of 100.
  inflationAdjustedValue = value_;
  generatedFrom = std::move(generatedFrom_);
  eventFrequency = frequency;
}

BasicEntity BasicEntity::cash(std::string id, std::string name, double value, Frequency frequency,
                              EntityPtr generatedFrom) {
  return {EntityType::cash, std::move(id), std::move(name), value, frequency, std::move(generatedFrom)};
}

BasicEntity BasicEntity::bond(std::string id, std::string name, double value, Frequency frequency,
                              EntityPtr generatedFrom) {
  return {EntityType::bond, std::move(id), std::move(name), value, frequency, std::move(generatedFrom)};
}

BasicEntity BasicEntity::stock(std::string id, std::string name, double value, Frequency frequency,
                               EntityPtr generatedFrom) {
  return {EntityType::stock, std::move(id), std::move(name), value, frequency, std::move(generatedFrom)};
}

BasicEntity BasicEntity::dividend(std::string id, std::string name, double value, Frequency frequency,
                                  EntityPtr generatedFrom) {
  return {EntityType::dividend, std::move(id), std::move(name), value, frequency, std::move(generatedFrom)};
}

BasicEntity BasicEntity::interest(std::string id, std::string name, double value, Frequency frequency,
                                  EntityPtr generatedFrom) {
  return {EntityType::interest, std::move(id), std::move(name), value, frequency, std::move(generatedFrom)};
}

BasicEntity BasicEntity::capitalGain(std::string id, std::string name, double value, Frequency frequency,
                                     EntityPtr generatedFrom) {
  return {EntityType::capitalGain, std::move(id), std::move(name), value, frequency, std::move(generatedFrom)};
}

BasicEntity BasicEntity::create(EntityType type, std::string id, std::string name, double value,
                                EntityPtr generatedFrom) {
  // Monthly holds here even for types whose own factory defaults otherwise, such as dividend
  // (quarterly) and capitalGain (annual).
  return {type, std::move(id), std::move(name), value, Frequency::monthly, std::move(generatedFrom)};
}

BasicEntity BasicEntity::copyWith(const BasicEntityPatch& patch) const {
  BasicEntity copy = *this;
  // The test is for presence, not for zero, so a patch value of 0 is applied.
  if (patch.value) copy.value = *patch.value;
  if (patch.inflationAdjustedValue) copy.inflationAdjustedValue = *patch.inflationAdjustedValue;
  // An absent date means keep the old one, so a patch can move a date but cannot clear it.
  if (patch.startDate) copy.startDate = patch.startDate;
  if (patch.endDate) copy.endDate = patch.endDate;
  return copy;
}

}  // namespace kestrova::engine
