#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/state/user_account_context.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/us/us_tax_computation_types.h"
#include "engine/tax/us/us_tax_expense_details.h"
#include "engine/tax/us/usa_income_breakdown.h"

namespace kestrova::engine {

// The taxable part of `benefits` at the provisional income of the other income after
// `adjustments`; all of it when the pack has no taxability rule.
SocialSecurityInclusion computeSocialSecurityInclusion(TaxFilingStatus status, const TaxRulePack& pack,
                                                       const UsaIncomeBreakdown& breakdown, const NetCapitalResult& net,
                                                       double adjustments, double benefits);

// The alternative minimum tax when the tentative minimum tax exceeds the regular tax; none
// otherwise or without a rule. StateError without an exemption for the status.
std::optional<AlternativeMinimumTaxComputation> computeAlternativeMinimumTax(
    TaxFilingStatus status, const TaxRulePack& pack, const TaxFilingStatusRule& rule, double agi,
    double preferentialPool, double qbiDeduction, double regularTaxBeforeCredits, double taxableOrdinaryIncome);

// The net investment income tax's figures, its rate on the taxable amount; none without a rule
// or a threshold for the status, or when no investment income lies above the threshold.
std::optional<NetInvestmentIncomeTaxDetails> netInvestmentIncomeTax(TaxFilingStatus status,
                                                                    const UsaIncomeBreakdown& breakdown,
                                                                    const FederalTaxComputation& computation,
                                                                    const TaxRulePack& pack);

// The Medicare coverage of one household by year and eligibility age; entries are never removed,
// as assessments point into them.
using IrmaaCoverages = std::map<std::pair<int64_t, int64_t>, IrmaaCoverage>;

// The surcharge assessments of one household by year and the coverage they are assessed on.
// Not copied: the assessments point into the coverage.
struct IrmaaCache {
  IrmaaCache() = default;
  // Keeps the coverage in `sharedCoverage`, which caches of the household's other contexts may
  // share, since it depends on the year and the eligibility age alone: a run under random
  // inflation assesses each year on a new calculator.
  explicit IrmaaCache(std::shared_ptr<IrmaaCoverages> sharedCoverage) : coverage(std::move(sharedCoverage)) {}
  IrmaaCache(const IrmaaCache&) = delete;
  IrmaaCache& operator=(const IrmaaCache&) = delete;
  IrmaaCache(IrmaaCache&&) = default;
  IrmaaCache& operator=(IrmaaCache&&) = default;

  std::shared_ptr<IrmaaCoverages> coverage = std::make_shared<IrmaaCoverages>();  // never null
  std::map<int64_t, IrmaaAssessment> assessments;
};

// Months each member counts for Medicare in `year`, kept in `cache`.
const IrmaaCoverage& irmaaCoverage(const std::optional<UserAccountContext>& household, int64_t year,
                                   int64_t eligibilityAge, IrmaaCache& cache);
// The year's surcharge from the look-back income of the context, kept in `cache`; a shared
// "not eligible" one when the pack has no rule.
const IrmaaAssessment& assessIrmaa(const TaxContext& context, const TaxRulePack& pack, int64_t year, IrmaaCache& cache);

FederalDependentCredits computeFederalDependentCredits(const TaxRulePack& pack, double agi);
// The regular tax after dependant credits, plus any alternative minimum tax.
double federalIncomeLiabilityAfterCredits(const TaxRulePack& pack, const FederalTaxComputation& computation);

}  // namespace kestrova::engine
