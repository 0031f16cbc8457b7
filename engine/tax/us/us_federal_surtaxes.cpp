/*
 * Works out the federal amounts that sit beside the regular brackets: the taxable share of Social
 * Security benefits, the alternative minimum tax, the net investment income tax and the Medicare
 * surcharge. The inclusion runs before AGI exists, whereas the minimum tax and the investment
 * income tax need AGI and the netted gains. The surcharge instead looks at the income of an
 * earlier year and keeps its coverage and assessments in an IrmaaCache, handing out references
 * into it. federalIncomeLiabilityAfterCredits joins regular tax, credits and minimum tax into one
 * figure for comparing computations.
 */
#include "engine/tax/us/us_federal_surtaxes.h"

#include <algorithm>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/tax/rules/tax_rule_values.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/us/us_tax_expense.h"

namespace kestrova::engine {
namespace {

// Months of the year the member counts for Medicare: from the month after the birth month of
// the year they reach the eligibility age.
int64_t coveredMonths(const UserProfile& user, int64_t year, int64_t eligibilityAge) {
  // With an eligibility age of 65, someone born in 1960 has no covered months up to 2024, a part
  // year in 2025 and twelve months in each later year.
  const int64_t eligibleYear = user.birthYear + eligibilityAge;
  if (year < eligibleYear) return 0;
  if (year > eligibleYear) return 12;
  // Birth months are not range-checked, and a count must stay within the year.
  return std::clamp<int64_t>(13 - user.birthMonth, 0, 12);
}

}  // namespace

SocialSecurityInclusion computeSocialSecurityInclusion(TaxFilingStatus status, const TaxRulePack& pack,
                                                       const UsaIncomeBreakdown& breakdown, const NetCapitalResult& net,
                                                       double adjustments, double benefits) {
  // Without a taxability rule the benefits are taxable in full, so the caller excludes nothing
  // from income.
  if (!pack.unindexed->socialSecurityTaxability)
    return {.benefits = benefits, .provisionalIncome = 0, .taxableAmount = benefits};
  // Gross benefits leave ordinary income and half of them comes back: ordinary income of 50,000
  // that includes 20,000 of benefits gives 30,000 + 10,000 = 40,000. The floor applies before the
  // half is added, so losses cannot eat into that half.
  const double provisionalIncome =
      floorAtZero(breakdown.ordinaryIncome() - benefits - net.shortTermCapitalGains + breakdown.qualifiedDividends() +
                  net.netCapitalGainOrLoss - adjustments) +
      0.5 * benefits;
  return {
      .benefits = benefits,
      .provisionalIncome = provisionalIncome,
      .taxableAmount = pack.unindexed->socialSecurityTaxability->taxableAmount(status, benefits, provisionalIncome),
  };
}

std::optional<AlternativeMinimumTaxComputation> computeAlternativeMinimumTax(
    TaxFilingStatus status, const TaxRulePack& pack, const TaxFilingStatusRule& rule, double agi,
    double preferentialPool, double qbiDeduction, double regularTaxBeforeCredits, double taxableOrdinaryIncome) {
  if (!pack.amt) return std::nullopt;
  const AlternativeMinimumTaxRule& amt = *pack.amt;
  AlternativeMinimumTaxComputation c;
  // Starts from AGI, so neither the standard nor the senior deduction lowers this base; only the
  // QBI deduction does.
  c.amti = floorAtZero(agi - qbiDeduction);
  const double exemption = amt.exemptionAmountFor(status);
  const double threshold = amt.exemptionPhaseoutThresholdFor(status);
  // With an exemption of 80,000, a threshold of 600,000 and a rate of 0.25, an income of 700,000
  // loses 25,000 and keeps 55,000. Below the threshold the floor keeps the exemption from growing.
  c.exemptionPhaseout = floorAtZero((c.amti - threshold) * amt.exemptionPhaseoutRate);
  c.exemptionAmount = floorAtZero(exemption - c.exemptionPhaseout);
  c.amtTaxableIncome = floorAtZero(c.amti - c.exemptionAmount);
  c.amtTaxablePreferentialIncome = std::min(c.amtTaxableIncome, floorAtZero(preferentialPool));
  c.amtTaxableOrdinaryIncome = floorAtZero(c.amtTaxableIncome - c.amtTaxablePreferentialIncome);

  c.ordinaryAmtTax = computeProgressiveTax(amt.incomeBrackets, c.amtTaxableOrdinaryIncome);
  if (rule.hasPreferentialIncomeBrackets() && c.amtTaxablePreferentialIncome > 0) {
    // The preferential brackets are entered at the regular taxable ordinary income, not at the
    // ordinary part of the minimum-tax base, so the stacking starts where it does for the regular
    // tax.
    c.preferentialAmtTax = computePreferentialIncomeTax(*rule.preferentialIncomeBrackets,
                                                        c.amtTaxablePreferentialIncome, taxableOrdinaryIncome);
  }
  // Caps the split calculation at the minimum-tax schedule on the whole base, so preferential
  // treatment cannot raise the tax.
  c.tentativeMinimumTax =
      std::min(c.ordinaryAmtTax + c.preferentialAmtTax, computeProgressiveTax(amt.incomeBrackets, c.amtTaxableIncome));
  c.amtDue = floorAtZero(c.tentativeMinimumTax - regularTaxBeforeCredits);
  // A result exists only when tax is due, and its intermediate figures are dropped otherwise.
  // Callers therefore read an empty value as zero.
  if (positiveOrNan(c.amtDue)) return c;
  return std::nullopt;
}

std::optional<NetInvestmentIncomeTaxDetails> netInvestmentIncomeTax(TaxFilingStatus status,
                                                                    const UsaIncomeBreakdown& breakdown,
                                                                    const FederalTaxComputation& computation,
                                                                    const TaxRulePack& pack) {
  if (!pack.unindexed->niit) return std::nullopt;
  const NetInvestmentIncomeTaxRule& rule = *pack.unindexed->niit;
  // A filing status without a threshold is not taxed at all, rather than taxed from zero.
  const auto threshold = statusAmountFor(rule.thresholdsByStatus, status);
  if (!threshold) return std::nullopt;
  const double magi = computation.federalAgi;
  const double over = floorAtZero(magi - *threshold);
  if (!(over > 0)) return std::nullopt;
  const double fromIncomes = breakdown.netInvestmentIncomeFromIncomes();
  // A deducted capital loss enters as a negative gain and lowers the investment income.
  const double investmentIncome =
      floorAtZero(breakdown.taxableInterest() + breakdown.nonQualifiedDividends() + breakdown.qualifiedDividends() +
                  computation.federalCapitalGainOrLoss + fromIncomes);
  if (!(investmentIncome > 0)) return std::nullopt;
  // The tax falls on the smaller of investment income and the income over the threshold. AGI of
  // 230,000, a threshold of 200,000 and investment income of 50,000 make 30,000 taxable.
  return NetInvestmentIncomeTaxDetails{.rate = rule.rate,
                                       .threshold = *threshold,
                                       .magi = magi,
                                       .magiOverThreshold = over,
                                       .netInvestmentIncome = investmentIncome,
                                       .netInvestmentIncomeFromIncomes = fromIncomes,
                                       .taxableAmount = std::min(investmentIncome, over)};
}

const IrmaaCoverage& irmaaCoverage(const std::optional<UserAccountContext>& household, int64_t year,
                                   int64_t eligibilityAge, IrmaaCache& cache) {
  // The household is not part of the key, so one cache must serve one household only.
  const std::pair key{year, eligibilityAge};
  IrmaaCoverages& kept = *cache.coverage;
  if (const auto found = kept.find(key); found != kept.end()) return found->second;
  IrmaaCoverage coverage;
  // Without a household the coverage stays empty, which assessIrmaa then reports as not eligible.
  if (household) {
    for (const UserProfile& user : household->users) {
      coverage.monthsByUser.insertOrAssign(user.id, coveredMonths(user, year, eligibilityAge));
    }
  }
  // The returned reference points into the cache, and assessments keep its address, so the entry
  // must stay in place as long as they are used.
  return kept.emplace(key, std::move(coverage)).first->second;
}

const IrmaaAssessment& assessIrmaa(const TaxContext& context, const TaxRulePack& pack, int64_t year,
                                   IrmaaCache& cache) {
  static const IrmaaAssessment withoutRule;
  if (!pack.irmaa) return withoutRule;
  // Assessments are kept by year alone. A cache must therefore not be reused with another lookback
  // income or rule pack, or it would return the earlier answer.
  if (const auto found = cache.assessments.find(year); found != cache.assessments.end()) return found->second;
  const IrmaaRule& rule = *pack.irmaa;

  const IrmaaCoverage& coverage = irmaaCoverage(context.userAccountContext, year, rule.eligibilityAge, cache);
  IrmaaAssessment assessment;
  assessment.coverage = &coverage;
  assessment.totalCoveredMonths = coverage.totalCoveredMonths();
  const auto& lookback = context.irmaaLookback;
  // Coverage is checked before the lookback, so a household with no covered months is not reported
  // as lacking income data.
  if (assessment.totalCoveredMonths < 1) {
    assessment.status = IrmaaAssessmentStatus::notEligible;
  } else if (!lookback || lookback->year != year - rule.lookbackYears) {
    assessment.status = IrmaaAssessmentStatus::missingLookback;
  } else {
    assessment.magi = lookback->magi;
    assessment.magiYear = lookback->year;
    assessment.lookbackFilingStatus = lookback->filingStatus;
    // The bracket follows the filing status and income of the lookback year, not those of the
    // current context: with two lookback years, 2025 is judged by 2023.
    const auto bracket = rule.bracketFor(lookback->filingStatus, lookback->magi);
    const double perEnrollee = bracket ? bracket->partBAnnual + bracket->partDAnnual : 0.0;
    // The bracket is dereferenced below only because a missing one gives zero here. No bracket and
    // a bracket without charges both end as belowThreshold, with the lookback income still
    // recorded.
    if (positiveOrNan(perEnrollee)) {
      assessment.status = IrmaaAssessmentStatus::charged;
      // Annual amounts are prorated over the months of all members: 1,200 per enrollee with 12 and
      // 6 covered months gives 1,200 x 18 / 12 = 1,800.
      assessment.annualSurcharge = perEnrollee * static_cast<double>(assessment.totalCoveredMonths) / 12;
      assessment.annualSurchargePerEnrollee = perEnrollee;
      assessment.partBAnnualPerEnrollee = bracket->partBAnnual;
      assessment.partDAnnualPerEnrollee = bracket->partDAnnual;
      assessment.jurisdiction = pack.unindexed->jurisdictionName;
      assessment.lookbackYears = rule.lookbackYears;
      assessment.eligibilityAge = rule.eligibilityAge;
    } else {
      assessment.status = IrmaaAssessmentStatus::belowThreshold;
    }
  }
  return cache.assessments.emplace(year, std::move(assessment)).first->second;
}

FederalDependentCredits computeFederalDependentCredits(const TaxRulePack& /*pack*/, double /*agi*/) {
  // The tax context records no dependants, so there is nothing to credit.
  return {};
}

double federalIncomeLiabilityAfterCredits(const TaxRulePack& pack, const FederalTaxComputation& computation) {
  const FederalDependentCredits credits = computeFederalDependentCredits(pack, computation.federalAgi);
  const double creditTotal = floorAtZero(credits.childTaxCredit + credits.otherDependentCredit);
  const double amtDue = computation.alternativeMinimumTax ? computation.alternativeMinimumTax->amtDue : 0.0;
  // Credits can bring the regular tax to zero but do not touch the minimum tax: regular tax of
  // 1,000, credits of 1,500 and 300 of minimum tax leave 300.
  return floorAtZero(computation.regularTaxBeforeCredits - creditTotal) + amtDue;
}

}  // namespace kestrova::engine
