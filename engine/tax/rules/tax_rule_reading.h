#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/state/tax_filing_status.h"

// The strict readers shared by every rule-pack object. Each failure is a FormatError whose
// message names the offending value by its path ("senior_deduction.phaseout_rate",
// "state_income_surtaxes[0]"). An absent value is passed as nullptr.
namespace kestrova::engine {

// The name of a JSON value's type as the messages show it ("map", "list", "String", "null"...).
std::string jsonTypeName(const Json* value);

// The value as an object; FormatError "Expected map for <path> but got <type>" otherwise.
const Json& ensureMap(const Json* value, std::string_view path);
inline const Json& ensureMap(const Json& value, std::string_view path) {
  return ensureMap(&value, path);
}

// Absent → 0; a non-negative number → itself; otherwise the messages of the format.
double readOptionalDouble(const Json* value, std::string_view path);

// A map from filing status to amount, in document order (a later key for the same status
// wins, keeping the first one's place).
using TaxStatusAmountMap = OrderedMap<TaxFilingStatus, double>;
TaxStatusAmountMap parseStatusAmountMap(const Json* value, std::string_view path);
// Writes a status map under the canonical status keys, in its order.
Json statusAmountMapToJson(const TaxStatusAmountMap& map);

// The age-to-divisor map of the minimum-distribution rule.
using TaxIntDoubleMap = OrderedMap<int64_t, double>;
TaxIntDoubleMap parseIntDoubleMap(const Json* value);

// An income range over which a deduction phases out; none = the empty range.
struct TaxPhaseoutRange {
  double lower = 0;
  double upper = 0;
  bool operator==(const TaxPhaseoutRange&) const = default;
};
std::optional<TaxPhaseoutRange> parsePhaseoutRange(const Json* value);
// The range as a two-number list, or an empty list for none.
Json phaseoutRangeToJson(const std::optional<TaxPhaseoutRange>& range);

using TaxIraPhaseouts = OrderedMap<TaxFilingStatus, std::optional<TaxPhaseoutRange>>;
TaxIraPhaseouts parseIraPhaseouts(const Json* value);

// What a state lets a household subtract for retirement contributions.
enum class StateRetirementDeductionPolicy { none, payrollOnly, federal };
std::string_view jsonName(StateRetirementDeductionPolicy policy);  // "none", "payroll_only", "federal"
StateRetirementDeductionPolicy parseStateRetirementPolicy(const Json* value);

// The integer a text spells: an optional sign and decimal digits, nothing else; none otherwise.
std::optional<int64_t> parseIntegerText(std::string_view text);

// The value under `key` of an object, nullptr when missing (null stays a null value).
const Json* member(const Json& object, std::string_view key);

// The value as a double when it is a finite number, else none.
inline std::optional<double> finiteNumber(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// The text of a value when it is a non-empty text, else nullptr.
inline const std::string* nonEmptyText(const Json* value) {
  if (value == nullptr || !value->is_string()) return nullptr;
  const std::string& text = value->get_ref<const std::string&>();
  return text.empty() ? nullptr : &text;
}

}  // namespace kestrova::engine
