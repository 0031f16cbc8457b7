#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/tax_calculation.h"
#include "engine/base/json.h"
#include "engine/state/entity.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::engine {

// Answers a single-year tax question outside any plan run with the United States calculator.
// Keeps nothing between calls.
class TaxCalculationService {
 public:
  // The taxes of the request's year (the current local calendar year when the context has
  // none) from the rule packs of `baseDirectory`. Fails with the plug-in registry's
  // UnsupportedTaxJurisdictionError for a residency outside the United States and with the
  // repository's errors for a missing or invalid pack.
  static TaxCalculationReport calculate(const TaxCalculationRequest& request, const std::string& baseDirectory);

 private:
  struct TaxableEntityBuildResult {
    std::vector<EntityPtr> entities;
    EntityIdSet nonQualifiedDividendEntityIds;
    EntityIdSet section199aQualifiedDividendEntityIds;
    double withholding = 0;
  };

  static TaxContext normalizedContext(const TaxCalculationRequest& request);
  static RmdReport buildRmdReport(const TaxContext& context, const TaxCalculationRequest& request,
                                  const std::string& baseDirectory);
  static TaxableEntityBuildResult buildTaxableEntities(const TaxCalculationRequest& request, const RmdReport& rmd,
                                                       int64_t year);
  static bool isFederalTaxEntityId(std::string_view id);
  static bool isFederalIncomeTaxEntityId(std::string_view id);
  // The notes' JSON object; none for missing or empty notes and for anything else.
  static std::optional<Json> decodeExpenseDetails(const std::optional<std::string>& notes);
  static std::vector<TaxCalculationWarning> collectWarnings(const TaxContext& context, TaxFilingStatus filingStatus,
                                                            const std::vector<TaxLineItem>& lineItems,
                                                            const TaxRulePackRepository& repository);
};

}  // namespace kestrova::engine
