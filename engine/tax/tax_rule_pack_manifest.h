#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/local_tax_jurisdiction_entry.h"
#include "engine/tax/tax_jurisdiction_key.h"

namespace kestrova::engine {

// The contents of a rule-pack folder's manifest.json.
struct TaxRulePackManifest {
  // The year the packs were prepared for (key "current_year").
  int64_t currentYear = 0;
  // The federal and state pack sets, in file order.
  std::vector<TaxJurisdictionKey> jurisdictions;
  // The supported localities, in file order (key "local_jurisdictions").
  std::vector<LocalTaxJurisdictionEntry> localJurisdictions;

  // Strict reader; FormatError with a fixed message on the first bad entry. A region that is
  // not text is a TypeError.
  static TaxRulePackManifest fromJson(const Json& json);
};

}  // namespace kestrova::engine
