#include "engine/tax/us/us_tax_expense_details.h"

#include <string>
#include <utility>

namespace kestrova::engine {
namespace {

void addCapital(Json& notes, const TaxRulePack& pack, const StateCapitalResult& capital) {
  if (!pack.unindexed->stateCapitalLoss) return;
  notes["capitalLossAppliedAgainstOtherIncome"] = capital.lossAppliedAgainstOtherIncome;
  notes["stateCapitalLossCarryforwardShortTerm"] = capital.carryforward.shortTerm;
  notes["stateCapitalLossCarryforwardLongTerm"] = capital.carryforward.longTerm;
}

Json notesOf(const TaxRulePack& pack, const StateBracketTaxDetails& details) {
  Json notes = {{"jurisdiction", pack.unindexed->jurisdictionName},
                {"taxableOrdinaryIncome", details.taxableOrdinaryIncome},
                {"taxablePreferentialIncome", details.taxablePreferentialIncome}};
  addCapital(notes, pack, details.capital);
  notes["deductionUsed"] = details.deductionUsed;
  notes["exemptionsApplied"] = details.exemptionsApplied;
  notes["additionalAdjustments"] = details.additionalAdjustments;
  notes["ordinaryTax"] = details.ordinaryTax;
  notes["preferentialTax"] = details.preferentialTax;
  notes["creditsApplied"] = 0.0;
  if (details.surtaxesApplied > 0) notes["surtaxesApplied"] = details.surtaxesApplied;
  if (details.socialSecurity.subtraction > 0) notes["socialSecuritySubtraction"] = details.socialSecurity.subtraction;
  if (details.socialSecurity.credit > 0) notes["socialSecurityCredit"] = details.socialSecurity.credit;
  return notes;
}

Json notesOf(const TaxRulePack& pack, const StatePipelineTaxDetails& details) {
  Json notes = {{"jurisdiction", pack.unindexed->jurisdictionName}, {"calculationMode", "state_pipeline"}};
  addCapital(notes, pack, details.capital);
  notes["stateStartingIncome"] = details.stateStartingIncome;
  notes["retirementAdjustmentsApplied"] = details.retirementAdjustmentsApplied;
  notes["taxableIncome"] = details.taxableIncome;
  notes["subtractionsApplied"] = details.subtractionsApplied;
  notes["deductionsApplied"] = details.deductionsApplied;
  notes["exemptionsApplied"] = details.exemptionsApplied;
  notes["addbacksApplied"] = details.addbacksApplied;
  notes["ordinaryTax"] = details.ordinaryTax;
  notes["preferentialTax"] = details.preferentialTax;
  notes["pipelineCreditsApplied"] = details.pipelineCreditsApplied;
  if (details.socialSecuritySubtraction > 0) notes["socialSecuritySubtraction"] = details.socialSecuritySubtraction;
  if (details.socialSecurityCreditApplied > 0) {
    notes["socialSecurityCreditApplied"] = details.socialSecurityCreditApplied;
  }
  notes["externalCreditsApplied"] = 0.0;
  notes["surtaxesApplied"] = details.surtaxesApplied;
  // A name the pack gives replaces a figure of the same name where it stands.
  for (const NamedTaxDetail& detail : details.incomeClasses) notes[detail.name] = detail.value;
  if (const auto& deduction = details.payrollTaxDeduction) {
    notes["payrollTaxDeductionApplied"] = deduction->applied;
    notes["payrollTaxDeductionSource"] = deduction->source;
    if (deduction->conservativeOwnerFallback) notes["payrollTaxDeductionConservativeOwnerFallback"] = true;
  }
  notes["federalAgi"] = details.federalAgi;
  notes["federalTaxableIncome"] = details.federalTaxableIncome;
  return notes;
}

Json notesOf(const TaxRulePack& pack, const WashingtonTaxDetails& details) {
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"capitalGainsExciseTax", details.capitalGainsExciseTax},
          {"capitalGainsTaxableIncome", details.capitalGainsTaxableIncome},
          {"capitalGainsDeduction", details.capitalGainsDeduction},
          {"capitalGainsDeductionEstimated", details.capitalGainsDeductionEstimated},
          {"taxableIncome", details.taxableIncome},
          {"incomeTaxBeforeCredit", details.incomeTaxBeforeCredit},
          {"capitalGainsIncomeTaxCredit", details.capitalGainsIncomeTaxCredit}};
}

Json notesOf(const TaxRulePack& pack, const EarlyDistributionTaxDetails& details) {
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"rate", details.rate},
          {"earlyDistributions", details.earlyDistributions}};
}

Json notesOf(const TaxRulePack& pack, const LocalIncomeTaxDetails& details) {
  const std::optional<std::string> localityCode = pack.jurisdictionKey().qualifiedLocalityCode();
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"calculationMode", "local_pipeline"},
          {"localityCode", localityCode ? Json(*localityCode) : Json()},
          {"localBaseSource", std::string(jsonName(details.localBaseSource))},
          {"localStartingIncome", details.localStartingIncome},
          {"subtractionsApplied", details.subtractionsApplied},
          {"exemptionsApplied", details.exemptionsApplied},
          {"taxableIncome", details.taxableIncome},
          {"taxBeforeCredits", details.taxBeforeCredits},
          {"creditsApplied", details.creditsApplied},
          {"stateTaxableIncome", details.stateTaxableIncome},
          {"stateIncomeTax", details.stateIncomeTax},
          {"federalAgi", details.federalAgi}};
}

Json notesOf(const TaxRulePack& pack, const FederalIncomeTaxDetails& details) {
  const FederalTaxComputation& c = details.computation;
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"taxableOrdinaryIncome", c.taxableOrdinaryIncome},
          {"deductionUsed", c.standardDeduction},
          {"adjustmentsApplied", c.adjustments},
          {"ordinaryTaxBeforeCredits", c.ordinaryTaxBeforeCredits},
          {"creditsApplied", details.creditsApplied},
          {"capitalLossApplied", c.capitalLossApplied},
          {"capitalLossCarryforwardShortTerm", c.capitalLossCarryforward.shortTerm},
          {"capitalLossCarryforwardLongTerm", c.capitalLossCarryforward.longTerm},
          {"qbiDeductionApplied", c.qbiDeduction},
          {"seniorDeductionApplied", c.seniorDeduction},
          {"childTaxCreditApplied", details.credits.childTaxCredit},
          {"otherDependentCreditApplied", details.credits.otherDependentCredit},
          {"socialSecurityBenefits", c.socialSecurityBenefits},
          {"taxableSocialSecurity", c.taxableSocialSecurity},
          {"socialSecurityProvisionalIncome", c.socialSecurityProvisionalIncome},
          {"federalAgi", c.federalAgi},
          {"federalTaxableIncome", c.federalTaxableIncome}};
}

Json notesOf(const TaxRulePack& pack, const FederalCapitalGainsTaxDetails& details) {
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"taxablePreferentialIncome", details.taxablePreferentialIncome},
          {"realizedLongTermCapitalGains", details.realizedLongTermCapitalGains},
          {"shortTermCapitalGains", details.shortTermCapitalGains},
          {"shareOfPreferentialPool", details.shareOfPreferentialPool},
          {"preferentialTaxBeforeCredits", details.preferentialTaxBeforeCredits},
          {"preferentialCreditsApplied", details.preferentialCreditsApplied}};
}

Json notesOf(const TaxRulePack& pack, const FederalQualifiedDividendTaxDetails& details) {
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"taxablePreferentialIncome", details.taxablePreferentialIncome},
          {"qualifiedDividends", details.qualifiedDividends},
          {"nonQualifiedDividends", details.nonQualifiedDividends},
          {"shareOfPreferentialPool", details.shareOfPreferentialPool},
          {"preferentialTaxBeforeCredits", details.preferentialTaxBeforeCredits},
          {"preferentialCreditsApplied", details.preferentialCreditsApplied}};
}

Json notesOf(const TaxRulePack& pack, const FederalAlternativeMinimumTaxDetails& details) {
  const AlternativeMinimumTaxComputation& amt = details.computation;
  return {{"jurisdiction", pack.unindexed->jurisdictionName},
          {"amti", amt.amti},
          {"exemptionAmount", amt.exemptionAmount},
          {"exemptionPhaseout", amt.exemptionPhaseout},
          {"amtTaxableIncome", amt.amtTaxableIncome},
          {"amtTaxableOrdinaryIncome", amt.amtTaxableOrdinaryIncome},
          {"amtTaxablePreferentialIncome", amt.amtTaxablePreferentialIncome},
          {"tentativeMinimumTax", amt.tentativeMinimumTax},
          {"ordinaryAmtTax", amt.ordinaryAmtTax},
          {"preferentialAmtTax", amt.preferentialAmtTax},
          {"regularFederalTaxBeforeCredits", details.regularFederalTaxBeforeCredits}};
}

Json notesOf(const TaxRulePack& pack, const NetInvestmentIncomeTaxDetails& details) {
  Json notes;
  notes["jurisdiction"] = pack.unindexed->jurisdictionName;
  notes["rate"] = details.rate;
  notes["threshold"] = details.threshold;
  notes["magi"] = details.magi;
  notes["magiOverThreshold"] = details.magiOverThreshold;
  notes["netInvestmentIncome"] = details.netInvestmentIncome;
  if (details.netInvestmentIncomeFromIncomes > 0) {
    notes["netInvestmentIncomeFromIncomes"] = details.netInvestmentIncomeFromIncomes;
  }
  notes["taxableAmount"] = details.taxableAmount;
  return notes;
}

Json notesOf(const TaxRulePack& pack, const PayrollTaxDetails& details) {
  Json notes = {{"jurisdiction", pack.unindexed->jurisdictionName},
                {"taxableEarnings", details.taxableEarnings},
                {"rate", details.rate}};
  if (details.wageBase) notes["wageBase"] = *details.wageBase;
  return notes;
}

Json notesOf(const TaxRulePack& pack, const AdditionalMedicareTaxDetails& details) {
  Json notes = {{"jurisdiction", pack.unindexed->jurisdictionName}, {"taxableEarnings", details.taxableEarnings}};
  if (details.additionalRate) notes["additionalRate"] = *details.additionalRate;
  if (details.thresholdApplied) notes["thresholdApplied"] = *details.thresholdApplied;
  return notes;
}

Json notesOf(const TaxRulePack& /*pack*/, const IrmaaAssessment& assessment) {
  Json notes = Json::object();
  if (assessment.jurisdiction) notes["jurisdiction"] = *assessment.jurisdiction;
  if (assessment.magi) notes["magi"] = *assessment.magi;
  if (assessment.magiYear) notes["magiYear"] = *assessment.magiYear;
  if (assessment.lookbackFilingStatus) {
    notes["historicalFilingStatus"] = std::string(configKey(*assessment.lookbackFilingStatus));
  }
  if (assessment.lookbackYears) notes["lookbackYears"] = *assessment.lookbackYears;
  if (assessment.eligibilityAge) notes["eligibilityAge"] = *assessment.eligibilityAge;
  if (assessment.annualSurchargePerEnrollee)
    notes["annualSurchargePerEnrollee"] = *assessment.annualSurchargePerEnrollee;
  if (assessment.partBAnnualPerEnrollee) notes["partBAnnualPerEnrollee"] = *assessment.partBAnnualPerEnrollee;
  if (assessment.partDAnnualPerEnrollee) notes["partDAnnualPerEnrollee"] = *assessment.partDAnnualPerEnrollee;
  Json months = Json::object();
  for (const auto& [userId, count] : assessment.coverage->monthsByUser) months[userId] = count;
  notes["coveredMonthsByUser"] = std::move(months);
  notes["totalCoveredMonths"] = assessment.totalCoveredMonths;
  notes["coverageAssumed"] = true;
  return notes;
}

}  // namespace

Json usTaxExpenseNotes(const TaxRulePack& pack, const UsTaxExpenseDetails& details) {
  return std::visit([&pack](const auto& figures) { return notesOf(pack, figures); }, details);
}

}  // namespace kestrova::engine
