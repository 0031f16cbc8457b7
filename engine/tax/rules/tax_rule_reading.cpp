/*
 * Turns raw JSON values of a rule pack into typed amounts, maps, ranges and policies, and writes
 * some of them back. Most readers take a pointer, so the result of member can be handed straight
 * to them. Those with a default treat a missing member and an explicit null alike, while the
 * readers of amounts per status and of divisors reject both. Kinds are checked before conversion,
 * and the first bad value ends the read with a FormatError, so a caller gets a complete result or
 * none.
 */
#include "engine/tax/rules/tax_rule_reading.h"

#include <charconv>

#include "engine/base/enum_names.h"
#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

namespace {

// The pointer test has to come first, because the second one dereferences it.
bool isAbsentValue(const Json* value) {
  return value == nullptr || value->is_null();
}

// Fixed here because parseIntDoubleMap, unlike parseStatusAmountMap, takes no path from its
// caller.
constexpr std::string_view rmdDivisorsPath = "rmd.uniform_lifetime_divisors";

// The texts stand in the declaration order of the enumerators, so a new or moved enumerator needs
// the same change here and in the count.
constexpr EnumNames<StateRetirementDeductionPolicy, 3> stateRetirementPolicyNames{"StateRetirementDeductionPolicy",
                                                                                  {"none", "payroll_only", "federal"}};

}  // namespace

std::string jsonTypeName(const Json* value) {
  if (value == nullptr) return "null";
  switch (value->type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "map";
    case Json::value_t::array: return "list";
    case Json::value_t::string: return "String";
    case Json::value_t::boolean: return "bool";
    // The JSON library keeps 3 as unsigned and -3 as signed; one shared name keeps that difference
    // out of the messages.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "int";
    case Json::value_t::number_float: return "double";
    case Json::value_t::binary: return "binary";
    case Json::value_t::discarded: return "discarded";
  }
  return "unknown";
}

// The result refers to the caller's own value, which must outlive every use of it.
const Json& ensureMap(const Json* value, std::string_view path) {
  if (value == nullptr || !value->is_object()) {
    throw FormatError("Expected map for " + std::string(path) + " but got " + jsonTypeName(value));
  }
  return *value;
}

double readOptionalDouble(const Json* value, std::string_view path) {
  if (isAbsentValue(value)) return 0;
  if (!value->is_number()) {
    throw FormatError("Expected number for " + std::string(path) + " but got " + jsonTypeName(value));
  }
  const double number = jsonread::toDouble(*value);
  // Zero passes. The message prints the converted double, so a JSON -1 is shown as -1.0.
  if (number < 0) {
    throw FormatError(std::string(path) + " must be non-negative but was " + doubleText(number));
  }
  return number;
}

TaxStatusAmountMap parseStatusAmountMap(const Json* value, std::string_view path) {
  if (value == nullptr || !value->is_object()) throw FormatError(std::string(path) + " must be a map");
  TaxStatusAmountMap result;
  for (const auto& [key, amount] : value->items()) {
    const auto status = tryParseFilingStatusConfigKey(std::string_view(key));
    // An unknown key is skipped before its amount is looked at, so {"married_separately":
    // "ignored", "single": 3} gives one entry instead of an error.
    if (!status) continue;
    if (!amount.is_number()) throw FormatError(std::string(path) + "." + key + " must be numeric");
    result.insertOrAssign(*status, jsonread::toDouble(amount));
  }
  // This also catches an object whose keys are all unknown, such as {"Single": 1}, since keys
  // match by exact case.
  if (result.empty()) throw FormatError(std::string(path) + " has no supported filing statuses");
  return result;
}

Json statusAmountMapToJson(const TaxStatusAmountMap& map) {
  Json json = Json::object();
  // An amount read under an alias such as "hoh" comes out as "head_of_household".
  for (const auto& [status, amount] : map) json[std::string(configKey(status))] = amount;
  return json;
}

std::optional<int64_t> parseIntegerText(std::string_view text) {
  // from_chars takes a leading minus but not a plus.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without the minus test "+-5" would go on as "-5" and be accepted.
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  int64_t result = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  // Comparing the end pointer rejects trailing text: for "7.5" parsing stops at the point with 7
  // in hand. Digits beyond int64_t set the error code instead.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return result;
}

TaxIntDoubleMap parseIntDoubleMap(const Json* value) {
  if (value == nullptr || !value->is_object()) throw FormatError(std::string(rmdDivisorsPath) + " must be a map");
  TaxIntDoubleMap result;
  for (const auto& [key, divisor] : value->items()) {
    // Keys are compared as numbers once parsed, so "7" and "007" are the same age and the later
    // divisor replaces the earlier one.
    const auto age = parseIntegerText(key);
    if (!age) throw FormatError(std::string(rmdDivisorsPath) + " contains non-integer key " + key);
    if (!divisor.is_number()) throw FormatError(std::string(rmdDivisorsPath) + "." + key + " must be numeric");
    result.insertOrAssign(*age, jsonread::toDouble(divisor));
  }
  return result;
}

std::optional<TaxPhaseoutRange> parsePhaseoutRange(const Json* value) {
  // An empty list is how the writer puts the empty range, so it must read back.
  if (isAbsentValue(value) || (value->is_array() && value->empty())) return std::nullopt;
  // The order of the tests matters: the size is known before indexing, and both kinds before
  // conversion. The upper amount must be strictly greater, so [5000, 5000] fails while [0,
  // 10000.5] passes.
  const bool valid = value->is_array() && value->size() == 2 && (*value)[0].is_number() && (*value)[1].is_number() &&
                     jsonread::toDouble((*value)[0]) >= 0 &&
                     jsonread::toDouble((*value)[1]) > jsonread::toDouble((*value)[0]);
  if (!valid) throw FormatError("IRA phaseout must contain increasing nonnegative lower and upper amounts");
  return TaxPhaseoutRange{jsonread::toDouble((*value)[0]), jsonread::toDouble((*value)[1])};
}

Json phaseoutRangeToJson(const std::optional<TaxPhaseoutRange>& range) {
  if (!range) return Json::array();
  return Json::array({range->lower, range->upper});
}

TaxIraPhaseouts parseIraPhaseouts(const Json* value) {
  TaxIraPhaseouts result;
  if (isAbsentValue(value)) return result;
  for (const auto& [key, range] : ensureMap(value, "ira_deduction_phaseouts").items()) {
    const auto status = tryParseFilingStatusConfigKey(std::string_view(key));
    if (!status) throw FormatError("Unknown IRA filing status");
    // A null or empty range still stores an entry, holding no range, so such a status stays
    // distinct from one the document doesn't list.
    result.insertOrAssign(*status, parsePhaseoutRange(&range));
  }
  return result;
}

std::string_view jsonName(StateRetirementDeductionPolicy policy) {
  return stateRetirementPolicyNames.name(policy);
}

StateRetirementDeductionPolicy parseStateRetirementPolicy(const Json* value) {
  if (isAbsentValue(value)) return StateRetirementDeductionPolicy::none;
  // get_ref throws the library's own error on a value that isn't a string, so the kind is tested
  // first. A wrong kind and an unknown name then both arrive as none and share one message.
  const auto policy =
      value->is_string() ? stateRetirementPolicyNames.parse(value->get_ref<const std::string&>()) : std::nullopt;
  if (!policy) throw FormatError("Unsupported state retirement deduction policy");
  return *policy;
}

const Json* member(const Json& object, std::string_view key) {
  return jsonread::find(object, key);
}

}  // namespace kestrova::engine
