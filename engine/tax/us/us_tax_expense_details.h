#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_base_sources.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/us/us_state_tax_types.h"

// The figures the state and local calculators report beside a tax, as typed values; their JSON
// exists only in the notes of the expense they explain.
namespace kestrova::engine {

// A figure under a name the pack gives, such as an income class's taxable amount.
struct NamedTaxDetail {
  std::string name;
  double value = 0;
};

// The state's bracket path.
struct StateBracketTaxDetails {
  double taxableOrdinaryIncome = 0;
  double taxablePreferentialIncome = 0;
  StateCapitalResult capital;  // reported only for a pack with a capital-loss rule
  double deductionUsed = 0;
  double exemptionsApplied = 0;
  double additionalAdjustments = 0;
  double ordinaryTax = 0;
  double preferentialTax = 0;
  double surtaxesApplied = 0;                    // reported only above 0
  StateSocialSecurityAdjustment socialSecurity;  // each part reported only above 0
};

// The state's pipeline.
struct StatePipelineTaxDetails {
  StateCapitalResult capital;  // reported only for a pack with a capital-loss rule
  double stateStartingIncome = 0;
  double retirementAdjustmentsApplied = 0;
  double taxableIncome = 0;
  double subtractionsApplied = 0;
  double deductionsApplied = 0;
  double exemptionsApplied = 0;
  double addbacksApplied = 0;
  double ordinaryTax = 0;
  double preferentialTax = 0;
  double pipelineCreditsApplied = 0;
  double socialSecuritySubtraction = 0;    // reported only above 0
  double socialSecurityCreditApplied = 0;  // reported only above 0
  double surtaxesApplied = 0;
  std::vector<NamedTaxDetail> incomeClasses;  // in the order the classes set them
  std::optional<PayrollTaxDeductionComputation> payrollTaxDeduction;
  double federalAgi = 0;
  double federalTaxableIncome = 0;
};

// Washington's excise and income tax.
struct WashingtonTaxDetails {
  double capitalGainsExciseTax = 0;
  double capitalGainsTaxableIncome = 0;
  double capitalGainsDeduction = 0;
  bool capitalGainsDeductionEstimated = false;
  double taxableIncome = 0;
  double incomeTaxBeforeCredit = 0;
  double capitalGainsIncomeTaxCredit = 0;
};

// The state's tax on early distributions.
struct StateEarlyDistributionTaxDetails {
  double rate = 0;
  double earlyDistributions = 0;
};

// The local pipeline.
struct LocalIncomeTaxDetails {
  LocalTaxBaseSource localBaseSource = LocalTaxBaseSource::stateTaxableIncome;
  double localStartingIncome = 0;
  double subtractionsApplied = 0;
  double exemptionsApplied = 0;
  double taxableIncome = 0;
  double taxBeforeCredits = 0;
  double creditsApplied = 0;
  double stateTaxableIncome = 0;
  double stateIncomeTax = 0;
  double federalAgi = 0;
};

using UsTaxExpenseDetails = std::variant<StateBracketTaxDetails, StatePipelineTaxDetails, WashingtonTaxDetails,
                                         StateEarlyDistributionTaxDetails, LocalIncomeTaxDetails>;

// The notes of an expense of `pack`: the pack's jurisdiction, then the details, keys in their
// fixed order.
Json usTaxExpenseNotes(const TaxRulePack& pack, const UsTaxExpenseDetails& details);

}  // namespace kestrova::engine
