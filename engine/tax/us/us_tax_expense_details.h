#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_base_sources.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/us/us_state_tax_types.h"
#include "engine/tax/us/us_tax_computation_types.h"

// The figures the calculators report beside a tax, as typed values; their JSON exists only in the
// notes of the expense they explain.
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

// A federal or state tax on early distributions.
struct EarlyDistributionTaxDetails {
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

// The federal income tax on ordinary income.
struct FederalIncomeTaxDetails {
  FederalTaxComputation computation;
  FederalDependentCredits credits;
  double creditsApplied = 0;
};

// The federal tax on the capital-gain share of the preferential pool.
struct FederalCapitalGainsTaxDetails {
  double taxablePreferentialIncome = 0;
  double realizedLongTermCapitalGains = 0;
  double shortTermCapitalGains = 0;
  double shareOfPreferentialPool = 0;
  double preferentialTaxBeforeCredits = 0;
  double preferentialCreditsApplied = 0;
};

// The federal tax on the qualified-dividend share of the preferential pool.
struct FederalQualifiedDividendTaxDetails {
  double taxablePreferentialIncome = 0;
  double qualifiedDividends = 0;
  double nonQualifiedDividends = 0;
  double shareOfPreferentialPool = 0;
  double preferentialTaxBeforeCredits = 0;
  double preferentialCreditsApplied = 0;
};

struct FederalAlternativeMinimumTaxDetails {
  AlternativeMinimumTaxComputation computation;
  double regularFederalTaxBeforeCredits = 0;
};

struct NetInvestmentIncomeTaxDetails {
  double rate = 0;
  double threshold = 0;
  double magi = 0;
  double magiOverThreshold = 0;
  double netInvestmentIncome = 0;
  double netInvestmentIncomeFromIncomes = 0;  // reported only above 0
  double taxableAmount = 0;
};

// Social Security or Medicare tax on earnings.
struct PayrollTaxDetails {
  double taxableEarnings = 0;
  double rate = 0;
  std::optional<double> wageBase;
};

struct AdditionalMedicareTaxDetails {
  double taxableEarnings = 0;
  std::optional<double> additionalRate;
  std::optional<double> thresholdApplied;
};

// The Medicare surcharge is detailed by its assessment, which names its own jurisdiction.
using UsTaxExpenseDetails =
    std::variant<StateBracketTaxDetails, StatePipelineTaxDetails, WashingtonTaxDetails, EarlyDistributionTaxDetails,
                 LocalIncomeTaxDetails, FederalIncomeTaxDetails, FederalCapitalGainsTaxDetails,
                 FederalQualifiedDividendTaxDetails, FederalAlternativeMinimumTaxDetails, NetInvestmentIncomeTaxDetails,
                 PayrollTaxDetails, AdditionalMedicareTaxDetails, IrmaaAssessment>;

// The notes of an expense of `pack`: the pack's jurisdiction (the assessment's for the Medicare
// surcharge), then the details, keys in their fixed order.
Json usTaxExpenseNotes(const TaxRulePack& pack, const UsTaxExpenseDetails& details);

}  // namespace kestrova::engine
