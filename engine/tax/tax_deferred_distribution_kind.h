#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// What a draw out of a tax-deferred account was for. Only rmdCreditable draws count toward the
// account's required minimum distribution of the year.
enum class TaxDeferredDistributionKind { rmdCreditable, rothConversion };

inline constexpr EnumNames<TaxDeferredDistributionKind, 2> taxDeferredDistributionKindNames{
    "TaxDeferredDistributionKind", {"rmdCreditable", "rothConversion"}};

inline std::string_view jsonName(TaxDeferredDistributionKind value) {
  return taxDeferredDistributionKindNames.name(value);
}
inline std::string textForm(TaxDeferredDistributionKind value) {
  return taxDeferredDistributionKindNames.textForm(value);
}
inline std::optional<TaxDeferredDistributionKind> parseTaxDeferredDistributionKind(std::string_view text) {
  return taxDeferredDistributionKindNames.parse(text);
}

}  // namespace kestrova::engine
