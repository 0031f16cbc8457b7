/*
 * Writes a cash range policy as a JSON object and reads one back. Writing skips optional fields
 * that are unset and puts out all others, even at their defaults. Reading starts from a default
 * policy and takes each key in turn, treating an absent or null value as the default and throwing
 * on a malformed one. Only the form of each value is checked here; whether limits, actions and
 * accounts fit together is left to CashRangePolicyImplementation::validate.
 */
#include "engine/plan/cash_management_policy.h"

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

// Absent or null text yields the fallback, but a name that is present and unknown throws, so a
// misspelt action cannot quietly become the default. The match is exact: "Invest" is not "invest".
template <typename E, size_t N>
E readAction(const Json& json, std::string_view key, const EnumNames<E, N>& names, E fallback) {
  const std::optional<std::string> name = jsonread::optionalString(json, key);
  if (!name) return fallback;
  const std::optional<E> action = names.parse(*name);
  if (!action) throw ArgumentError(fmt::format("No {} named \"{}\"", names.typeName, *name), std::string(key));
  return *action;
}

std::vector<std::string> readTextList(const Json& json, std::string_view key) {
  std::vector<std::string> texts;
  const Json* value = jsonread::find(json, key);
  if (value == nullptr || value->is_null()) return texts;
  if (!value->is_array()) jsonread::throwWrongKind(key, "a list", value);
  for (const auto& element : *value) {
    // One element that is not text rejects the whole list; no partial list is returned.
    if (!element.is_string()) jsonread::throwWrongKind(key, "a list of texts", value);
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace

Json CashRangePolicy::toJson() const {
  Json json = Json::object();
  json["type"] = typeName;
  if (minimum) json["minimum"] = *minimum;
  if (maximum) json["maximum"] = *maximum;
  json["shortfallAction"] = jsonName(shortfallAction);
  json["surplusAction"] = jsonName(surplusAction);
  json["isInflationAdjusted"] = isInflationAdjusted;
  if (inflationBaseDate) json["inflationBaseDate"] = inflationBaseDate->toIso8601String();
  json["sellAccountIds"] = sellAccountIds;
  if (cashEntityId) json["cashEntityId"] = *cashEntityId;
  if (investmentAccountId) json["investmentAccountId"] = *investmentAccountId;
  json["strictMinimum"] = strictMinimum;
  return json;
}

CashRangePolicy CashRangePolicy::fromJson(const Json& json) {
  CashRangePolicy policy;
  policy.minimum = jsonread::optionalNumber(json, "minimum");
  policy.maximum = jsonread::optionalNumber(json, "maximum");
  // The fallbacks here repeat the member defaults of CashRangePolicy. Change both together, or an
  // empty object would read as something other than a default policy.
  policy.shortfallAction =
      readAction(json, "shortfallAction", cashShortfallActionNames, CashShortfallAction::retainIncome);
  policy.surplusAction = readAction(json, "surplusAction", cashSurplusActionNames, CashSurplusAction::doNothing);
  policy.isInflationAdjusted = jsonread::optionalBool(json, "isInflationAdjusted").value_or(false);
  if (const auto baseDate = jsonread::optionalString(json, "inflationBaseDate")) {
    // Text without a zone, such as 2026-01-01, becomes local midnight, while a trailing Z gives
    // UTC.
    policy.inflationBaseDate = DateTime::parse(*baseDate);
  }
  policy.sellAccountIds = readTextList(json, "sellAccountIds");
  policy.cashEntityId = jsonread::optionalString(json, "cashEntityId");
  policy.investmentAccountId = jsonread::optionalString(json, "investmentAccountId");
  policy.strictMinimum = jsonread::optionalBool(json, "strictMinimum").value_or(false);
  return policy;
}

}  // namespace kestrova::engine
