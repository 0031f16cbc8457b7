/*
 * Reads the payroll taxes of a pack and writes them back, each component being optional. Rates and
 * the wage base are read strictly and fail with a message, while thresholds drop what they cannot
 * use. Whatever is absent after reading is left out on writing, so a written document reads back
 * to the same rule.
 */
#include "engine/tax/rules/payroll_tax_rule.h"

#include <string>
#include <string_view>

#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {
namespace {

// The path does not name the component, so a bad rate under `medicare` and one under
// `social_security` both read "payroll.rate must be numeric".
constexpr std::string_view payrollPath = "payroll";

// Thresholds are read leniently: anything unusable is left out rather than failing the pack.
TaxStatusAmountMap readLenientThresholds(const Json* value) {
  TaxStatusAmountMap thresholds;
  if (value == nullptr || !value->is_object()) return thresholds;
  for (const auto& [key, amount] : value->items()) {
    const auto status = tryParseFilingStatusConfigKey(std::string_view(key));
    // Two spellings of one status, such as `married_joint` and `married_filing_jointly`, share an
    // entry, and the later one wins.
    if (status && amount.is_number()) thresholds.insertOrAssign(*status, jsonread::toDouble(amount));
  }
  return thresholds;
}

std::optional<PayrollTaxComponentRule> readComponent(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  // Null counts as absent, but another value that is not an object, such as 0.062, fails in
  // ensureMap with the component's key in the message.
  if (value == nullptr || value->is_null()) return std::nullopt;
  return PayrollTaxComponentRule::fromJson(ensureMap(value, key));
}

}  // namespace

PayrollTaxComponentRule PayrollTaxComponentRule::fromJson(const Json& object) {
  PayrollTaxComponentRule rule;
  rule.rate = requiredRuleNumber(object, "rate", mustBeNumericMessage(payrollPath, "rate"));
  rule.wageBase = optionalRuleNumber(object, "wage_base", mustBeNumericMessage(payrollPath, "wage_base"));
  rule.additionalRate =
      optionalRuleNumber(object, "additional_rate", mustBeNumericMessage(payrollPath, "additional_rate"));
  rule.thresholdsByStatus = readLenientThresholds(member(object, "thresholds_by_status"));
  return rule;
}

Json PayrollTaxComponentRule::toJson() const {
  Json json = Json::object();
  json["rate"] = rate;
  if (wageBase) json["wage_base"] = *wageBase;
  if (additionalRate) json["additional_rate"] = *additionalRate;
  // Thresholds that were all dropped on reading leave an empty map, so the key disappears from the
  // written form.
  if (!thresholdsByStatus.empty()) json["thresholds_by_status"] = statusAmountMapToJson(thresholdsByStatus);
  return json;
}

PayrollTaxRule PayrollTaxRule::fromJson(const Json& object) {
  return {readComponent(object, "social_security"), readComponent(object, "medicare")};
}

Json PayrollTaxRule::toJson() const {
  Json json = Json::object();
  if (socialSecurity) json["social_security"] = socialSecurity->toJson();
  if (medicare) json["medicare"] = medicare->toJson();
  return json;
}

}  // namespace kestrova::engine
