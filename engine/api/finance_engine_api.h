#pragma once

#include <string>
#include <vector>

#include "engine/tax/local_tax_jurisdiction_entry.h"

namespace kestrova::engine {

// The engine's outward door. Holds no state; every operation may be called from any thread.
class FinanceEngineApi {
public:
  FinanceEngineApi() = delete;

  // The localities the rule-pack folder's manifest lists, ordered by region code, then by name
  // (byte order). The engine has no rule-pack folder of its own, so the caller names it.
  // Passes on the manifest's errors.
  static const std::vector<LocalTaxJurisdictionEntry> listLocalTaxJurisdictions(
      const std::string& taxRulePackBaseDirectory);
};

}  // namespace kestrova::engine
