#include "engine/tax/tax_calculator.h"

#include "engine/tax/year_tax_calculators.h"

namespace kestrova::engine {

std::unique_ptr<const YearTaxCalculatorSource> TaxCalculator::yearCalculatorSource() const {
  return nullptr;
}

}  // namespace kestrova::engine
