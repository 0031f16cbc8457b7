/*
 * Values a bond holding over a span and splits its gain into interest and price change. The rates
 * are looked up first, then the arguments are checked, the value is grown at the total return, and
 * the growth at the interest yield is divided out again to find the interest. The holding's new
 * state and the derived entities for the two parts come out as one list, holding first.
 */
#include "engine/runner/setup/bond_calculator.h"

#include <cmath>
#include <memory>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/derived_entity_kind.h"
#include "engine/runner/setup/valuation_steps.h"

namespace kestrova::engine {
namespace {

constexpr DerivedEntityKind bondInterestKind{"bond_interest", "Bond Interest", EntityType::interest,
                                             Frequency::monthly};
constexpr DerivedEntityKind bondPriceChangeKind{"bond_price_change", "Bond Price Change", EntityType::capitalGain,
                                                Frequency::annual};

}  // namespace

BondReturnResult BondCalculator::accrue(ValuationSteps& steps, const TimeSpan& span,
                                        const std::vector<FinancialAssumption>& assumptions, double value,
                                        std::string_view holdingId) {
  const double totalReturn = requiredAssumptionOfType(assumptions, AssumptionKind::bondYield).annualRate;
  const FinancialAssumption* interestYield = findLastAssumptionOfType(assumptions, AssumptionKind::bondInterestYield);
  // With a total return of 5 % and no interest yield, both rates are 5 % and the whole gain is
  // interest. At -3 % the interest rate becomes 0, so the whole loss is price change.
  const double interestRate = interestYield ? interestYield->annualRate : maxKeepNan(totalReturn, 0);
  return computeBondReturns(steps, span, interestRate, value, totalReturn, holdingId);
}

BondReturnResult BondCalculator::computeBondReturns(ValuationSteps& steps, const TimeSpan& span,
                                                    double interestAnnualYield, double startPrincipal,
                                                    double totalAnnualReturn, std::string_view holdingId) {
  // Takes the holding's id along so that a failure in a run with many holdings tells which one was
  // at fault.
  const auto require = [holdingId](bool valid, std::string_view name, std::string_view message, double value) {
    if (!valid) throw holdingArgumentError(name, message, doubleText(value), holdingId);
  };
  // The checks run in this order and before the early returns, so with several bad arguments the
  // principal is named first, and an empty span does not hide a bad rate. NaN fails the finite
  // test.
  require(std::isfinite(startPrincipal) && startPrincipal >= 0, "startPrincipal",
          "Bond principal must be finite and nonnegative.", startPrincipal);
  require(std::isfinite(totalAnnualReturn) && totalAnnualReturn > -1, "totalAnnualReturn",
          "Bond total return must be finite and greater than -100%.", totalAnnualReturn);
  require(std::isfinite(interestAnnualYield) && interestAnnualYield >= 0, "interestAnnualYield",
          "Bond interest yield must be finite and nonnegative.", interestAnnualYield);
  // An empty span earns nothing.
  if (!(span.numOfUnits > 0)) return {startPrincipal, 0, 0};
  if (startPrincipal == 0) return {0, 0, 0};

  // Worked out before the second look-up, which may take the first one's place.
  const double grown = steps.compound(span, totalAnnualReturn).applyTo(startPrincipal).balance;
  // Applied to 1, the growth yields the bare factor. A nonnegative yield keeps it at 1 or more, so
  // the division below cannot meet zero.
  const double interestFactor = steps.compound(span, interestAnnualYield).applyTo(1).balance;
  const double clean = grown / interestFactor;
  // For 1000 over a year at 5 % total and 4 % interest: grown is 1050, clean is 1050 / 1.04 =
  // 1009.62, interest is 40.38 and price change 9.62, together the gain of 50.
  return {grown, grown - clean, clean - startPrincipal};
}

std::vector<EntityPtr> BondCalculator::transformWithTime(ValuationSteps& steps, const EntityPtr& entity,
                                                         const TimeSpan& span,
                                                         const std::vector<FinancialAssumption>& assumptions,
                                                         const DateTime& /*to*/, const DateTime& /*from*/) const {
  const BasicEntity* holding = holdingOfType(entity, EntityType::bond);
  // Anything but a bond gives an empty list before the assumptions are read, so a missing bond
  // yield does not matter for it.
  if (holding == nullptr) return {};
  const BondReturnResult result = accrue(steps, span, assumptions, holding->value, holding->id);
  EntityPtr advanced = std::make_shared<const BasicEntity>(holding->copyWith({.value = result.newValue}));
  std::vector<EntityPtr> entities{advanced};
  const DerivedEntityLabels labels = DerivedEntityLabels::of(*holding);
  // Both parts refer to the advanced holding, not to the one passed in. A part of zero adds no
  // entity.
  appendDerivedEntity(entities, labels, bondInterestKind, result.interest, advanced);
  appendDerivedEntity(entities, labels, bondPriceChangeKind, result.priceChange, advanced);
  return entities;
}

}  // namespace kestrova::engine
