/*
 * Writes a withdrawal rule as a JSON object, passing the strategy to its own writer and listing
 * kinds of holdings by name.
 */
#include "engine/plan/withdrawal_rule.h"

namespace kestrova::engine {

Json WithdrawalRule::toJson() const {
  Json json = Json::object();
  // The engine:: is needed because a plain toJson would find this member, which takes no argument.
  if (withdrawStrategy) json["withdrawStrategy"] = engine::toJson(*withdrawStrategy);
  json["preferredCashEntityIds"] = preferredCashEntityIds;
  json["allowUseAllCashProportionally"] = allowUseAllCashProportionally;
  json["allowSellNonCashIfInsufficient"] = allowSellNonCashIfInsufficient;
  Json sellOrder = Json::array();
  for (const EntityType type : nonCashSellOrder) sellOrder.push_back(jsonName(type));
  json["nonCashSellOrder"] = std::move(sellOrder);
  return json;
}

}  // namespace kestrova::engine
