#pragma once

#include <optional>
#include <string>

namespace kestrova::engine {

// Where a household is taxed, as the user entered it.
struct TaxResidency {
  // "US" or "USA" for the United States.
  std::string countryCode;
  // A two-letter state code.
  std::optional<std::string> regionCode;
  // A locality code such as "NY-NYC".
  std::optional<std::string> localityCode;

  // Each code trimmed and upper-cased; a blank region stays the empty text, a blank locality
  // is dropped.
  TaxResidency normalized() const;
};

}  // namespace kestrova::engine
