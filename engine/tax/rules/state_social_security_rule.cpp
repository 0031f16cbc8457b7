/*
 * Reads and writes a state's Social Security rule with the help of two tables that tie JSON keys
 * to struct members. Reader and writer loop over the same tables, so an optional field added there
 * is handled in both directions. The method and the main thresholds map are handled by hand
 * because they are required and written even when the optional fields are left out.
 */
#include "engine/tax/rules/state_social_security_rule.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// A method not listed here is rejected on reading. The error text names the methods in this order.
constexpr std::array<std::string_view, 7> methods{
    "agi_threshold",        "linear_phaseout",  "colorado_age_based", "connecticut_worksheet",
    "minnesota_greater_of", "rhode_island_fra", "utah_credit"};

// Holds a pointer to member, not a pointer to data: it names a field of the struct and needs a
// rule object before it can be read or set.
struct MapField {
  std::string_view key;
  TaxStatusAmountMap StateSocialSecurityRule::*map;
};
// The array size must match the entries, since a spare slot would hold a null member pointer. The
// order here is also the order of reading and writing.
constexpr std::array<MapField, 3> optionalMaps{{
    {"phaseout_end_by_status", &StateSocialSecurityRule::phaseoutEndByStatus},
    {"alternate_thresholds_by_status", &StateSocialSecurityRule::alternateThresholdsByStatus},
    {"alternate_maximums_by_status", &StateSocialSecurityRule::alternateMaximumsByStatus},
}};

struct NumberField {
  std::string_view key;
  double StateSocialSecurityRule::*number;
};
// These are optional, and an absent one reads as 0. When several are bad, the first in this order
// is reported.
constexpr std::array<NumberField, 6> numbers{{
    {"cap_above_threshold", &StateSocialSecurityRule::capAboveThreshold},
    {"simplified_phaseout_step", &StateSocialSecurityRule::simplifiedPhaseoutStep},
    {"simplified_phaseout_rate", &StateSocialSecurityRule::simplifiedPhaseoutRate},
    {"alternate_reduction_rate", &StateSocialSecurityRule::alternateReductionRate},
    {"credit_rate", &StateSocialSecurityRule::creditRate},
    {"credit_phaseout_rate", &StateSocialSecurityRule::creditPhaseoutRate},
}};

std::string path(std::string_view key) {
  return "state_social_security." + std::string(key);
}

// A missing value, one that isn't a string and an unknown name all end in the same error, which
// lists the accepted methods.
std::string readMethod(const Json* value) {
  const std::string* text = value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
  if (text != nullptr && std::find(methods.begin(), methods.end(), *text) != methods.end()) return *text;
  std::string message = "state_social_security.method must be one of ";
  for (size_t i = 0; i < methods.size(); ++i) {
    if (i > 0) message += ", ";
    message += methods[i];
  }
  throw FormatError(message + ".");
}

// Absent or null → 0; otherwise a finite number not below 0.
double readNonNegative(const Json* value, std::string_view key) {
  if (value == nullptr || value->is_null()) return 0;
  const auto number = finiteNumber(value);
  if (!number || *number < 0) throw FormatError(path(key) + " must be nonnegative");
  return *number;
}

}  // namespace

// A status without an entry gives 0, so a caller can't tell it from a threshold set to 0.
double StateSocialSecurityRule::thresholdFor(TaxFilingStatus status) const {
  const double* threshold = thresholdsByStatus.find(status);
  return threshold == nullptr ? 0 : *threshold;
}

StateSocialSecurityRule StateSocialSecurityRule::fromJson(const Json& object) {
  StateSocialSecurityRule rule;
  rule.method = readMethod(member(object, "method"));
  rule.thresholdsByStatus = parseStatusAmountMap(member(object, "thresholds_by_status"), path("thresholds_by_status"));
  for (const MapField& field : optionalMaps) {
    const Json* value = member(object, field.key);
    // An absent or null map is skipped and leaves the member as it was; passing it on would fail,
    // because the parser demands a map.
    if (value != nullptr && !value->is_null()) rule.*field.map = parseStatusAmountMap(value, path(field.key));
  }
  for (const NumberField& field : numbers) rule.*field.number = readNonNegative(member(object, field.key), field.key);
  return rule;
}

Json StateSocialSecurityRule::toJson() const {
  Json json = Json::object();
  json["method"] = method;
  json["thresholds_by_status"] = statusAmountMapToJson(thresholdsByStatus);
  for (const MapField& field : optionalMaps) {
    // The parentheses are needed: .empty() binds tighter than ->* and would otherwise apply to the
    // member pointer.
    if (!(this->*field.map).empty()) json[std::string(field.key)] = statusAmountMapToJson(this->*field.map);
  }
  for (const NumberField& field : numbers) {
    // Zeros are left out, which loses nothing because an absent number reads back as 0.
    if (this->*field.number > 0) json[std::string(field.key)] = this->*field.number;
  }
  return json;
}

}  // namespace kestrova::engine
