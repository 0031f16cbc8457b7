/*
 * Maps the text of a component selector to an enum value and back through one table. Unknown text
 * gives nullopt and no exception, so the caller can report it with its own path.
 */
#pragma once

#include <optional>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::engine {

// The income component a `tax_component` operator names.
enum class TaxComponentSelector {
  taxableInterest,
  shortTermCapitalGains,
  longTermCapitalGains,
  capitalGainsTotal,
  federalCapitalGainOrLoss,
  qualifiedDividends,
  nonQualifiedDividends,
  dividendsTotal,
};
// Names follow enumerator order, so a new selector needs its name at the same position and a
// larger count.
inline constexpr EnumNames<TaxComponentSelector, 8> taxComponentSelectorKeys{
    "TaxComponentSelector",
    {"taxable_interest", "short_term_capital_gains", "long_term_capital_gains", "capital_gains_total",
     "federal_capital_gain_or_loss", "qualified_dividends", "nonqualified_dividends", "dividends_total"}};
inline std::string_view jsonName(TaxComponentSelector selector) {
  return taxComponentSelectorKeys.name(selector);
}
inline std::optional<TaxComponentSelector> tryParseTaxComponentSelector(std::string_view key) {
  return taxComponentSelectorKeys.parse(key);
}

}  // namespace kestrova::engine
