/*
 * Turns the senior deduction section of a rule pack into typed fields and back into JSON with a
 * fixed key order. Reading goes field by field and throws FormatError at the first bad value, so
 * the caller gets either a complete rule or none. The year range parses and checks itself, and the
 * rule's writer asks it whether it is open before giving it a key. Threshold lookup returns
 * nullopt for a filing status the pack doesn't list.
 */
#include "engine/tax/rules/senior_deduction_rule.h"

#include <cmath>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_values.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view yearsPath = "senior_deduction.applicable_tax_years";

// An absent or null bound gives nullopt, which later counts as an open end. The message is built
// up front because three different checks share it.
std::optional<int64_t> readYearBound(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  const std::string message = std::string(yearsPath) + "." + std::string(key) + " must be a whole year";
  if (!value->is_number()) throw FormatError(message);
  const double year = jsonread::toDouble(*value);
  // Truncation leaves a whole number unchanged, so 2025.0 passes and 2025.5 throws.
  if (std::trunc(year) != year) throw FormatError(message);
  return wholeRuleNumber(year, message);
}

}  // namespace

bool TaxYearRange::contains(int64_t year) const {
  // Both bounds are inclusive and a missing one passes: 2025 to 2028 holds 2025 and 2028 but not
  // 2029.
  return (!first || year >= *first) && (!last || year <= *last);
}

TaxYearRange TaxYearRange::fromJson(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  const Json& object = ensureMap(value, yearsPath);
  TaxYearRange range{readYearBound(object, "first"), readYearBound(object, "last")};
  // Equal bounds are allowed and give a range of a single year.
  if (range.first && range.last && *range.last < *range.first) {
    throw FormatError(std::string(yearsPath) + ".last must not precede " + std::string(yearsPath) + ".first");
  }
  return range;
}

Json TaxYearRange::toJson() const {
  Json json = Json::object();
  if (first) json["first"] = *first;
  if (last) json["last"] = *last;
  return json;
}

std::optional<double> SeniorDeductionRule::phaseoutThresholdFor(TaxFilingStatus status) const {
  return statusAmountFor(phaseoutThresholdsByStatus, status);
}

SeniorDeductionRule SeniorDeductionRule::fromJson(const Json& object) {
  SeniorDeductionRule rule;
  rule.amountPerEligiblePerson =
      readOptionalDouble(member(object, "amount_per_eligible_person"), "senior_deduction.amount_per_eligible_person");
  // Unlike a year bound, a fraction is accepted here and dropped, so 65.5 reads as 65. An absent
  // key keeps the default of 65.
  rule.minimumAge =
      optionalWholeRuleNumber(object, "minimum_age", mustBeNumericMessage("senior_deduction", "minimum_age"))
          .value_or(rule.minimumAge);
  rule.phaseoutRate = readOptionalDouble(member(object, "phaseout_rate"), "senior_deduction.phaseout_rate");
  rule.phaseoutThresholdsByStatus = parseStatusAmountMap(member(object, "phaseout_thresholds_by_status"),
                                                         "senior_deduction.phaseout_thresholds_by_status");
  rule.applicableTaxYears = TaxYearRange::fromJson(member(object, "applicable_tax_years"));
  return rule;
}

Json SeniorDeductionRule::toJson() const {
  Json json = Json::object();
  json["amount_per_eligible_person"] = amountPerEligiblePerson;
  json["minimum_age"] = minimumAge;
  json["phaseout_rate"] = phaseoutRate;
  json["phaseout_thresholds_by_status"] = statusAmountMapToJson(phaseoutThresholdsByStatus);
  // Leaving the key out loses nothing, since an absent range reads back as the open one.
  if (!applicableTaxYears.isOpen()) json["applicable_tax_years"] = applicableTaxYears.toJson();
  return json;
}

}  // namespace kestrova::engine
