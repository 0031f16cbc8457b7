#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/state/income_type.h"
#include "engine/tax/rules/tax_component_selector.h"

namespace kestrova::engine {

// The figures every computation's derived facts hold, by the name a rule gives them.
enum class TaxFact {
  filingStatus,
  ordinaryIncome,
  preferentialIncome,
  federalAgi,
  federalTaxableIncome,
  taxableSocialSecurity,
  standardDeduction,
  itemizedDeductions,
  additionalAdjustments,
  dependentCount,
  earnedIncome,
  qbiDeduction,
  netCapitalGain,
  stateItemizedDeduction,
  federalItemizes,
  stateStartingIncome,
  taxableIncomeBeforeCurrentRule,
  taxBeforeCurrentAdjustment,
  netInvestmentIncome,
};
inline constexpr EnumNames<TaxFact, 19> taxFactNames{
    "TaxFact",
    {"filing_status", "ordinary_income", "preferential_income", "federal_agi", "federal_taxable_income",
     "taxable_social_security", "standard_deduction", "itemized_deductions", "additional_adjustments",
     "dependent_count", "earned_income", "qbi_deduction", "net_capital_gain", "state_itemized_deduction",
     "federal_itemizes", "state_starting_income", "taxable_income_before_current_rule", "tax_before_current_adjustment",
     "net_investment_income"}};

// The values only some computations supply: a state computation its payroll tax deduction, a
// local one the state's taxable income and tax, and either the year's retirement distributions.
enum class TaxSuppliedValue {
  payrollTaxDeduction,
  stateTaxableIncome,
  stateIncomeTax,
  retirementDistributions,
};
inline constexpr EnumNames<TaxSuppliedValue, 4> taxSuppliedValueNames{
    "TaxSuppliedValue",
    {"payroll_tax_deduction", "state_taxable_income", "state_income_tax", "retirement_distributions"}};

// An income type as a rule writes it; an unknown key has no type and reads as 0.
struct TaxIncomeTypeKey {
  std::string key;
  std::optional<IncomeType> type;

  static TaxIncomeTypeKey of(std::string key);
  bool operator==(const TaxIncomeTypeKey&) const = default;
};

enum class TaxFactReferenceKind {
  fact,
  suppliedValue,
  incomeType,
  ageCount,
  taxComponent,
  // Nothing can answer it: evaluating it fails with `failure`.
  unresolvable,
};

// A reference name of a rule expression, read once: a fixed fact, a supplied value, or the
// "income_type:", "age_count_at_least:" and "tax_component:" forms.
struct TaxFactReference {
  std::string name;  // as written
  TaxFactReferenceKind kind = TaxFactReferenceKind::unresolvable;
  TaxFact fact = TaxFact::filingStatus;
  TaxSuppliedValue suppliedValue = TaxSuppliedValue::payrollTaxDeduction;
  TaxIncomeTypeKey incomeType;
  int64_t atLeastAge = 0;
  TaxComponentSelector component = TaxComponentSelector::taxableInterest;
  std::string failure;  // the StateError message of an unresolvable name

  static TaxFactReference to(std::string name);
  bool isResolvable() const { return kind != TaxFactReferenceKind::unresolvable; }
};

// The StateError message for a supplied value the computation does not supply, or any other
// name nothing answers.
std::string unsupportedReferenceMessage(std::string_view name);
std::string unsupportedTaxComponentMessage(std::string_view key);

}  // namespace kestrova::engine
