#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/state/date_anchor.h"
#include "engine/state/entity.h"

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
  explicit FlowEntity(EntityKind kind) : Entity(kind) {}

  void applyPatch(const FlowPatch& patch);

  // Takes the fields every flow has from an income's or an expense's constructor arguments.
  template <typename Params>
  void assignFlowFields(Params& p) {
    id = std::move(p.id);
    name = std::move(p.name);
    value = p.value;
    inflationAdjustedValue = p.inflationAdjustedValue.value_or(p.value);
    generatedFrom = std::move(p.generatedFrom);
    eventFrequency = p.frequency;
    startDate = p.startDate;
    endDate = p.endDate;
    annualAmount = p.annualAmount;
    ownerId = std::move(p.ownerId);
    annualGrowthRate = p.annualGrowthRate;
    isInflationAdjusted = p.isInflationAdjusted;
    inflationBaseDate = p.inflationBaseDate;
    startAnchor = std::move(p.startAnchor);
    endAnchor = std::move(p.endAnchor);
  }
};

}  // namespace kestrova::engine
