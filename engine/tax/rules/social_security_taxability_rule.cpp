/*
 * Computes the taxable part of Social Security benefits from two income thresholds and two
 * inclusion rates, and converts those figures to and from JSON. The calculation looks up both
 * thresholds for the filing status first and gives 0 if either is missing. Income then selects one
 * of two formulas, and a share of the benefits caps the result of both.
 */
#include "engine/tax/rules/social_security_taxability_rule.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {
std::optional<double> SocialSecurityTaxabilityRule::tier1ThresholdFor(TaxFilingStatus status) const {
  return statusAmountFor(tier1ThresholdsByStatus, status);
}

std::optional<double> SocialSecurityTaxabilityRule::tier2ThresholdFor(TaxFilingStatus status) const {
  return statusAmountFor(tier2ThresholdsByStatus, status);
}

double SocialSecurityTaxabilityRule::taxableAmount(TaxFilingStatus status, double benefits,
                                                   double provisionalIncome) const {
  const auto tier1 = tier1ThresholdFor(status);
  const auto tier2 = tier2ThresholdFor(status);
  if (benefits <= 0 || !tier1 || !tier2) return 0;
  // Income at or below the first threshold leaves no excess and ends the calculation with 0.
  const double excess = std::max(provisionalIncome - *tier1, 0.0);
  if (excess == 0) return 0;
  const double cap = tier2InclusionRate * benefits;
  if (provisionalIncome > *tier2) {
    // Above the second threshold the first tier counts in full, but at most its rate times the
    // benefits. With rates 0.5 and 0.85, thresholds 25000 and 34000, benefits 20000 and income
    // 40000, this is min(10000, 4500) = 4500; adding 0.85 × 6000 gives 9600, under the cap of
    // 17000.
    const double tier1Part = std::min(tier1InclusionRate * benefits, tier1InclusionRate * (*tier2 - *tier1));
    return std::min(cap, tier1Part + tier2InclusionRate * (provisionalIncome - *tier2));
  }
  // Between the thresholds the smaller share wins: at income 33000, benefits of 5000 give
  // min(2500, 4000) = 2500.
  return std::min(cap, std::min(tier1InclusionRate * benefits, tier1InclusionRate * excess));
}

SocialSecurityTaxabilityRule SocialSecurityTaxabilityRule::fromJson(const Json& object) {
  // Both rates share this message and are read before the thresholds, so a section lacking both
  // reports the rates.
  const std::string rateMessage = "social_security_taxability inclusion rates must be numeric";
  SocialSecurityTaxabilityRule rule;
  rule.tier1InclusionRate = requiredRuleNumber(object, "tier1_inclusion_rate", rateMessage);
  rule.tier2InclusionRate = requiredRuleNumber(object, "tier2_inclusion_rate", rateMessage);
  rule.tier1ThresholdsByStatus = parseStatusAmountMap(member(object, "tier1_thresholds_by_status"),
                                                      "social_security_taxability.tier1_thresholds_by_status");
  rule.tier2ThresholdsByStatus = parseStatusAmountMap(member(object, "tier2_thresholds_by_status"),
                                                      "social_security_taxability.tier2_thresholds_by_status");
  return rule;
}

Json SocialSecurityTaxabilityRule::toJson() const {
  Json json = Json::object();
  json["tier1_thresholds_by_status"] = statusAmountMapToJson(tier1ThresholdsByStatus);
  json["tier2_thresholds_by_status"] = statusAmountMapToJson(tier2ThresholdsByStatus);
  json["tier1_inclusion_rate"] = tier1InclusionRate;
  json["tier2_inclusion_rate"] = tier2InclusionRate;
  return json;
}

}  // namespace kestrova::engine
