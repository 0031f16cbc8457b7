/*
 * Reads a deduction from JSON with checks in a fixed order (enabled, cap, components) and writes
 * it back in one spelling. The first failure throws a FormatError, so a document with several
 * mistakes reports the earliest in that order. Readers of the result can count on at least one
 * component, no duplicates and a cap of zero or more.
 */
#include "engine/tax/rules/payroll_tax_deduction_rule.h"

#include <algorithm>
#include <string>

#include "engine/base/enum_names.h"
#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

// The component keys of the deduction; "socialSecurity" is read too but never written.
constexpr EnumNames<PayrollTaxContributionType, 2> componentKeys{"PayrollTaxContributionType",
                                                                 {"social_security", "medicare"}};

// Matches keys exactly, so "Medicare" with a capital is refused by name. The camel-case alias is
// tested apart because the name table holds one spelling per value, the one toJson() writes.
PayrollTaxContributionType readComponent(const Json& value) {
  if (!value.is_string()) throw FormatError("payroll_tax_deduction.components entries must be strings");
  const std::string& text = value.get_ref<const std::string&>();
  if (text == "socialSecurity") return PayrollTaxContributionType::socialSecurity;
  if (const auto component = componentKeys.parse(text)) return *component;
  throw FormatError("Unsupported payroll_tax_deduction component \"" + text + "\"");
}

}  // namespace

PayrollTaxDeductionRule PayrollTaxDeductionRule::fromJson(const Json& object) {
  PayrollTaxDeductionRule rule;
  const Json* enabled = member(object, "enabled");
  // An absent or null flag keeps the default of true; other non-booleans, such as "yes", are
  // refused.
  if (enabled != nullptr && !enabled->is_null()) {
    if (!enabled->is_boolean()) throw FormatError("payroll_tax_deduction.enabled must be a boolean");
    rule.enabled = enabled->get<bool>();
  }

  const auto cap = finiteNumber(member(object, "cap_per_person"));
  // The cap is required: a missing one gives the same message as a negative one. Zero passes.
  if (!cap || *cap < 0) throw FormatError("payroll_tax_deduction.cap_per_person must be non-negative numeric");
  rule.capPerPerson = *cap;

  const Json* components = member(object, "components");
  if (components == nullptr || !components->is_array() || components->empty()) {
    throw FormatError("payroll_tax_deduction.components must be a non-empty list");
  }
  for (const Json& item : *components) {
    const PayrollTaxContributionType component = readComponent(item);
    // Compares parsed values, not texts, so "socialSecurity" followed by "social_security" gives
    // one entry, at the place of the first.
    if (std::find(rule.components.begin(), rule.components.end(), component) == rule.components.end()) {
      rule.components.push_back(component);
    }
  }
  return rule;
}

Json PayrollTaxDeductionRule::toJson() const {
  Json componentsJson = Json::array();
  for (const PayrollTaxContributionType component : components) componentsJson.push_back(componentKeys.name(component));
  Json json = Json::object();
  json["enabled"] = enabled;
  json["components"] = std::move(componentsJson);
  json["cap_per_person"] = capPerPerson;
  return json;
}

}  // namespace kestrova::engine
