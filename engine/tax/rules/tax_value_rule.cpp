/*
 * Turns a JSON value into a tax value rule and back. A bare number becomes a constant; an object
 * is tested for its keys in a fixed order, filing_status_map, income_range_table, expression,
 * constant, and the first one found decides the kind. Entries of a status map are read by the same
 * function, so maps and tables can nest. Writing follows the kind, and a constant comes back as a
 * bare number whichever form it was read from.
 */
#include "engine/tax/rules/tax_value_rule.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_reading.h"
#include "engine/tax/rules/tax_tables.h"

namespace kestrova::engine {

TaxValueRule TaxValueRule::constantRule(double value) {
  TaxValueRule rule;
  rule.constant = value;
  return rule;
}

// A status map gives none even if its entries are all constants, since only the outer kind is
// looked at.
std::optional<double> TaxValueRule::constantValue() const {
  if (kind != TaxValueRuleKind::constant) return std::nullopt;
  return constant;
}

const TaxValueRule* TaxValueRule::entryFor(TaxFilingStatus status) const {
  for (const auto& [entryStatus, rule] : filingStatusMap) {
    if (entryStatus == status) return &rule;
  }
  return nullptr;
}

TaxValueRule TaxValueRule::fromJsonValue(const Json& value, std::string_view path) {
  if (value.is_number()) return constantRule(jsonread::toDouble(value));
  const Json& object = ensureMap(value, path);
  const std::string pathText(path);
  TaxValueRule rule;

  if (const Json* map = member(object, "filing_status_map")) {
    const std::string mapPath = pathText + ".filing_status_map";
    rule.kind = TaxValueRuleKind::filingStatusMap;
    // The path grows with each level: an entry under key "k" of a rule at "p" is read as
    // "p.filing_status_map.k", so a nested error names its exact place.
    for (const auto& [key, entry] : ensureMap(map, mapPath).items()) {
      const auto status = tryParseFilingStatusConfigKey(std::string_view(key));
      if (!status) throw FormatError("Unsupported filing status \"" + key + "\" in " + pathText);
      TaxValueRule entryRule = fromJsonValue(entry, mapPath + "." + key);
      // A later key for the same status replaces the earlier one in its place.
      const auto existing = std::find_if(rule.filingStatusMap.begin(), rule.filingStatusMap.end(),
                                         [&](const auto& held) { return held.status == *status; });
      if (existing != rule.filingStatusMap.end()) {
        existing->rule = std::move(entryRule);
      } else {
        // A status is pushed only when no entry holds it yet, so the first match in entryFor() is
        // the only one.
        rule.filingStatusMap.push_back({*status, std::move(entryRule)});
      }
    }
    if (rule.filingStatusMap.empty()) throw FormatError(mapPath + " cannot be empty");
    return rule;
  }
  if (const Json* table = member(object, "income_range_table")) {
    rule.kind = TaxValueRuleKind::incomeRangeTable;
    // The table's rows hold value rules themselves, so the table sits behind a pointer; copies of
    // the rule share the one const table.
    rule.incomeRangeTable = std::make_shared<const TaxIncomeRangeTable>(
        TaxIncomeRangeTable::fromJson(ensureMap(table, pathText + ".income_range_table")));
    return rule;
  }
  if (const Json* expression = member(object, "expression")) {
    rule.kind = TaxValueRuleKind::expression;
    rule.expression = TaxAmountExpression::fromJsonValue(*expression, pathText + ".expression");
    return rule;
  }
  if (const Json* constant = member(object, "constant")) {
    if (!constant->is_number()) throw FormatError(pathText + ".constant must be numeric");
    return constantRule(jsonread::toDouble(*constant));
  }
  throw FormatError("Unsupported tax value rule for " + pathText);
}

Json TaxValueRule::toJson() const {
  switch (kind) {
    case TaxValueRuleKind::constant: return Json(constant);
    // This and the table case dereference without a check: they rely on kind and its field having
    // been set together, as fromJsonValue() does.
    case TaxValueRuleKind::expression: return Json::object({{"expression", expression->toJson()}});
    case TaxValueRuleKind::filingStatusMap: {
      Json map = Json::object();
      for (const auto& [status, rule] : filingStatusMap) map[std::string(configKey(status))] = rule.toJson();
      return Json::object({{"filing_status_map", std::move(map)}});
    }
    case TaxValueRuleKind::incomeRangeTable: return Json::object({{"income_range_table", incomeRangeTable->toJson()}});
  }
  return Json();
}

}  // namespace kestrova::engine
