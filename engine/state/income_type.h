#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

enum class IncomeType {
  salary,
  sideHustle,
  socialSecurity,
  rsuGrant,
  hourlyWage,
  inheritance,
  pension,
  rentalIncome,
  businessIncome,
  disabilityBenefits,
  unemploymentBenefits,
  alimony,
  childSupport,
  customIncome
};

inline constexpr EnumNames<IncomeType, 14> incomeTypeNames{
    "IncomeType",
    {"salary", "sideHustle", "socialSecurity", "rsuGrant", "hourlyWage", "inheritance", "pension", "rentalIncome",
     "businessIncome", "disabilityBenefits", "unemploymentBenefits", "alimony", "childSupport", "customIncome"}};

inline std::string_view jsonName(IncomeType value) {
  return incomeTypeNames.name(value);
}
inline std::string textForm(IncomeType value) {
  return incomeTypeNames.textForm(value);
}
inline std::optional<IncomeType> parseIncomeType(std::string_view text) {
  return incomeTypeNames.parse(text);
}

// The types the income editor offers: all but Social Security, whose incomes come from the
// plan's benefit records.
inline constexpr std::array<IncomeType, 13> userSelectableIncomeTypes{IncomeType::salary,
                                                                      IncomeType::sideHustle,
                                                                      IncomeType::rsuGrant,
                                                                      IncomeType::hourlyWage,
                                                                      IncomeType::inheritance,
                                                                      IncomeType::pension,
                                                                      IncomeType::rentalIncome,
                                                                      IncomeType::businessIncome,
                                                                      IncomeType::disabilityBenefits,
                                                                      IncomeType::unemploymentBenefits,
                                                                      IncomeType::alimony,
                                                                      IncomeType::childSupport,
                                                                      IncomeType::customIncome};

enum class ExpenseType {
  livingExpense,
  rent,
  debt,
  studentLoans,
  dependent,
  education,
  healthCare,
  vacation,
  wedding,
  charity,
  travel,
  emergency,
  customExpense
};

inline constexpr EnumNames<ExpenseType, 13> expenseTypeNames{
    "ExpenseType",
    {"livingExpense", "rent", "debt", "studentLoans", "dependent", "education", "healthCare", "vacation", "wedding",
     "charity", "travel", "emergency", "customExpense"}};

inline std::string_view jsonName(ExpenseType value) {
  return expenseTypeNames.name(value);
}
inline std::string textForm(ExpenseType value) {
  return expenseTypeNames.textForm(value);
}
inline std::optional<ExpenseType> parseExpenseType(std::string_view text) {
  return expenseTypeNames.parse(text);
}

}  // namespace kestrova::engine
