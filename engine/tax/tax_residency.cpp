#include "engine/tax/tax_residency.h"

#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

TaxResidency TaxResidency::normalized() const {
  return {normalizedCode(countryCode), normalizedOptionalCode(regionCode), nonEmptyNormalizedCode(localityCode)};
}

}  // namespace kestrova::engine
