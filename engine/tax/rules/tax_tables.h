#pragma once

#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/rules/tax_amount_expression.h"
#include "engine/tax/rules/tax_value_rule.h"

namespace kestrova::engine {

struct TaxIncomeRangeTableRow {
  std::optional<double> upperBound;  // none = no upper bound
  bool inclusive = true;             // "up_to" (true) or "up_to_exclusive" (false)
  TaxValueRule value;

  static TaxIncomeRangeTableRow fromJson(const Json& object);
  Json toJson() const;
};

// A value chosen by the first row whose bound holds for the base amount.
struct TaxIncomeRangeTable {
  TaxAmountExpression base;  // default {"ref": "taxable_income_before_current_rule"}
  std::vector<TaxIncomeRangeTableRow> rows;
  std::optional<TaxValueRule> defaultValue;

  static TaxIncomeRangeTable fromJson(const Json& object);
  Json toJson() const;
};

struct TaxLookupTableRow {
  std::optional<double> upTo;
  TaxValueRule value;

  static TaxLookupTableRow fromJson(const Json& object);
  Json toJson() const;
};

struct TaxLookupTable {
  TaxAmountExpression base;  // default {"ref": "taxable_income_before_current_rule"}
  std::vector<TaxLookupTableRow> rows;
  std::optional<TaxValueRule> defaultValue;

  static TaxLookupTable fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
