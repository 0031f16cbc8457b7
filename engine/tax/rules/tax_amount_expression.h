#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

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

enum class TaxAmountExpressionKind {
  constant,
  reference,
  ageCount,
  incomeType,
  taxComponent,
  add,
  subtract,
  multiply,
  min,
  max,
  clamp,
  roundDown,
};

// A small formula over a household's tax figures; evaluated against derived facts.
struct TaxAmountExpression {
  TaxAmountExpressionKind kind = TaxAmountExpressionKind::constant;
  double constant = 0;                               // constant
  std::string reference;                             // reference
  int64_t atLeastAge = 0;                            // ageCount
  std::string incomeType;                            // incomeType
  std::string taxComponentKey;                       // taxComponent, as written
  std::optional<TaxComponentSelector> taxComponent;  // taxComponent
  // add, subtract, multiply, min, max; roundDown holds the value and the constant increment.
  std::vector<TaxAmountExpression> operands;
  // clamp: the value and its optional bounds.
  std::shared_ptr<const TaxAmountExpression> clampValue;
  std::shared_ptr<const TaxAmountExpression> clampMin;
  std::shared_ptr<const TaxAmountExpression> clampMax;

  static TaxAmountExpression constantOf(double value);
  static TaxAmountExpression referenceTo(std::string name);

  static TaxAmountExpression fromJsonValue(const Json& value, std::string_view path);
  Json toJson() const;

  // The fixed reference names and the "income_type:", "age_count_at_least:" and
  // "tax_component:" forms.
  static bool isSupportedReference(std::string_view name);
};

// A non-empty list of expressions, each read with the same path.
std::vector<TaxAmountExpression> parseExpressionList(const Json& value, std::string_view path);

}  // namespace kestrova::engine
