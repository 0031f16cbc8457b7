#include "engine/tax/us/us_tax_year.h"

#include <utility>

#include "engine/tax/us/us_federal_deductions.h"
#include "engine/tax/us/us_payroll_deductions.h"

namespace kestrova::engine {

UsTaxYear UsTaxYear::of(const TaxContext& context, std::shared_ptr<const TaxRulePack> federalPack, int64_t year) {
  UsTaxYear taxYear{.year = year, .ageCounts = countAgesAtLeast(context.userAccountContext, year)};
  taxYear.factAgeCounts = std::make_shared<const TaxAgeCounts>(taxYear.ageCounts.countsByAge);
  taxYear.payrollDeferral = engine::payrollDeferral(context, *federalPack, year);
  taxYear.anyTraditionalIraContribution = hasTraditionalIraContribution(context.perUserRetirementContributions);
  taxYear.seniorDeduction = seniorDeductionParamsFor(context.filingStatus, *federalPack, year, taxYear.ageCounts);
  taxYear.federalPack = std::move(federalPack);
  return taxYear;
}

}  // namespace kestrova::engine
