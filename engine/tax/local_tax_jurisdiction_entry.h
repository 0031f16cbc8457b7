#pragma once

#include <string>

#include "engine/base/json.h"
#include "engine/tax/tax_jurisdiction_key.h"

namespace kestrova::engine {

// One locality a rule-pack folder supports. The manifest reader guarantees a non-empty region.
struct LocalTaxJurisdictionEntry {
  TaxJurisdictionKey key;
  // Display name, trimmed, case kept.
  std::string name;
  // The kind of locality (city, county, ...), trimmed, case kept.
  std::string localityType;

  // {"country", "region", "locality", "name", "locality_type"} with the key's upper-case codes.
  Json toJson() const;
};

}  // namespace kestrova::engine
