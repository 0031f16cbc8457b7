#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_amount_expression.h"

namespace kestrova::engine {

struct TaxIncomeRangeTable;
struct TaxFilingStatusValue;

enum class TaxValueRuleKind { constant, expression, filingStatusMap, incomeRangeTable };

// An amount of a rule pack: a constant, a formula, a value per filing status or a table by
// income.
struct TaxValueRule {
  TaxValueRuleKind kind = TaxValueRuleKind::constant;
  double constant = 0;                                          // constant
  std::optional<TaxAmountExpression> expression;                // expression
  std::vector<TaxFilingStatusValue> filingStatusMap;            // filingStatusMap, in order
  std::shared_ptr<const TaxIncomeRangeTable> incomeRangeTable;  // incomeRangeTable

  static TaxValueRule constantRule(double value);

  // The constant when the rule is one, else none.
  std::optional<double> constantValue() const;
  // The entry of a status in a filing-status map; nullptr when it has none.
  const TaxValueRule* entryFor(TaxFilingStatus status) const;

  static TaxValueRule fromJsonValue(const Json& value, std::string_view path);
  Json toJson() const;
};

// One entry of a filing-status map. A named struct rather than std::pair: clang cannot check
// std::pair's default constructor for a type that holds a vector of such pairs.
struct TaxFilingStatusValue {
  TaxFilingStatus status;
  TaxValueRule rule;
};

}  // namespace kestrova::engine
