/*
 * Reads and writes the early distribution tax rate, refusing one outside the open range from 0 to
 * 1.
 */
#include "engine/tax/rules/early_distribution_tax_rule.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {

EarlyDistributionTaxRule EarlyDistributionTaxRule::fromJson(const Json& object) {
  const std::string message = "early_distribution_tax.rate must be between 0 and 1";
  const double rate = requiredRuleNumber(object, "rate", message);
  // Stated as the negation of the valid range, so 0 and 1 are refused and a NaN, for which both
  // comparisons are false, is refused as well.
  if (!(rate > 0 && rate < 1)) throw FormatError(message);
  return {rate};
}

Json EarlyDistributionTaxRule::toJson() const {
  Json json = Json::object();
  json["rate"] = rate;
  return json;
}

}  // namespace kestrova::engine
