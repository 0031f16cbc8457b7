#pragma once

#include <array>
#include <string_view>

#include "engine/state/income_type.h"

namespace kestrova::engine {

// How the tax side treats an income type.
struct IncomeMeta {
  IncomeType type;
  std::string_view description;
  bool isTaxable;
  // Earnings subject to the Social Security payroll tax, per owner.
  bool isSocialSecurityEarnedIncome;
  // Earnings subject to the Medicare payroll tax, per owner.
  bool isMedicareEarnedIncome;
  bool isEarnedIncome;
  // Default for incomes that do not say whether they are net investment income.
  bool isNetInvestmentIncome;
};

// Every type's row, in the order of the type's values; constant, so that the tax side can check
// what it relies on at build time.
inline constexpr std::array<IncomeMeta, 14> incomeMetaRows{{
    {IncomeType::salary, "Regular employment salary with benefits", true, true, true, true, false},
    {IncomeType::sideHustle, "Part-time or freelance work", true, true, true, true, false},
    {IncomeType::socialSecurity, "Social Security retirement benefits", true, false, false, false, false},
    {IncomeType::rsuGrant, "Restricted Stock Unit grants from employer", true, false, false, true, false},
    {IncomeType::hourlyWage, "Hourly wage employment", true, true, true, true, false},
    {IncomeType::inheritance, "Inheritance or windfall income", false, false, false, false, false},
    {IncomeType::pension, "Pension benefits from previous employment", true, false, false, false, false},
    {IncomeType::rentalIncome, "Rental income from real estate", true, false, false, false, true},
    {IncomeType::businessIncome, "Business income from self-employment", true, true, true, true, false},
    {IncomeType::disabilityBenefits, "Disability benefits", true, false, false, false, false},
    {IncomeType::unemploymentBenefits, "Unemployment benefits", true, false, false, false, false},
    {IncomeType::alimony, "Alimony or spousal support", true, false, false, false, false},
    {IncomeType::childSupport, "Child support payments", false, false, false, false, false},
    {IncomeType::customIncome, "Custom or other income types", true, false, false, false, false},
}};

struct IncomeMetaRegistry {
  // The row of `type`; every type has one.
  static const IncomeMeta& getMeta(IncomeType type);
};

}  // namespace kestrova::engine
