#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/tax/rules/early_distribution_tax_rule.h"
#include "engine/tax/rules/local_tax_pipeline.h"
#include "engine/tax/rules/net_investment_income_tax_rule.h"
#include "engine/tax/rules/payroll_tax_deduction_rule.h"
#include "engine/tax/rules/payroll_tax_rule.h"
#include "engine/tax/rules/required_minimum_distribution_rule.h"
#include "engine/tax/rules/senior_deduction_rule.h"
#include "engine/tax/rules/social_security_taxability_rule.h"
#include "engine/tax/rules/state_capital_loss_rule.h"
#include "engine/tax/rules/state_income_surtax_rule.h"
#include "engine/tax/rules/state_social_security_rule.h"
#include "engine/tax/rules/tax_computation_pipeline.h"
#include "engine/tax/rules/tax_expense_descriptor.h"
#include "engine/tax/rules/tax_rule_pack_future_projection.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/rules/washington_tax_rule.h"

namespace kestrova::engine {

// What a rule pack holds that no inflation changes: one object shared by a pack and every pack
// projected from it, so that a run under its own inflation copies only the indexed amounts.
struct UnindexedTaxRules {
  static constexpr double defaultChildTaxCredit = 2000;

  std::string country;                  // as written
  std::optional<std::string> region;    // trimmed, never empty
  std::optional<std::string> locality;  // trimmed and upper-cased, never empty
  std::string jurisdictionName;
  std::string kind;                                                  // "local" for a locality's pack
  OrderedMap<std::string, TaxExpenseDescriptor> expenseDescriptors;  // by tax component
  std::shared_ptr<const PayrollTaxRule> payroll;
  std::shared_ptr<const PayrollTaxDeductionRule> payrollTaxDeduction;
  std::shared_ptr<const SeniorDeductionRule> seniorDeduction;
  std::shared_ptr<const RequiredMinimumDistributionRule> rmd;
  std::shared_ptr<const NetInvestmentIncomeTaxRule> niit;
  std::shared_ptr<const EarlyDistributionTaxRule> earlyDistributionTax;
  std::shared_ptr<const SocialSecurityTaxabilityRule> socialSecurityTaxability;
  double stateSocialSecurityExclusionRate = 0;  // within 0 to 1
  std::shared_ptr<const StateSocialSecurityRule> stateSocialSecurity;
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
  Json metadata = Json::object();  // never read from a file; a projection adds its own entries
};

}  // namespace kestrova::engine
