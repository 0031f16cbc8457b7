#pragma once

#include <optional>
#include <string>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_state_pipeline.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The state's income tax: Washington's own taxes, a pipeline for a pack with one or with rules
// only a pipeline applies, otherwise the brackets after deductions. StateError without a rule
// for the filing status.
TaxEntityCalculation calculateState(const UsTaxEvaluation& evaluation, const TaxRulePack& statePack,
                                    UsPipelineCaches& caches);

// The state's tax on early distributions when its pack has one; nothing unless it is above 0.
TaxEntityCalculation calculateStateEarlyDistributionTax(const UsTaxEvaluation& evaluation,
                                                        const TaxRulePack& statePack);

}  // namespace kestrova::engine
