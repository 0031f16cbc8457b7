#pragma once

#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/us_tax_year.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The federal figures of one breakdown in the tax year: income after adjustments and
// deductions, split into ordinary and preferential income, with the regular tax and any
// alternative minimum tax.
FederalTaxComputation computeFederalComputation(const TaxContext& context, const UsTaxYear& taxYear,
                                                const UsaIncomeBreakdown& breakdown);

// The federal expenses of an evaluation: the income tax (always) with the computation entity
// after it, the taxes on gains and dividends, the alternative minimum tax, the net investment
// income tax, the early-distribution tax, the Medicare surcharge and the payroll taxes.
TaxEntityCalculation calculateFederal(const UsTaxEvaluation& evaluation, const IrmaaAssessment& assessment);

// The federal income tax the benefits add: the liability with them less the one without.
double socialSecurityAttributableTax(const TaxContext& context, const UsTaxYear& taxYear,
                                     const UsaIncomeBreakdown& breakdown, const FederalTaxComputation& computation);

// How much more ordinary income fits below the top of the federal bracket of `targetRate`,
// searched by recomputing the federal figures with the extra income.
FederalOrdinaryBracketRoomPreview federalOrdinaryBracketRoom(const TaxContext& context, const UsTaxYear& taxYear,
                                                             const UsaIncomeBreakdown& breakdown, double targetRate);

}  // namespace kestrova::engine
