#include "engine/tax/tax_residency.h"

#include <algorithm>
#include <string_view>

#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {
namespace {

// Printable ASCII without lower-case letters: nothing to trim nor to upper-case. Every calculator
// of a run normalizes its residency, which is almost always written in this form already.
bool isInNormalForm(std::string_view code) {
  return std::all_of(code.begin(), code.end(), [](char c) { return c > ' ' && c <= '~' && !(c >= 'a' && c <= 'z'); });
}

bool isInNormalForm(const TaxResidency& residency) {
  return isInNormalForm(residency.countryCode) && (!residency.regionCode || isInNormalForm(*residency.regionCode)) &&
         (!residency.localityCode || (!residency.localityCode->empty() && isInNormalForm(*residency.localityCode)));
}

}  // namespace

TaxResidency TaxResidency::normalized() const {
  if (isInNormalForm(*this)) return *this;
  return {normalizedCode(countryCode), normalizedOptionalCode(regionCode), nonEmptyNormalizedCode(localityCode)};
}

}  // namespace kestrova::engine
