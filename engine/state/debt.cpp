/*
 * Builds debts, copies them with changes and converts them to and from JSON. The constructor takes
 * one parameter struct, which fromJson fills after settling defaults among the amounts that may be
 * missing. copyWith starts from a full copy and overwrites only what the patch sets, leaving the
 * original untouched.
 */
#include "engine/state/debt.h"

#include <utility>

#include "engine/base/json_read.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {

Debt::Debt(DebtParams p)
    : Entity(EntityKind::debt, EntityType::debt),
      debtType(p.debtType),
      originalPrincipal(p.originalPrincipal),
      currentBalance(p.currentBalance),
      interestRate(p.interestRate),
      isFixedRate(p.isFixedRate),
      monthlyPayment(p.monthlyPayment),
      originationDate(p.originationDate),
      expectedPayoffDate(p.expectedPayoffDate),
      additionalFees(p.additionalFees) {
  // These members belong to Entity, whose constructor takes only the kind and the type, so they
  // are assigned here instead of in the initializer list.
  id = std::move(p.id);
  name = std::move(p.name);
  value = p.value;
  // Without a separate adjusted value the debt starts with both amounts equal.
  inflationAdjustedValue = p.inflationAdjustedValue.value_or(p.value);
  generatedFrom = std::move(p.generatedFrom);
  eventFrequency = p.eventFrequency;
  startDate = p.startDate;
  endDate = p.endDate;
}

EntityMeta Debt::meta() const {
  // The table is built once, on the first call, and indexed by the enumerator's number, so
  // debtTypeNames must list its names in enum order.
  static const auto descriptions = prefixedNames(debtTypeNames, "Debt: ");
  return {EntityType::debt, descriptions[static_cast<size_t>(debtType)]};
}

// An empty patch field means "keep", so a patch can replace a date but not remove one. Fields are
// independent: a patch with only a new value leaves inflationAdjustedValue and currentBalance as
// they were.
Debt Debt::copyWith(const DebtPatch& patch) const {
  Debt copy = *this;
  if (patch.value) copy.value = *patch.value;
  if (patch.inflationAdjustedValue) copy.inflationAdjustedValue = *patch.inflationAdjustedValue;
  if (patch.eventFrequency) copy.eventFrequency = *patch.eventFrequency;
  if (patch.startDate) copy.startDate = patch.startDate;
  if (patch.endDate) copy.endDate = patch.endDate;
  return copy;
}

// The source entity, the inflation-adjusted value, the event frequency and the start and end dates
// are not written. A debt read back has the constructor's defaults for them.
Json Debt::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  json["type"] = jsonName(debtType);
  json["value"] = value;
  json["originalPrincipal"] = originalPrincipal;
  json["currentBalance"] = currentBalance;
  json["interestRate"] = interestRate;
  json["isFixedRate"] = isFixedRate;
  json["monthlyPayment"] = monthlyPayment;
  json["originationDate"] = statejson::dateJson(originationDate);
  if (expectedPayoffDate) json["expectedPayoffDate"] = statejson::dateJson(*expectedPayoffDate);
  if (additionalFees != 0) json["additionalFees"] = additionalFees;
  return json;
}

Debt Debt::fromJson(const Json& json, const DateTime& currentDate) {
  using namespace jsonread;
  std::string id = requiredString(json, "id");
  std::string name = requiredString(json, "name");
  const auto typeName = optionalString(json, "type");
  // A missing type and an unrecognised one both become DebtType::other, so neither stops the load.
  const DebtType type = typeName ? parseDebtType(*typeName).value_or(DebtType::other) : DebtType::other;
  const auto valueField = optionalNumber(json, "value");
  const auto originalField = optionalNumber(json, "originalPrincipal");
  // The balance and the value stand in for each other. With only value 500, all three amounts
  // become 500; with value 400 and currentBalance 500 each keeps its own and originalPrincipal
  // defaults to 500; with neither the balance is 0.
  const double currentBalance = optionalNumber(json, "currentBalance").value_or(valueField.value_or(0));
  // Designated initializers must follow the declaration order of DebtParams, so moving a field
  // there means moving it here.
  return Debt({
      .id = std::move(id),
      .name = std::move(name),
      .value = valueField.value_or(currentBalance),
      .debtType = type,
      .originalPrincipal = originalField.value_or(currentBalance),
      .currentBalance = currentBalance,
      .interestRate = optionalNumber(json, "interestRate").value_or(0),
      .isFixedRate = optionalBool(json, "isFixedRate").value_or(true),
      .monthlyPayment = optionalNumber(json, "monthlyPayment").value_or(0),
      .originationDate = statejson::readDate(json, "originationDate").value_or(currentDate),
      .expectedPayoffDate = statejson::readDate(json, "expectedPayoffDate"),
      .additionalFees = optionalNumber(json, "additionalFees").value_or(0),
  });
}

}  // namespace kestrova::engine
