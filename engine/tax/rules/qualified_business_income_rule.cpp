/*
 * Turns the `qbi` section of a pack into a rule and back. Reading checks the rate before it
 * touches the two per-status maps, so a bad rate is reported ahead of a bad map. Each map goes to
 * the shared parser with its own path for error messages.
 */
#include "engine/tax/rules/qualified_business_income_rule.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {

QualifiedBusinessIncomeRule QualifiedBusinessIncomeRule::fromJson(const Json& object) {
  const std::string message = "qbi.deduction_rate must be in (0, 1].";
  QualifiedBusinessIncomeRule rule;
  rule.deductionRate = requiredRuleNumber(object, "deduction_rate", message);
  // The test is negated so that NaN, which fails both comparisons, is rejected as well. A rate of
  // 1 passes, while 0 and 1.01 do not.
  if (!(rule.deductionRate > 0 && rule.deductionRate <= 1)) throw FormatError(message);
  rule.taxableIncomeThresholdsByStatus = parseStatusAmountMap(member(object, "taxable_income_thresholds_by_status"),
                                                              "qbi.taxable_income_thresholds_by_status");
  rule.phaseInRangesByStatus =
      parseStatusAmountMap(member(object, "phase_in_ranges_by_status"), "qbi.phase_in_ranges_by_status");
  return rule;
}

Json QualifiedBusinessIncomeRule::toJson() const {
  Json json = Json::object();
  json["deduction_rate"] = deductionRate;
  json["taxable_income_thresholds_by_status"] = statusAmountMapToJson(taxableIncomeThresholdsByStatus);
  json["phase_in_ranges_by_status"] = statusAmountMapToJson(phaseInRangesByStatus);
  return json;
}

}  // namespace kestrova::engine
