/*
 * Turns the rule into JSON and back through the shared tax-rule helpers. Errors carry a `niit.`
 * path, and the rate is read before the thresholds, so an object with both wrong reports the rate.
 */
#include "engine/tax/rules/net_investment_income_tax_rule.h"

#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {

NetInvestmentIncomeTaxRule NetInvestmentIncomeTaxRule::fromJson(const Json& object) {
  NetInvestmentIncomeTaxRule rule;
  rule.rate = requiredRuleNumber(object, "rate", mustBeNumericMessage("niit", "rate"));
  rule.thresholdsByStatus = parseStatusAmountMap(member(object, "thresholds_by_status"), "niit.thresholds_by_status");
  return rule;
}

Json NetInvestmentIncomeTaxRule::toJson() const {
  Json json = Json::object();
  json["rate"] = rate;
  json["thresholds_by_status"] = statusAmountMapToJson(thresholdsByStatus);
  return json;
}

}  // namespace kestrova::engine
