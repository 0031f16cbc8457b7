#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/ordered_map.h"
#include "engine/state/income_type.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/income_type_amounts.h"
#include "engine/tax/rules/tax_amount_expression.h"
#include "engine/tax/tax_age_counts.h"

namespace kestrova::engine {

// The selector a tax component key names; StateError "Unsupported tax_component \"<key>\""
// for any other key.
TaxComponentSelector taxComponentSelectorFromConfigKey(std::string_view key);

using TaxIncomeTypeAmounts = IncomeTypeAmounts;
using TaxNamedValues = OrderedMap<std::string, double>;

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
  // Values a pack may name that are no field here ("payroll_tax_deduction"); they shadow the
  // fixed names.
  std::shared_ptr<const TaxNamedValues> namedValues;
  // The year's distributions from tax-deferred accounts, named "retirement_distributions" ahead
  // of the named values; none where the computation supplies none.
  std::optional<double> retirementDistributions;
  double stateStartingIncome = 0;
  double taxableIncomeBeforeCurrentRule = 0;
  double taxBeforeCurrentAdjustment = 0;

  // The number a reference name stands for: the "income_type:", "age_count_at_least:" and
  // "tax_component:" forms, then the retirement distributions, a named value, the fixed names.
  // StateError for a malformed prefixed form and for a name nothing supplies.
  double resolveNumericReference(const std::string& name) const;
  // The amount of the component a config key names; StateError for an unknown key.
  double resolveTaxComponent(std::string_view key) const;
  double taxComponentAmount(TaxComponentSelector selector) const;
  // Members at least `age` years old; 0 when the map has no entry for the age.
  double ageCountAtLeast(int64_t age) const;
  // The amount of the income type with this value name ("rentalIncome"); 0 when none.
  double incomeTypeAmount(std::string_view typeName) const;

  TaxDerivedFacts copyWith(const TaxDerivedFactsPatch& patch) const;
};

// The only facts a copy may replace: those that change while a list of rules is applied.
struct TaxDerivedFactsPatch {
  std::optional<double> taxableIncomeBeforeCurrentRule;
  std::optional<double> taxBeforeCurrentAdjustment;
};

}  // namespace kestrova::engine
