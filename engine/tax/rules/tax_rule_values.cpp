/*
 * Reads numbers out of rule objects in layers. optionalRuleNumber does the lookup and the kind
 * check, requiredRuleNumber adds a failure for absence, and the whole-number forms pass the result
 * on to wholeRuleNumber. The caller's message travels unchanged through the layers.
 */
#include "engine/tax/rules/tax_rule_values.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

std::string mustBeNumericMessage(std::string_view path, std::string_view key) {
  std::string message(path);
  message += '.';
  message += key;
  message += " must be numeric";
  return message;
}

double requiredRuleNumber(const Json& object, std::string_view key, const std::string& message) {
  const std::optional<double> number = optionalRuleNumber(object, key, message);
  // A missing or null number fails with the same message as one of the wrong kind.
  if (!number) throw FormatError(message);
  return *number;
}

std::optional<double> optionalRuleNumber(const Json& object, std::string_view key, const std::string& message) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_number()) throw FormatError(message);
  return jsonread::toDouble(*value);
}

int64_t wholeRuleNumber(double value, const std::string& message) {
  // The conversion reports failure as UnsupportedError, which is translated so that callers have
  // one error type to handle.
  try {
    return toInt64Checked(value);
  } catch (const UnsupportedError&) {
    throw FormatError(message);
  }
}

int64_t requiredWholeRuleNumber(const Json& object, std::string_view key, const std::string& message) {
  return wholeRuleNumber(requiredRuleNumber(object, key, message), message);
}

std::optional<int64_t> optionalWholeRuleNumber(const Json& object, std::string_view key, const std::string& message) {
  const std::optional<double> number = optionalRuleNumber(object, key, message);
  if (!number) return std::nullopt;
  return wholeRuleNumber(*number, message);
}

std::optional<double> statusAmountFor(const TaxStatusAmountMap& map, TaxFilingStatus status) {
  // The test is on the pointer, so a stored amount of 0 still counts as found.
  if (const double* amount = map.find(status)) return *amount;
  return std::nullopt;
}

}  // namespace kestrova::engine
