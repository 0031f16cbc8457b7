/*
 * Builds a tax year in one call: the household is settled first, given or worked out from the
 * context, then the deferral, the IRA flag and the senior deduction are derived from context and
 * pack.
 */
#include "engine/tax/us/us_tax_year.h"

#include <utility>

#include "engine/tax/us/us_federal_deductions.h"
#include "engine/tax/us/us_payroll_deductions.h"

namespace kestrova::engine {

UsTaxYear UsTaxYear::of(const TaxContext& context, std::shared_ptr<const TaxRulePack> federalPack, int64_t year,
                        std::shared_ptr<const UsHouseholdYear> household) {
  UsTaxYear taxYear{
      .year = year,
      .household = household ? std::move(household) : UsHouseholdYear::of(context.userAccountContext, year)};
  taxYear.payrollDeferral = engine::payrollDeferral(context, *federalPack, year);
  taxYear.anyTraditionalIraContribution = hasTraditionalIraContribution(context.perUserRetirementContributions);
  taxYear.seniorDeduction = seniorDeductionParamsFor(context.filingStatus, *federalPack, year, taxYear.ageCounts());
  // Moved last, since the readings above dereference the parameter, which is null afterwards.
  taxYear.federalPack = std::move(federalPack);
  return taxYear;
}

}  // namespace kestrova::engine
