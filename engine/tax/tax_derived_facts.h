#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/state/income_type.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/income_type_amounts.h"
#include "engine/tax/rules/tax_component_selector.h"
#include "engine/tax/rules/tax_fact_reference.h"
#include "engine/tax/tax_age_counts.h"
#include "engine/tax/tax_supplied_values.h"

namespace kestrova::engine {

// The selector a tax component key names; StateError "Unsupported tax_component \"<key>\""
// for any other key.
TaxComponentSelector taxComponentSelectorFromConfigKey(std::string_view key);

using TaxIncomeTypeAmounts = IncomeTypeAmounts;

struct TaxDerivedFactsPatch;

// The figures a rule expression may refer to while one state or local computation runs.
// The maps are shared, not copied, because a computation builds facts for every rule it
// evaluates; a null map counts as empty.
struct TaxDerivedFacts {
  TaxFilingStatus filingStatus = TaxFilingStatus::single;
  double ordinaryIncome = 0;
  double preferentialIncome = 0;
  double federalAgi = 0;
  double federalTaxableIncome = 0;
  double taxableSocialSecurity = 0;
  double standardDeduction = 0;
  double itemizedDeductions = 0;
  double additionalAdjustments = 0;
  int64_t dependentCount = 0;
  std::shared_ptr<const TaxAgeCounts> ageCountsAtLeast;
  std::shared_ptr<const TaxIncomeTypeAmounts> incomeTypeAmounts;
  double earnedIncome = 0;
  double taxableInterest = 0;
  double shortTermCapitalGains = 0;
  double longTermCapitalGains = 0;
  double qualifiedDividends = 0;
  double nonQualifiedDividends = 0;
  double qbiDeduction = 0;
  double netCapitalGain = 0;
  double stateItemizedDeduction = 0;
  bool federalItemizes = false;
  // Incomes that count as net investment income.
  double otherNetInvestmentIncome = 0;
  double federalCapitalGainOrLoss = 0;
  // The values a pack may name that are no field here ("payroll_tax_deduction", the year's
  // "retirement_distributions"), as far as this computation supplies them.
  TaxSuppliedValues suppliedValues;
  double stateStartingIncome = 0;
  double taxableIncomeBeforeCurrentRule = 0;
  double taxBeforeCurrentAdjustment = 0;

  // The number a reference stands for. StateError for an unresolvable reference and for a
  // supplied value this computation lacks.
  double valueOf(const TaxFactReference& reference) const;
  double fact(TaxFact fact) const;
  // The amount of the component a config key names; StateError for an unknown key.
  double resolveTaxComponent(std::string_view key) const;
  double taxComponentAmount(TaxComponentSelector selector) const;
  // Members at least `age` years old; 0 when the map has no entry for the age.
  double ageCountAtLeast(int64_t age) const;
  // The amount of the income type; 0 when none or for a key that names no type.
  double incomeTypeAmount(const TaxIncomeTypeKey& key) const;

  TaxDerivedFacts copyWith(const TaxDerivedFactsPatch& patch) const;
};

// The only facts a copy may replace: those that change while a list of rules is applied.
struct TaxDerivedFactsPatch {
  std::optional<double> taxableIncomeBeforeCurrentRule;
  std::optional<double> taxBeforeCurrentAdjustment;
};

}  // namespace kestrova::engine
