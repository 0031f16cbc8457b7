/*
 * Supplies the default pricing of a settlement trial for calculators that only turn entities into
 * taxes. A trial's records become entities, calculate() taxes them, and the quote carries the
 * figures together with the tax entities, which settlementEntities() later hands back without
 * taxing again.
 */
#include "engine/tax/tax_calculator.h"

#include <utility>

#include "engine/state/casting.h"
#include "engine/tax/federal_tax_computation_entity.h"
#include "engine/tax/year_tax_calculators.h"

namespace kestrova::engine {

std::unique_ptr<const YearTaxCalculatorSource> TaxCalculator::yearCalculatorSource() const {
  return nullptr;
}

TaxSettlementQuote TaxCalculator::quoteSettlement(const TaxSettlementRequest& request) const {
  std::vector<EntityPtr> taxable;
  const auto add = [&](const TaxableRecord& record) {
    if (!record.counts()) return;
    // A record that yields no entity is dropped, so the list given to calculate() holds no null
    // pointers.
    if (EntityPtr entity = record.toEntity()) taxable.push_back(std::move(entity));
  };
  for (const TaxableRecord& record : request.records.records()) add(record);
  for (const TaxableRecord& record : request.input.records(request.time)) add(record);
  std::vector<EntityPtr> taxes = calculate(request.time, taxable);

  TaxSettlementQuote quote;
  // Each returned entity adds to the liability, so taxes of 900 and 100 make 1000; none may be
  // null.
  for (const EntityPtr& tax : taxes) quote.totalLiability += tax->value;
  for (const EntityPtr& tax : taxes) {
    if (const auto* computation = dynCast<FederalTaxComputationEntity>(tax.get())) {
      quote.federalAgi = computation->fields.federalAgi;
      quote.federalCapitalGainOrLoss = computation->fields.federalCapitalGainOrLoss;
      quote.capitalLossCarryforward = computation->fields.capitalLossCarryforward;
      break;
    }
  }
  // Moved last, because both loops above still read the entities.
  quote.taxEntities = std::move(taxes);
  return quote;
}

std::vector<EntityPtr> TaxCalculator::settlementEntities(const TaxSettlementQuote& quote, const DateTime& /*time*/,
                                                         bool /*withDetails*/) const {
  return quote.taxEntities.value_or(std::vector<EntityPtr>{});
}

// The default quoteSettlement() never fills the expense figures, so its quotes give the empty
// default here.
TaxExpenseFigures TaxCalculator::settlementExpenseFigures(const TaxSettlementQuote& quote,
                                                          const DateTime& /*time*/) const {
  return quote.expenseFigures.value_or(TaxExpenseFigures{});
}

}  // namespace kestrova::engine
