#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/numbers.h"
#include "engine/tax/rules/tax_rule_values.h"
#include "engine/tax/tax_math.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {
namespace {

// Months of the year the member counts for Medicare: from the month after the birth month of
// the year they reach the eligibility age.
int64_t coveredMonths(const UserProfile& user, int64_t year, int64_t eligibilityAge) {
  const int64_t eligibleYear = user.birthYear + eligibilityAge;
  if (year < eligibleYear) return 0;
  if (year > eligibleYear) return 12;
  // Birth months are not range-checked, and a count must stay within the year.
  return std::clamp<int64_t>(13 - user.birthMonth, 0, 12);
}

}  // namespace

SocialSecurityInclusion UsTaxRulePackCalculator::computeSocialSecurityInclusion(const UsaIncomeBreakdown& breakdown,
                                                                                const NetCapitalResult& net,
                                                                                const TaxRulePack& pack,
                                                                                double adjustments,
                                                                                double benefits) const {
  if (!pack.socialSecurityTaxability) return {.benefits = benefits, .provisionalIncome = 0, .taxableAmount = benefits};
  const double provisionalIncome =
      floorAtZero(breakdown.ordinaryIncome() - benefits - net.shortTermCapitalGains + breakdown.qualifiedDividends() +
                  net.netCapitalGainOrLoss - adjustments) +
      0.5 * benefits;
  return {
      .benefits = benefits,
      .provisionalIncome = provisionalIncome,
      .taxableAmount = pack.socialSecurityTaxability->taxableAmount(context_.filingStatus, benefits, provisionalIncome),
  };
}

std::optional<AlternativeMinimumTaxComputation> UsTaxRulePackCalculator::computeAlternativeMinimumTax(
    const TaxRulePack& pack, const TaxFilingStatusRule& rule, double agi, double preferentialPool,
    double qbiDeduction, double regularTaxBeforeCredits, double taxableOrdinaryIncome) const {
  if (!pack.amt) return std::nullopt;
  const AlternativeMinimumTaxRule& amt = *pack.amt;
  AlternativeMinimumTaxComputation c;
  c.amti = floorAtZero(agi - qbiDeduction);
  const double exemption = amt.exemptionAmountFor(context_.filingStatus);
  const double threshold = amt.exemptionPhaseoutThresholdFor(context_.filingStatus);
  c.exemptionPhaseout = floorAtZero((c.amti - threshold) * amt.exemptionPhaseoutRate);
  c.exemptionAmount = floorAtZero(exemption - c.exemptionPhaseout);
  c.amtTaxableIncome = floorAtZero(c.amti - c.exemptionAmount);
  c.amtTaxablePreferentialIncome = std::min(c.amtTaxableIncome, floorAtZero(preferentialPool));
  c.amtTaxableOrdinaryIncome = floorAtZero(c.amtTaxableIncome - c.amtTaxablePreferentialIncome);

  c.ordinaryAmtTax = computeProgressiveTax(amt.incomeBrackets, c.amtTaxableOrdinaryIncome);
  if (rule.hasPreferentialIncomeBrackets() && c.amtTaxablePreferentialIncome > 0) {
    c.preferentialAmtTax = computePreferentialIncomeTax(*rule.preferentialIncomeBrackets,
                                                        c.amtTaxablePreferentialIncome, taxableOrdinaryIncome);
  }
  c.tentativeMinimumTax = std::min(c.ordinaryAmtTax + c.preferentialAmtTax,
                                   computeProgressiveTax(amt.incomeBrackets, c.amtTaxableIncome));
  c.amtDue = floorAtZero(c.tentativeMinimumTax - regularTaxBeforeCredits);
  if (c.amtDue > 0 || std::isnan(c.amtDue)) return c;
  return std::nullopt;
}

void UsTaxRulePackCalculator::emitNetInvestmentIncomeTax(
    const std::function<void(std::string_view, double, const Json&)>& addExpense, const UsaIncomeBreakdown& breakdown,
    const FederalTaxComputation& computation, const TaxRulePack& pack) const {
  if (!pack.niit) return;
  const NetInvestmentIncomeTaxRule& rule = *pack.niit;
  const auto threshold = statusAmountFor(rule.thresholdsByStatus, context_.filingStatus);
  if (!threshold) return;
  const double magi = computation.federalAgi;
  const double over = floorAtZero(magi - *threshold);
  if (!(over > 0)) return;
  const double fromIncomes = breakdown.netInvestmentIncomeFromIncomes();
  // A deducted capital loss enters as a negative gain and lowers the investment income.
  const double investmentIncome =
      floorAtZero(breakdown.taxableInterest() + breakdown.nonQualifiedDividends() + breakdown.qualifiedDividends() +
                  computation.federalCapitalGainOrLoss + fromIncomes);
  if (!(investmentIncome > 0)) return;
  const double taxable = std::min(investmentIncome, over);

  Json details = Json::object();
  details["jurisdiction"] = pack.jurisdictionName;
  details["rate"] = rule.rate;
  details["threshold"] = *threshold;
  details["magi"] = magi;
  details["magiOverThreshold"] = over;
  details["netInvestmentIncome"] = investmentIncome;
  if (fromIncomes > 0) details["netInvestmentIncomeFromIncomes"] = fromIncomes;
  details["taxableAmount"] = taxable;
  addExpense("niit", taxable * rule.rate, details);
}

const IrmaaCoverage& UsTaxRulePackCalculator::irmaaCoverage(int64_t year, int64_t eligibilityAge) const {
  const std::pair key{year, eligibilityAge};
  if (const auto found = irmaaCoverage_.find(key); found != irmaaCoverage_.end()) return found->second;
  IrmaaCoverage coverage;
  if (context_.userAccountContext) {
    for (const UserProfile& user : context_.userAccountContext->users) {
      coverage.monthsByUser.insertOrAssign(user.id, coveredMonths(user, year, eligibilityAge));
    }
  }
  return irmaaCoverage_.emplace(key, std::move(coverage)).first->second;
}

const IrmaaAssessment& UsTaxRulePackCalculator::assessIrmaa(const TaxRulePack& pack, int64_t year) const {
  static const IrmaaAssessment withoutRule;
  if (!pack.irmaa) return withoutRule;
  if (const auto found = irmaaAssessments_.find(year); found != irmaaAssessments_.end()) return found->second;
  const IrmaaRule& rule = *pack.irmaa;

  const IrmaaCoverage& coverage = irmaaCoverage(year, rule.eligibilityAge);
  IrmaaAssessment assessment;
  assessment.coveredMonthsByUser = coverage.monthsByUser;
  assessment.totalCoveredMonths = coverage.totalCoveredMonths();
  const auto& lookback = context_.irmaaLookback;
  if (assessment.totalCoveredMonths < 1) {
    assessment.status = IrmaaAssessmentStatus::notEligible;
  } else if (!lookback || lookback->year != year - rule.lookbackYears) {
    assessment.status = IrmaaAssessmentStatus::missingLookback;
  } else {
    assessment.magi = lookback->magi;
    assessment.magiYear = lookback->year;
    assessment.lookbackFilingStatus = lookback->filingStatus;
    const auto bracket = rule.bracketFor(lookback->filingStatus, lookback->magi);
    const double perEnrollee = bracket ? bracket->partBAnnual + bracket->partDAnnual : 0.0;
    if (perEnrollee > 0 || std::isnan(perEnrollee)) {
      assessment.status = IrmaaAssessmentStatus::charged;
      assessment.annualSurcharge = perEnrollee * static_cast<double>(assessment.totalCoveredMonths) / 12;
      assessment.annualSurchargePerEnrollee = perEnrollee;
      assessment.partBAnnualPerEnrollee = bracket->partBAnnual;
      assessment.partDAnnualPerEnrollee = bracket->partDAnnual;
      assessment.jurisdiction = pack.jurisdictionName;
      assessment.lookbackYears = rule.lookbackYears;
      assessment.eligibilityAge = rule.eligibilityAge;
    } else {
      assessment.status = IrmaaAssessmentStatus::belowThreshold;
    }
  }
  return irmaaAssessments_.emplace(year, std::move(assessment)).first->second;
}

FederalDependentCredits UsTaxRulePackCalculator::computeFederalDependentCredits(const TaxRulePack& /*pack*/,
                                                                                double /*agi*/) const {
  // The tax context records no dependants, so there is nothing to credit.
  return {};
}

double UsTaxRulePackCalculator::federalIncomeLiabilityAfterCredits(const TaxRulePack& pack,
                                                                   const FederalTaxComputation& computation) const {
  const FederalDependentCredits credits = computeFederalDependentCredits(pack, computation.federalAgi);
  const double creditTotal = floorAtZero(credits.childTaxCredit + credits.otherDependentCredit);
  const double amtDue = computation.alternativeMinimumTax ? computation.alternativeMinimumTax->amtDue : 0.0;
  return floorAtZero(computation.regularTaxBeforeCredits - creditTotal) + amtDue;
}

double UsTaxRulePackCalculator::socialSecurityAttributableTax(const UsaIncomeBreakdown& breakdown,
                                                              const FederalTaxComputation& computation,
                                                              const TaxRulePack& pack, int64_t year) const {
  if (!(computation.socialSecurityBenefits > 0)) return 0;
  const FederalTaxComputation withoutBenefits =
      computeFederalComputation(*breakdown.withoutSocialSecurityBenefits(), pack, year);
  return floorAtZero(federalIncomeLiabilityAfterCredits(pack, computation) -
                     federalIncomeLiabilityAfterCredits(pack, withoutBenefits));
}

}  // namespace kestrova::engine
