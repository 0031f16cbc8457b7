/*
 * Reads and writes a state's capital loss rule. The limit, the target and the carry-forward flag
 * are first checked one by one, then the limit and target are checked as a pair. Errors in a
 * single field are therefore reported before a mismatch between them.
 */
#include "engine/tax/rules/state_capital_loss_rule.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

StateCapitalLossRule StateCapitalLossRule::fromJson(const Json& object) {
  StateCapitalLossRule rule;
  // The limit is required: an absent key fails like text or a negative number, while an explicit 0
  // is accepted.
  const auto limit = finiteNumber(member(object, "deduction_limit"));
  if (!limit || *limit < 0) throw FormatError("state_capital_loss.deduction_limit must be non-negative numeric");
  rule.deductionLimit = *limit;

  const Json* target = member(object, "deductible_against");
  // Absent and null both keep the default target, none.
  if (target != nullptr && !target->is_null()) {
    if (!target->is_string()) throw FormatError("state_capital_loss.deductible_against must be a string");
    rule.deductibleAgainst = stateCapitalLossOffsetBaseFromConfigKey(target->get_ref<const std::string&>());
  }

  const Json* carryforward = member(object, "carryforward");
  if (carryforward != nullptr && !carryforward->is_null()) {
    if (!carryforward->is_boolean()) throw FormatError("state_capital_loss.carryforward must be a boolean");
    rule.carryforward = carryforward->get<bool>();
  }

  // Comparing the two conditions with != is an exclusive or: a limit of 3000 without a target
  // throws, and so does a limit of 0 with one.
  if ((rule.deductionLimit > 0) != (rule.deductibleAgainst != StateCapitalLossOffsetBase::none)) {
    throw FormatError(
        "state_capital_loss.deduction_limit and deductible_against must both be set or both be absent (limit " +
        doubleText(rule.deductionLimit) + ", target " + std::string(jsonName(rule.deductibleAgainst)) + ")");
  }
  return rule;
}

Json StateCapitalLossRule::toJson() const {
  Json json = Json::object();
  json["deduction_limit"] = deductionLimit;
  if (deductibleAgainst != StateCapitalLossOffsetBase::none) json["deductible_against"] = jsonName(deductibleAgainst);
  json["carryforward"] = carryforward;
  return json;
}

}  // namespace kestrova::engine
