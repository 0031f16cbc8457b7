#pragma once

#include <string_view>

#include "engine/base/enum_names.h"

// The enumerations of the state and local rule objects. Each reads its JSON key exactly and
// fails with a FormatError naming the unknown text.
namespace kestrova::engine {

// Where a state pipeline starts from.
enum class TaxBaseSource {
  ordinaryPlusPreferential,
  federalAgi,
  federalTaxableIncome,
  ordinaryIncomeOnly,
  preferentialIncomeOnly,
};
inline constexpr EnumNames<TaxBaseSource, 5> taxBaseSourceKeys{
    "TaxBaseSource",
    {"ordinary_plus_preferential", "federal_agi", "federal_taxable_income", "ordinary_income_only",
     "preferential_income_only"}};
inline std::string_view jsonName(TaxBaseSource value) {
  return taxBaseSourceKeys.name(value);
}
TaxBaseSource taxBaseSourceFromConfigKey(std::string_view key);

// Where a local pipeline starts from.
enum class LocalTaxBaseSource {
  stateTaxableIncome,
  stateIncomeTax,
  earnedIncome,
  earnedIncomeAfterPayrollDeferrals,
  federalAgi,
};
inline constexpr EnumNames<LocalTaxBaseSource, 5> localTaxBaseSourceKeys{
    "LocalTaxBaseSource",
    {"state_taxable_income", "state_income_tax", "earned_income", "earned_income_after_payroll_deferrals",
     "federal_agi"}};
inline std::string_view jsonName(LocalTaxBaseSource value) {
  return localTaxBaseSourceKeys.name(value);
}
LocalTaxBaseSource localTaxBaseSourceFromConfigKey(std::string_view key);

// Where the tax of an income class is reported.
enum class TaxIncomeClassReporting { separate, preferential };
inline constexpr EnumNames<TaxIncomeClassReporting, 2> taxIncomeClassReportingKeys{"TaxIncomeClassReporting",
                                                                                   {"separate", "preferential"}};
inline std::string_view jsonName(TaxIncomeClassReporting value) {
  return taxIncomeClassReportingKeys.name(value);
}
TaxIncomeClassReporting taxIncomeClassReportingFromConfigKey(std::string_view key);

// What a state capital loss may be deducted against.
enum class StateCapitalLossOffsetBase { none, ordinaryIncome, interestAndDividends };
inline constexpr EnumNames<StateCapitalLossOffsetBase, 3> stateCapitalLossOffsetBaseKeys{
    "StateCapitalLossOffsetBase", {"none", "ordinary_income", "interest_and_dividends"}};
inline std::string_view jsonName(StateCapitalLossOffsetBase value) {
  return stateCapitalLossOffsetBaseKeys.name(value);
}
StateCapitalLossOffsetBase stateCapitalLossOffsetBaseFromConfigKey(std::string_view key);

}  // namespace kestrova::engine
