#include "engine/state/investment_account.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {

Json InvestmentAccount::headJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  json["type"] = jsonName(type);
  json["balance"] = totalBalance();
  return json;
}

void InvestmentAccount::writeOwners(Json& json) const {
  if (!ownerIds.empty()) json["owners"] = ownerIds;
}

Json InvestmentAccount::toJson() const {
  Json json = headJson();
  if (priorYearEndBalance) json["priorYearEndBalance"] = *priorYearEndBalance;
  json["reinvestDividends"] = reinvestDividends;
  writeOwners(json);
  return json;
}

std::vector<std::string> readOwnerIds(const Json& json) {
  const Json* owners = jsonread::find(json, "owners");
  if (owners == nullptr || owners->is_null()) return {};
  if (!owners->is_array()) jsonread::throwWrongKind("owners", "a list", owners);
  std::vector<std::string> ids;
  for (const auto& owner : *owners) ids.push_back(jsonread::valueText(owner));
  return ids;
}

namespace {

EntityAllocation readAllocation(const Json& json) {
  OrderedMap<EntityType, double> percentages;
  const Json* allocation = jsonread::find(json, "allocation");
  if (allocation != nullptr && !allocation->is_null()) {
    for (const auto& [key, fraction] : statejson::requireObject(*allocation, "map").items()) {
      const auto type = parseEntityType(key);
      if (!type) throw ArgumentError("No enum value with that name: \"" + key + "\"", "name");
      if (!fraction.is_number()) jsonread::throwWrongKind(key, "a number", &fraction);
      percentages.insertOrAssign(*type, jsonread::toFiniteDouble(fraction, key));
    }
  }
  return EntityAllocation(std::move(percentages));
}

}  // namespace

InvestmentAccountPtr InvestmentAccount::fromJson(const Json& json) {
  using namespace jsonread;
  std::string id = requiredString(json, "id");
  std::string name = requiredString(json, "name");
  const auto typeName = optionalString(json, "type");
  const auto type = typeName ? parseInvestmentAccountType(*typeName).value_or(InvestmentAccountType::taxableInvestment)
                             : InvestmentAccountType::taxableInvestment;
  const double balance = requiredNumber(json, "balance");
  const auto costBasis = optionalNumber(json, "costBasis");
  const bool costBasisIsExplicit = optionalBool(json, "costBasisIsExplicit").value_or(false);
  const auto priorYearEndBalance = optionalNumber(json, "priorYearEndBalance");
  const bool reinvestDividends = optionalBool(json, "reinvestDividends").value_or(true);
  EntityAllocation allocation = readAllocation(json);
  const Json* frequencyJson = find(json, "defaultFrequency");
  const auto frequency = frequencyJson != nullptr && frequencyJson->is_string()
                             ? parseFrequency(frequencyJson->get<std::string>()).value_or(Frequency::quarterly)
                             : Frequency::quarterly;
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = type,
      .allocation = std::move(allocation),
      .id = std::move(id),
      .name = std::move(name),
      .ownerIds = readOwnerIds(json),
      .totalBalance = balance,
      .costBasis = costBasis,
      .costBasisIsExplicit = costBasisIsExplicit,
      .defaultFrequency = frequency,
      .priorYearEndBalance = priorYearEndBalance,
      .reinvestDividends = reinvestDividends,
  });
}

}  // namespace kestrova::engine
