#include "engine/state/income_meta.h"

#include <array>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

using T = IncomeType;
constexpr std::array<IncomeMeta, 14> rows{{
    {T::salary, "Regular employment salary with benefits", true, true, true, true, false},
    {T::sideHustle, "Part-time or freelance work", true, true, true, true, false},
    {T::socialSecurity, "Social Security retirement benefits", true, false, false, false, false},
    {T::rsuGrant, "Restricted Stock Unit grants from employer", true, false, false, true, false},
    {T::hourlyWage, "Hourly wage employment", true, true, true, true, false},
    {T::inheritance, "Inheritance or windfall income", false, false, false, false, false},
    {T::pension, "Pension benefits from previous employment", true, false, false, false, false},
    {T::rentalIncome, "Rental income from real estate", true, false, false, false, true},
    {T::businessIncome, "Business income from self-employment", true, true, true, true, false},
    {T::disabilityBenefits, "Disability benefits", true, false, false, false, false},
    {T::unemploymentBenefits, "Unemployment benefits", true, false, false, false, false},
    {T::alimony, "Alimony or spousal support", true, false, false, false, false},
    {T::childSupport, "Child support payments", false, false, false, false, false},
    {T::customIncome, "Custom or other income types", true, false, false, false, false},
}};

}  // namespace

const IncomeMeta& IncomeMetaRegistry::getMeta(IncomeType type) {
  const auto index = static_cast<size_t>(type);
  if (index >= rows.size() || rows[index].type != type) {
    throw ArgumentError("No metadata found for income type: " + textForm(type));
  }
  return rows[index];
}

}  // namespace kestrova::engine
