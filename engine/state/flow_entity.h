#pragma once

#include <optional>
#include <string>

#include "engine/state/date_anchor.h"
#include "engine/state/entity.h"
#include "engine/state/flow_params.h"

namespace kestrova::engine {

// The fields an income or an expense copy may replace. An omitted field is kept; the two flags
// remove an anchor.
struct FlowPatch {
  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<double> value;
  std::optional<double> inflationAdjustedValue;
  std::optional<EntityPtr> generatedFrom;
  std::optional<Frequency> frequency;
  std::optional<double> annualAmount;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  std::optional<DateAnchor> endAnchor;
  std::optional<DateTime> inflationBaseDate;
  bool clearStartAnchor = false;
  bool clearEndAnchor = false;
};

// What incomes and expenses share: a yearly amount paid at a frequency, owned by one member,
// growing or following inflation, with ends that may follow a member's retirement.
class FlowEntity : public Entity {
 public:
  double annualAmount = 0;
  std::optional<std::string> ownerId;
  std::optional<double> annualGrowthRate;
  bool isInflationAdjusted = false;
  std::optional<DateTime> inflationBaseDate;
  std::optional<DateAnchor> startAnchor;
  std::optional<DateAnchor> endAnchor;

  // The frequency of payment; always the event frequency.
  Frequency frequency() const { return eventFrequency; }

  static bool classof(const Entity& entity) {
    return entity.kind() == EntityKind::income || entity.kind() == EntityKind::expense;
  }

 protected:
  FlowEntity(EntityKind kind, EntityType type, FlowParams flow);

  void applyPatch(const FlowPatch& patch);
};

}  // namespace kestrova::engine
