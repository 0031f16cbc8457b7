#include "engine/tax/tax_inflation.h"

#include <cmath>

namespace kestrova::engine {

double TaxInflation::factorBetween(int64_t fromYear, int64_t toYear) const {
  if (fromYear >= toYear) return 1.0;
  const double growth = 1.0 + rate;
  // A pack may name any year, so the years are subtracted as doubles, where nothing overflows.
  const double from = static_cast<double>(fromYear);
  if (factor && baseYear) return *factor * std::pow(growth, static_cast<double>(*baseYear) - from);
  return std::pow(growth, static_cast<double>(toYear) - from);
}

}  // namespace kestrova::engine
