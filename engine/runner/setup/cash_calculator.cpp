/*
 * Values a cash holding over a span by compounding it at the cash interest rate. The rate look-up
 * and the growth sit in a static method that needs only a number, and the entity method wraps it:
 * it filters out other entities, then returns the advanced holding followed by the interest
 * earned.
 */
#include "engine/runner/setup/cash_calculator.h"

#include <memory>

#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/derived_entity_kind.h"
#include "engine/runner/setup/valuation_steps.h"

namespace kestrova::engine {
namespace {

constexpr DerivedEntityKind interestKind{"interest", "Interest", EntityType::interest, Frequency::monthly};

}  // namespace

CompoundResult CashCalculator::accrue(ValuationSteps& steps, const TimeSpan& span,
                                      const std::vector<FinancialAssumption>& assumptions, double value) {
  // Throws when the list has no cash interest rate, since there is no fallback.
  const double rate = requiredAssumptionOfType(assumptions, AssumptionKind::cashInterestRate).annualRate;
  return steps.compound(span, rate).applyTo(value);
}

std::vector<EntityPtr> CashCalculator::transformWithTime(ValuationSteps& steps, const EntityPtr& entity,
                                                         const TimeSpan& span,
                                                         const std::vector<FinancialAssumption>& assumptions,
                                                         const DateTime& /*to*/, const DateTime& /*from*/) const {
  const BasicEntity* holding = holdingOfType(entity, EntityType::cash);
  // Comes before the rate is looked up, so other entities need no cash rate.
  if (holding == nullptr) return {};
  const CompoundResult result = accrue(steps, span, assumptions, holding->value);
  EntityPtr advanced = std::make_shared<const BasicEntity>(holding->copyWith({.value = result.balance}));
  std::vector<EntityPtr> entities{advanced};
  // The interest points at the advanced holding as its origin. Growth of zero adds no entity.
  appendDerivedEntity(entities, DerivedEntityLabels::of(*holding), interestKind, result.growth, advanced);
  return entities;
}

}  // namespace kestrova::engine
