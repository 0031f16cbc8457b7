/*
 * Turns the amounts a settlement trial adds into taxable records stamped with the caller's time.
 * Up to four come out, in a fixed order, and an input of zeros gives an empty vector.
 */
#include "engine/tax/tax_settlement_input.h"

namespace kestrova::engine {

std::vector<TaxableRecord> TaxSettlementInput::records(const DateTime& time) const {
  std::vector<TaxableRecord> records;
  // Any amount above zero counts here, while the draw must exceed a cent: 0.005 gives a record as
  // additional income but none as a draw.
  if (additionalOrdinaryIncome > 0) {
    records.push_back({.id = "settlement_preview_additional_ordinary_income",
                       .name = "Settlement preview additional ordinary income",
                       .amount = additionalOrdinaryIncome,
                       .entityType = EntityType::income,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = PlanActionCategory::income,
                       .time = time,
                       .metadata = {{"incomeType", "customIncome"}}});
  }
  // fundingEarlyDistribution gets no record, so code that works from the records alone does not
  // see it.
  if (fundingDrawIsTaxed()) {
    records.push_back({.id = "tax_funding_tax_deferred_distribution",
                       .name = "Tax-Deferred Distribution for Tax Funding",
                       .amount = fundingOrdinaryIncome,
                       .entityType = EntityType::income,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = PlanActionCategory::income,
                       .time = time,
                       .metadata = {{"incomeType", "customIncome"}, {"sourceName", "taxFunding"}}});
  }
  // The test uses the absolute value, so a loss of 500 becomes a record of -500, while -0.005 is
  // dropped.
  const auto addGain = [&](double gain, const char* id, const char* name) {
    if (!gainIsTaxed(gain)) return;
    records.push_back({.id = id,
                       .name = name,
                       .amount = gain,
                       .entityType = EntityType::capitalGain,
                       .taxTreatment = TaxTreatment::taxable,
                       .category = PlanActionCategory::stockGrowth,
                       .time = time});
  };
  // Both gains share type and category; only id and name tell short-term from long-term.
  addGain(shortTermGain, "tax_funding_capital_gain_from_sale_short_term",
          "Short-Term Capital Gain from Tax Funding Sale");
  addGain(longTermGain, "tax_funding_capital_gain_from_sale_long_term", "Long-Term Capital Gain from Tax Funding Sale");
  return records;
}

}  // namespace kestrova::engine
