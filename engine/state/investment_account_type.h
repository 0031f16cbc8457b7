#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

enum class InvestmentAccountType {
  cash,
  rothIRA,
  traditionalIRA,
  traditional401k,
  roth401k,
  traditional403b,
  roth403b,
  traditional457b,
  roth457b,
  taxableInvestment,
  healthSavingsAccount,
  educationSavings529
};

inline constexpr EnumNames<InvestmentAccountType, 12> investmentAccountTypeNames{
    "InvestmentAccountType",
    {"cash", "rothIRA", "traditionalIRA", "traditional401k", "roth401k", "traditional403b", "roth403b",
     "traditional457b", "roth457b", "taxableInvestment", "healthSavingsAccount", "educationSavings529"}};

inline std::string_view jsonName(InvestmentAccountType value) {
  return investmentAccountTypeNames.name(value);
}
inline std::string textForm(InvestmentAccountType value) {
  return investmentAccountTypeNames.textForm(value);
}
inline std::optional<InvestmentAccountType> parseInvestmentAccountType(std::string_view text) {
  return investmentAccountTypeNames.parse(text);
}

// How the flows inside an account type are taxed.
struct InvestmentAccountMeta {
  InvestmentAccountType type;
  std::string_view description;
  bool isCapitalGainTaxable;
  bool isDividendTaxable;
  bool isInterestTaxable;
  // The minimum-distribution category of the tax rules; an account type without one owes none.
  std::optional<std::string_view> rmdCategory;
};

struct InvestmentAccountMetaRegistry {
  static const InvestmentAccountMeta& getMeta(InvestmentAccountType type);
};

}  // namespace kestrova::engine
