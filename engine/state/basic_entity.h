#pragma once

#include <memory>

#include <optional>
#include <string>
#include <string_view>

#include "engine/state/entity.h"

namespace kestrova::engine {

struct BasicEntityPatch {
  std::optional<double> value;
  std::optional<double> inflationAdjustedValue;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
};

// A holding inside an account (cash, bond, stock) or a flow derived from one (dividend,
// interest, capital gain). Its frequency is always its event frequency.
class BasicEntity : public Entity {
 public:
  static BasicEntity cash(std::string id, std::string name, double value, Frequency frequency = Frequency::monthly,
                          EntityPtr generatedFrom = nullptr);
  static BasicEntity bond(std::string id, std::string name, double value, Frequency frequency,
                          EntityPtr generatedFrom = nullptr);
  static BasicEntity stock(std::string id, std::string name, double value, Frequency frequency,
                           EntityPtr generatedFrom = nullptr);
  static BasicEntity dividend(std::string id, std::string name, double value,
                              Frequency frequency = Frequency::quarterly, EntityPtr generatedFrom = nullptr);
  static BasicEntity interest(std::string id, std::string name, double value, Frequency frequency = Frequency::monthly,
                              EntityPtr generatedFrom = nullptr);
  static BasicEntity capitalGain(std::string id, std::string name, double value,
                                 Frequency frequency = Frequency::annual, EntityPtr generatedFrom = nullptr);

  // A holding or derived flow of `type` (cash to capitalGain), always monthly. Any other type
  // throws ArgumentError.
  static BasicEntity create(EntityType type, std::string id, std::string name, double value,
                            EntityPtr generatedFrom = nullptr);

  std::shared_ptr<Entity> clone() const override { return std::make_shared<BasicEntity>(*this); }
  EntityMeta meta() const override { return {entityType(), description_}; }
  Frequency frequency() const { return eventFrequency; }

  // Replacing the value keeps the inflation-adjusted value.
  BasicEntity copyWith(const BasicEntityPatch& patch) const;

  static bool classof(const Entity& entity) { return entity.kind() == EntityKind::basic; }

  // A holding or derived flow of `type` (cash to capitalGain) at `frequency`.
  BasicEntity(EntityType type, std::string id, std::string name, double value, Frequency frequency,
              EntityPtr generatedFrom = nullptr);

 private:
  // The description of meta(); its type is the entity's own.
  std::string_view description_;
};

}  // namespace kestrova::engine
