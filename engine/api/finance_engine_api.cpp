#include "engine/api/finance_engine_api.h"

#include <algorithm>
#include <tuple>

#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

const std::vector<LocalTaxJurisdictionEntry> FinanceEngineApi::listLocalTaxJurisdictions(
    const std::string& taxRulePackBaseDirectory) {
  const TaxRulePackRepository repository(taxRulePackBaseDirectory);
  std::vector<LocalTaxJurisdictionEntry> entries = repository.manifest()->localJurisdictions;
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::tie(a.key.region(), a.name) < std::tie(b.key.region(), b.name);
  });
  return entries;
}

}  // namespace kestrova::engine
