#include "engine/tax/us/us_tax_year.h"

#include <utility>

#include "engine/tax/us/us_federal_deductions.h"
#include "engine/tax/us/us_payroll_deductions.h"

namespace kestrova::engine {
namespace {

std::shared_ptr<const TaxAgeCounts> factAgeCountsOf(const AgeCountsAtLeast& ages) {
  auto counts = std::make_shared<TaxAgeCounts>();
  for (size_t age = 0; age < ages.countsByAge.size(); ++age) {
    counts->insertOrAssign(static_cast<int64_t>(age), ages.countsByAge[age]);
  }
  return counts;
}

}  // namespace

UsTaxYear UsTaxYear::of(const TaxContext& context, std::shared_ptr<const TaxRulePack> federalPack, int64_t year) {
  UsTaxYear taxYear{.year = year, .ageCounts = countAgesAtLeast(context.userAccountContext, year)};
  taxYear.factAgeCounts = factAgeCountsOf(taxYear.ageCounts);
  taxYear.payrollDeferral = engine::payrollDeferral(context, *federalPack, year);
  taxYear.anyTraditionalIraContribution = hasTraditionalIraContribution(context.perUserRetirementContributions);
  taxYear.seniorDeduction = seniorDeductionParamsFor(context.filingStatus, *federalPack, year, taxYear.ageCounts);
  taxYear.federalPack = std::move(federalPack);
  return taxYear;
}

}  // namespace kestrova::engine
