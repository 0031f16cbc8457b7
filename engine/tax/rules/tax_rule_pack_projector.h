#pragma once

#include <cstdint>
#include <memory>

#include "engine/state/tax_filing_status_set.h"
#include "engine/tax/rules/tax_rule_pack.h"

namespace kestrova::engine {

// `pack` carried into `targetYear`: the amounts its `futureYearProjection` names are multiplied
// by `inflationFactor` and rounded as the settings say; everything else is shared or copied.
// The pack itself comes back when it is not older than the target year or has no settings.
// ArgumentError "must be finite and positive" (name "inflationFactor") for a factor that is not
// a finite number above 0, checked first.
std::shared_ptr<const TaxRulePack> projectTaxRulePack(const std::shared_ptr<const TaxRulePack>& pack,
                                                      int64_t targetYear, double inflationFactor);

// projectTaxRulePack(source, projection.year, inflationFactor) made from `projection`, which
// projectTaxRulePack made from `source` into the same year at another factor, for readers of
// `statuses` only: only the amounts that follow inflation are scaled again, on a copy of them,
// and of the amounts by filing status only those of `statuses`; the rules and amounts of other
// statuses are left out (ruleFor throws for them as for any status a pack lacks). What no
// inflation changes stays shared. The same ArgumentError for the factor.
std::shared_ptr<const TaxRulePack> reindexTaxRulePack(const TaxRulePack& projection,
                                                      const std::shared_ptr<const TaxRulePack>& source,
                                                      double inflationFactor,
                                                      TaxFilingStatusSet statuses = TaxFilingStatusSet::all());

}  // namespace kestrova::engine
