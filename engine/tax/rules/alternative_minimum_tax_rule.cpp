/*
 * Reads and writes the alternative minimum tax section of a rule pack and looks up its amounts by
 * filing status. Reading hands each parser the dotted path of its piece for use in error messages,
 * and writing uses the same keys so that the result can be read again. Both lookups go through
 * amountFor, which turns a missing status into an error instead of a zero amount.
 */
#include "engine/tax/rules/alternative_minimum_tax_rule.h"

#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {
namespace {

// The status key is appended directly to missingMessage, so callers end their text with a space.
double amountFor(const TaxStatusAmountMap& map, TaxFilingStatus status, std::string_view missingMessage) {
  if (const auto amount = statusAmountFor(map, status)) return *amount;
  throw StateError(std::string(missingMessage) + std::string(configKey(status)));
}

}  // namespace

double AlternativeMinimumTaxRule::exemptionAmountFor(TaxFilingStatus status) const {
  return amountFor(exemptionAmountsByStatus, status, "No AMT exemption amount for ");
}

double AlternativeMinimumTaxRule::exemptionPhaseoutThresholdFor(TaxFilingStatus status) const {
  return amountFor(exemptionPhaseoutThresholdsByStatus, status, "No AMT exemption phaseout threshold for ");
}

AlternativeMinimumTaxRule AlternativeMinimumTaxRule::fromJson(const Json& object) {
  AlternativeMinimumTaxRule rule;
  rule.exemptionAmountsByStatus =
      parseStatusAmountMap(member(object, "exemption_amounts_by_status"), "amt.exemption_amounts_by_status");
  rule.exemptionPhaseoutThresholdsByStatus = parseStatusAmountMap(
      member(object, "exemption_phaseout_thresholds_by_status"), "amt.exemption_phaseout_thresholds_by_status");
  rule.incomeBrackets = parseTaxBrackets(member(object, "income_brackets"), "amt.income_brackets");
  // An absent rate becomes 0.25, whereas one of the wrong type throws rather than falling back.
  rule.exemptionPhaseoutRate =
      optionalRuleNumber(object, "exemption_phaseout_rate", mustBeNumericMessage("amt", "exemption_phaseout_rate"))
          .value_or(defaultExemptionPhaseoutRate);
  return rule;
}

Json AlternativeMinimumTaxRule::toJson() const {
  Json json = Json::object();
  json["exemption_amounts_by_status"] = statusAmountMapToJson(exemptionAmountsByStatus);
  json["exemption_phaseout_thresholds_by_status"] = statusAmountMapToJson(exemptionPhaseoutThresholdsByStatus);
  json["income_brackets"] = taxBracketsToJson(incomeBrackets);
  // A rate equal to the default is left out even when the file spelled it out; reading the result
  // back restores 0.25, so nothing is lost.
  if (exemptionPhaseoutRate != defaultExemptionPhaseoutRate) json["exemption_phaseout_rate"] = exemptionPhaseoutRate;
  return json;
}

}  // namespace kestrova::engine
