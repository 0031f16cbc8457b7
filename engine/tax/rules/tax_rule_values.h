#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/tax/rules/tax_rule_reading.h"

// Typed values of rule-pack objects. Every failure is a FormatError carrying the caller's
// message, so each object keeps its own wording.
namespace kestrova::engine {

// "<path>.<key> must be numeric", the usual message of a number of the wrong kind.
std::string mustBeNumericMessage(std::string_view path, std::string_view key);

// The number under `key`; missing, null or any other kind fails.
double requiredRuleNumber(const Json& object, std::string_view key, const std::string& message);
// The number under `key`; none when missing or null; any other kind fails.
std::optional<double> optionalRuleNumber(const Json& object, std::string_view key, const std::string& message);
// The number cut toward zero; one beyond the integer range fails.
int64_t wholeRuleNumber(double value, const std::string& message);
// As requiredRuleNumber and optionalRuleNumber, cut toward zero.
int64_t requiredWholeRuleNumber(const Json& object, std::string_view key, const std::string& message);
std::optional<int64_t> optionalWholeRuleNumber(const Json& object, std::string_view key, const std::string& message);

// The amount a status map holds for `status`, or none.
std::optional<double> statusAmountFor(const TaxStatusAmountMap& map, TaxFilingStatus status);

}  // namespace kestrova::engine
