/*
 * Looks up the deposit rule of an income type and writes the whole policy as JSON; both take the
 * fallback from defaultRule(), so they agree on it.
 */
#include "engine/plan/income_deposit_policy.h"

namespace kestrova::engine {

DepositRule IncomeDepositPolicy::ruleFor(IncomeType incomeType) const {
  // A match replaces the default whole: an empty cash list in it stays empty.
  if (const DepositRule* rule = perIncomeRules.find(incomeType)) return *rule;
  return defaultRule();
}

DepositRule IncomeDepositPolicy::defaultRule() const {
  return {preferredCashEntityIds, allowSplitProportionally};
}

Json IncomeDepositPolicy::toJson() const {
  Json json = Json::object();
  json["default"] = defaultRule().toJson();
  if (!perIncomeRules.empty()) {
    Json rules = Json::object();
    for (const auto& [type, rule] : perIncomeRules) rules[std::string(jsonName(type))] = rule.toJson();
    json["perIncomeRules"] = std::move(rules);
  }
  return json;
}

}  // namespace kestrova::engine
