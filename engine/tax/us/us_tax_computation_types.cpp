/*
 * Evaluates a quote again when its expenses are wanted, and adds up Medicare coverage. Both
 * materialize methods pass the stored breakdown and time to the quote's calculator, so both
 * pointers must be set; the quote's own figures stay as they were.
 */
#include "engine/tax/us/us_tax_computation_types.h"

#include <string>

#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {

std::vector<EntityPtr> UsTaxLiabilityQuote::materialize(bool withDetails) const {
  const UsTaxEntityOutput output = withDetails ? UsTaxEntityOutput::withEntities : UsTaxEntityOutput::withBareEntities;
  return calculator->calculateSettlementFromBreakdown(*breakdown, time, output).entities;
}

TaxExpenseFigures UsTaxLiabilityQuote::materializeFigures() const {
  return calculator->calculateSettlementFromBreakdown(*breakdown, time, UsTaxEntityOutput::withExpenseFigures)
      .expenseFigures;
}

int64_t IrmaaCoverage::totalCoveredMonths() const {
  int64_t total = 0;
  for (const auto& [userId, months] : monthsByUser) total += months;
  return total;
}

const IrmaaCoverage& IrmaaCoverage::none() {
  // A static, so the pointer IrmaaAssessment holds by default outlives the call.
  static const IrmaaCoverage nobody;
  return nobody;
}

}  // namespace kestrova::engine
