/*
 * Turns a JSON formula into a TaxAmountExpression tree and back. A number becomes a constant; any
 * other node is an object whose single key selects the kind. List operators recurse through
 * parseExpressionList and clamp through optionalOperand, while readLeafOperand handles the kinds
 * that hold no nested expression. The kind decides which of the other fields carry meaning, and
 * toJson depends on it to choose what to write.
 */
#include "engine/tax/rules/tax_amount_expression.h"

#include <array>
#include <cstddef>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

namespace {

using Kind = TaxAmountExpressionKind;

// The operator key of each kind, in kind order; a constant has none (it is a bare number).
constexpr std::array<std::string_view, 12> operatorKeys{
    "",         "ref",      "age_count", "income_type", "tax_component", "add",
    "subtract", "multiply", "min",       "max",         "clamp",         "round_down"};

// The position in operatorKeys is cast straight to the kind, so the table and the enum must keep
// the same order: "age_count" at index 2 gives Kind::ageCount. The search starts at 1 to pass over
// the constant's entry.
std::optional<Kind> operatorKind(std::string_view key) {
  for (size_t i = 1; i < operatorKeys.size(); ++i) {
    if (operatorKeys[i] == key) return static_cast<Kind>(i);
  }
  return std::nullopt;
}

std::string_view operatorKey(Kind kind) {
  return operatorKeys[static_cast<size_t>(kind)];
}

bool isNonEmptyText(const Json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Gives null only when the key is absent. A key that is present with a null value still goes to
// fromJsonValue and fails there, so "min": null is an error and not a missing bound.
std::shared_ptr<const TaxAmountExpression> optionalOperand(const Json& object, std::string_view key,
                                                           const std::string& path) {
  const Json* value = member(object, key);
  if (value == nullptr) return nullptr;
  return std::make_shared<const TaxAmountExpression>(TaxAmountExpression::fromJsonValue(*value, path));
}

// The operand of a reference, an age count, an income type or a component. Apart from
// fromJsonValue, so that the names these read take no room in each frame of a deep expression's
// recursion.
[[gnu::noinline]] void readLeafOperand(TaxAmountExpression& expression, const Json& operand,
                                       const std::string& pathText) {
  switch (expression.kind) {
    case Kind::reference: {
      if (!isNonEmptyText(operand)) throw FormatError("Expression ref for " + pathText + " must be a string");
      const std::string& name = operand.get_ref<const std::string&>();
      expression.reference = TaxFactReference::to(name);
      // Unknown names are turned down while reading, so a formula from JSON holds only resolvable
      // references.
      if (!expression.reference.isResolvable()) {
        throw FormatError("Unsupported expression reference " + inQuotes(name) + " for " + pathText);
      }
      break;
    }
    case Kind::ageCount: {
      const Json* atLeast = member(ensureMap(operand, pathText + ".age_count"), "at_least");
      // An age beyond the integer range is as unusable as a negative one.
      constexpr double integerLimit = 0x1p63;
      // The limit itself is excluded because int64_t ends at 2^63 - 1. The range is tested before
      // toInt64Checked runs, so a bad age is reported with its path. Zero is accepted.
      if (atLeast == nullptr || !atLeast->is_number() || jsonread::toDouble(*atLeast) < 0 ||
          jsonread::toDouble(*atLeast) >= integerLimit) {
        throw FormatError("age_count.at_least for " + pathText + " must be a non-negative number");
      }
      expression.atLeastAge = toInt64Checked(jsonread::toDouble(*atLeast));
      break;
    }
    case Kind::incomeType:
      if (!isNonEmptyText(operand)) {
        throw FormatError("income_type selector for " + pathText + " must be a non-empty string");
      }
      expression.incomeType = TaxIncomeTypeKey::of(operand.get<std::string>());
      break;
    case Kind::taxComponent: {
      if (!isNonEmptyText(operand)) {
        throw FormatError("tax_component selector for " + pathText + " must be a non-empty string");
      }
      const std::string& componentKey = operand.get_ref<const std::string&>();
      expression.taxComponent = tryParseTaxComponentSelector(componentKey);
      if (!expression.taxComponent) {
        throw FormatError("Unsupported tax_component " + inQuotes(componentKey) + " for " + pathText);
      }
      // The parsed selector and its text are set together, because toJson writes the text and not
      // the enum value.
      expression.taxComponentKey = componentKey;
      break;
    }
    // The remaining kinds have nested operands, which fromJsonValue reads itself.
    default: break;
  }
}

}  // namespace

TaxAmountExpression TaxAmountExpression::constantOf(double value) {
  TaxAmountExpression expression;
  expression.constant = value;
  return expression;
}

// The name is not tested with isResolvable here; that check belongs to reading from JSON.
TaxAmountExpression TaxAmountExpression::referenceTo(std::string name) {
  TaxAmountExpression expression;
  expression.kind = Kind::reference;
  expression.reference = TaxFactReference::to(std::move(name));
  return expression;
}

TaxAmountExpression TaxAmountExpression::fromJsonValue(const Json& value, std::string_view path) {
  // Numbers are taken first because ensureMap would reject them.
  if (value.is_number()) return constantOf(jsonread::toDouble(value));
  const Json& object = ensureMap(value, path);
  const std::string pathText(path);
  // An empty object or one with two operators stops here, which also guarantees that begin() below
  // points at an entry.
  if (object.size() != 1) {
    throw FormatError("Tax amount expression for " + pathText + " must define exactly one operator");
  }
  const std::string& key = object.begin().key();
  const Json& operand = object.begin().value();
  const auto kind = operatorKind(key);
  if (!kind) throw FormatError("Unsupported tax amount expression for " + pathText);

  TaxAmountExpression expression;
  expression.kind = *kind;
  switch (*kind) {
    case Kind::constant: break;  // operatorKind never gives it
    case Kind::reference:
    case Kind::ageCount:
    case Kind::incomeType:
    case Kind::taxComponent: readLeafOperand(expression, operand, pathText); break;
    case Kind::add:
    case Kind::subtract:
    case Kind::multiply:
    case Kind::min:
    // The operator joins the path, so a fault inside {"add": [...]} at "credits.amount" is
    // reported under "credits.amount.add".
    case Kind::max: expression.operands = parseExpressionList(operand, pathText + "." + key); break;
    case Kind::roundDown:
      expression.operands = parseExpressionList(operand, pathText + ".round_down");
      // The size is tested first so that operands[1] exists. [x, 50] passes, while [x, 0], [x] and
      // an increment given as a formula fail. The negated comparison would turn down NaN too.
      if (expression.operands.size() != 2 || expression.operands[1].kind != Kind::constant ||
          !(expression.operands[1].constant > 0)) {
        throw FormatError("round_down requires a value and a positive constant increment");
      }
      break;
    case Kind::clamp: {
      const Json& clamp = ensureMap(operand, pathText + ".clamp");
      // This check ensures that clampValue is never null in a clamp read from JSON; the two bounds
      // may stay null.
      if (member(clamp, "value") == nullptr) {
        throw FormatError("Clamp expression for " + pathText + " requires value");
      }
      expression.clampValue = optionalOperand(clamp, "value", pathText + ".value");
      expression.clampMin = optionalOperand(clamp, "min", pathText + ".min");
      expression.clampMax = optionalOperand(clamp, "max", pathText + ".max");
      break;
    }
  }
  return expression;
}

Json TaxAmountExpression::toJson() const {
  Json operand;
  switch (kind) {
    // A constant returns at once as a bare number, since it has no operator key to wrap it in.
    case Kind::constant: return Json(constant);
    case Kind::reference: operand = reference.name; break;
    case Kind::ageCount: operand = Json::object({{"at_least", atLeastAge}}); break;
    case Kind::incomeType: operand = incomeType.key; break;
    case Kind::taxComponent: operand = taxComponentKey; break;
    case Kind::add:
    case Kind::subtract:
    case Kind::multiply:
    case Kind::min:
    case Kind::max:
    case Kind::roundDown:
      operand = Json::array();
      for (const auto& item : operands) operand.push_back(item.toJson());
      break;
    case Kind::clamp:
      // The value is dereferenced without a test, so a clamp built by hand must set clampValue
      // before it is written. A bound that is null is left out, which reads back as absent.
      operand = Json::object({{"value", clampValue->toJson()}});
      if (clampMin) operand["min"] = clampMin->toJson();
      if (clampMax) operand["max"] = clampMax->toJson();
      break;
  }
  Json json = Json::object();
  json[std::string(operatorKey(kind))] = std::move(operand);
  return json;
}

std::vector<TaxAmountExpression> parseExpressionList(const Json& value, std::string_view path) {
  // Rejecting an empty list means a list operator read from JSON has at least one operand. A
  // single one is allowed, as in {"add": [5]}.
  if (!value.is_array() || value.empty()) throw FormatError(std::string(path) + " must be a non-empty list");
  std::vector<TaxAmountExpression> result;
  result.reserve(value.size());
  for (const auto& item : value) result.push_back(TaxAmountExpression::fromJsonValue(item, path));
  return result;
}

}  // namespace kestrova::engine
