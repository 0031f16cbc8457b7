#include "engine/tax/us/us_tax_expense_details.h"

#include <string>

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

Json notesOf(const TaxRulePack& pack, const StateEarlyDistributionTaxDetails& details) {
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

}  // namespace

Json usTaxExpenseNotes(const TaxRulePack& pack, const UsTaxExpenseDetails& details) {
  return std::visit([&pack](const auto& figures) { return notesOf(pack, figures); }, details);
}

}  // namespace kestrova::engine
