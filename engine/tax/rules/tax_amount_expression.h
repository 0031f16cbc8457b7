#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_component_selector.h"
#include "engine/tax/rules/tax_fact_reference.h"

namespace kestrova::engine {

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
  TaxFactReference reference;                        // reference
  int64_t atLeastAge = 0;                            // ageCount
  TaxIncomeTypeKey incomeType;                       // incomeType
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
};

// A non-empty list of expressions, each read with the same path.
std::vector<TaxAmountExpression> parseExpressionList(const Json& value, std::string_view path);

}  // namespace kestrova::engine
