#include "engine/state/investment_account_type.h"

#include <array>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using T = InvestmentAccountType;
constexpr std::string_view iraDeferred = "ira_tax_deferred";
constexpr std::string_view employerDeferred = "employer_plan_tax_deferred";

const std::array<InvestmentAccountMeta, 12> rows{{
    {T::cash, "Cash account for holding liquid funds", false, false, true, std::nullopt},
    {T::rothIRA, "Roth IRA with after-tax contributions", false, false, false, std::nullopt},
    {T::traditionalIRA, "Traditional IRA with pre-tax contributions", false, false, false, iraDeferred},
    {T::traditional401k, "Employer-sponsored retirement plan with pre-tax contributions", false, false, false,
     employerDeferred},
    {T::roth401k, "Employer-sponsored retirement plan with after-tax contributions", false, false, false, std::nullopt},
    {T::traditional403b, "Tax-exempt retirement plan for non-profit organizations", false, false, false,
     employerDeferred},
    {T::roth403b, "Tax-exempt retirement plan for non-profit organizations with after-tax contributions", false, false,
     false, std::nullopt},
    {T::traditional457b, "Deferred compensation plan for government employees", false, false, false, employerDeferred},
    {T::roth457b, "Deferred compensation plan for government employees with after-tax contributions", false, false,
     false, std::nullopt},
    {T::taxableInvestment, "Regular taxable investment account", true, true, true, std::nullopt},
    {T::healthSavingsAccount, "Health Savings Account", false, false, false, std::nullopt},
    {T::educationSavings529, "Education savings plan with tax-free growth for qualified education expenses", false,
     false, false, std::nullopt},
}};

}  // namespace

const InvestmentAccountMeta& InvestmentAccountMetaRegistry::getMeta(InvestmentAccountType type) {
  const auto index = static_cast<size_t>(type);
  if (index >= rows.size() || rows[index].type != type) {
    throw ArgumentError("No metadata found for investment type: " + textForm(type));
  }
  return rows[index];
}

}  // namespace kestrova::engine
