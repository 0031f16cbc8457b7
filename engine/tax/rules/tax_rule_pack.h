#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/alternative_minimum_tax_rule.h"
#include "engine/tax/rules/early_distribution_tax_rule.h"
#include "engine/tax/rules/irmaa_rule.h"
#include "engine/tax/rules/local_tax_pipeline.h"
#include "engine/tax/rules/net_investment_income_tax_rule.h"
#include "engine/tax/rules/payroll_tax_deduction_rule.h"
#include "engine/tax/rules/payroll_tax_rule.h"
#include "engine/tax/rules/qualified_business_income_rule.h"
#include "engine/tax/rules/required_minimum_distribution_rule.h"
#include "engine/tax/rules/retirement_tax_rule.h"
#include "engine/tax/rules/senior_deduction_rule.h"
#include "engine/tax/rules/social_security_taxability_rule.h"
#include "engine/tax/rules/state_capital_loss_rule.h"
#include "engine/tax/rules/state_income_surtax_rule.h"
#include "engine/tax/rules/state_social_security_rule.h"
#include "engine/tax/rules/tax_computation_pipeline.h"
#include "engine/tax/rules/tax_liability_method.h"
#include "engine/tax/rules/tax_rule_pack_future_projection.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/rules/tax_value_rule.h"
#include "engine/tax/rules/washington_tax_rule.h"
#include "engine/tax/tax_jurisdiction_key.h"

namespace kestrova::engine {

// How the tax of one component becomes an expense: its name and id prefixes.
struct TaxExpenseDescriptor {
  std::string label;
  std::string idPrefix;

  static TaxExpenseDescriptor fromJson(const Json& object);
  Json toJson() const;
};

// The rules of one filing status. The three amounts are the constants of their value rules,
// 0 when a rule is absent or not a constant.
struct TaxFilingStatusRule {
  double standardDeductionAmount = 0;
  double additionalStandardDeductionAge65 = 0;
  double personalExemptionAmount = 0;
  double dependentExemptionAmount = 0;
  std::vector<TaxBracket> incomeBrackets;
  std::optional<std::vector<TaxBracket>> preferentialIncomeBrackets;  // never an empty list
  std::optional<TaxValueRule> standardDeductionRule;
  std::optional<TaxValueRule> personalExemptionRule;
  std::optional<TaxValueRule> dependentExemptionRule;
  std::optional<TaxLiabilityMethod> liabilityMethod;
  std::optional<TaxLiabilityMethod> preferentialLiabilityMethod;

  // The stored rule, or a constant rule holding the amount.
  TaxValueRule effectiveStandardDeductionRule() const;
  TaxValueRule effectivePersonalExemptionRule() const;
  TaxValueRule effectiveDependentExemptionRule() const;

  bool hasPreferentialIncomeBrackets() const;
  // A stored value rule that is not a constant, or a liability method.
  bool hasAdvancedRuleObjects() const;

  static TaxFilingStatusRule fromJson(const Json& object);
  Json toJson() const;
};

// The tax rules of one jurisdiction (federal, a state or a locality) for one tax year. Shared
// as std::shared_ptr<const TaxRulePack>; the optional rule objects are shared between a pack
// and the packs projected from it.
struct TaxRulePack {
  static constexpr double defaultChildTaxCredit = 2000;

  std::string country;                  // as written
  std::optional<std::string> region;    // trimmed, never empty
  std::optional<std::string> locality;  // trimmed and upper-cased, never empty
  std::string jurisdictionName;
  int64_t year = 0;
  std::string kind;  // "local" for a locality's pack
  OrderedMap<TaxFilingStatus, TaxFilingStatusRule> filingStatuses;
  // By tax component; never null. Shared like the rule objects, since no projection changes them.
  std::shared_ptr<const OrderedMap<std::string, TaxExpenseDescriptor>> expenseDescriptors =
      std::make_shared<const OrderedMap<std::string, TaxExpenseDescriptor>>();
  std::shared_ptr<const PayrollTaxRule> payroll;
  std::shared_ptr<const PayrollTaxDeductionRule> payrollTaxDeduction;
  std::shared_ptr<const RetirementTaxRule> retirement;
  std::shared_ptr<const AlternativeMinimumTaxRule> amt;
  std::shared_ptr<const SeniorDeductionRule> seniorDeduction;
  std::shared_ptr<const RequiredMinimumDistributionRule> rmd;
  std::shared_ptr<const NetInvestmentIncomeTaxRule> niit;
  std::shared_ptr<const EarlyDistributionTaxRule> earlyDistributionTax;
  std::shared_ptr<const SocialSecurityTaxabilityRule> socialSecurityTaxability;
  std::shared_ptr<const IrmaaRule> irmaa;
  double stateSocialSecurityExclusionRate = 0;  // within 0 to 1
  std::shared_ptr<const StateSocialSecurityRule> stateSocialSecurity;
  std::shared_ptr<const QualifiedBusinessIncomeRule> qbi;
  double capitalLossDeductionLimit = 0;
  std::shared_ptr<const StateCapitalLossRule> stateCapitalLoss;
  std::vector<StateIncomeSurtaxRule> stateIncomeSurtaxes;
  std::shared_ptr<const TaxComputationPipeline> statePipeline;
  std::shared_ptr<const LocalTaxPipeline> localPipeline;
  std::optional<TaxRulePackFutureProjection> futureYearProjection;  // none = never projected
  double childTaxCredit = defaultChildTaxCredit;
  TaxIraPhaseouts iraDeductionPhaseouts;
  std::optional<TaxPhaseoutRange> spousalIraDeductionPhaseout;
  std::optional<double> rothCatchUpWageThreshold;
  StateRetirementDeductionPolicy stateRetirementDeduction = StateRetirementDeductionPolicy::none;
  std::shared_ptr<const WashingtonTaxRule> washingtonTax;
  Json metadata = Json::object();  // never read from a file; set by the projection

  TaxJurisdictionKey jurisdictionKey() const;

  // A copy whose rule objects are copies too, shared with nobody else yet: the reference counts
  // of a pack that every thread shares are written by every thread that copies it.
  TaxRulePack withOwnRuleObjects() const;

  // StateError when the pack has no rule for the status.
  const TaxFilingStatusRule& ruleFor(TaxFilingStatus status) const;
  // StateError when the pack has no descriptor for the component.
  const TaxExpenseDescriptor& descriptorFor(const std::string& component) const;

  static TaxRulePack fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
