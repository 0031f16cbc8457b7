#pragma once

#include <cstdint>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// What the state takes off income, or off tax, for the federally taxable benefits: by the
// method of its rule, or its exclusion rate without one.
StateSocialSecurityAdjustment computeStateSocialSecurityAdjustment(const TaxContext& context,
                                                                   const UsaIncomeBreakdown& breakdown,
                                                                   const FederalTaxComputation& computation,
                                                                   const TaxRulePack& federalPack,
                                                                   const TaxRulePack& statePack, int64_t year);

// Each owner's share of the taxable benefits, in proportion to the owner's benefits.
UsaAmountsById taxableSocialSecurityByOwner(const UsaIncomeBreakdown& breakdown, double taxable);

}  // namespace kestrova::engine
