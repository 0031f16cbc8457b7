#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The two payroll taxes, as keys of a member's payroll contributions and of the state payroll
// tax deduction.
enum class PayrollTaxContributionType { socialSecurity, medicare };

inline constexpr EnumNames<PayrollTaxContributionType, 2> payrollTaxContributionTypeNames{
    "PayrollTaxContributionType", {"socialSecurity", "medicare"}};

inline std::string_view jsonName(PayrollTaxContributionType value) {
  return payrollTaxContributionTypeNames.name(value);
}
inline std::string textForm(PayrollTaxContributionType value) {
  return payrollTaxContributionTypeNames.textForm(value);
}
inline std::optional<PayrollTaxContributionType> parsePayrollTaxContributionType(std::string_view text) {
  return payrollTaxContributionTypeNames.parse(text);
}

}  // namespace kestrova::engine
