/*
 * Reads pipeline steps from JSON and writes them back. A list is taken apart by
 * parseAdjustmentList, which hands each member to TaxAdjustmentRule::fromJson, which in turn
 * leaves the amount to TaxValueRule. The path grows on the way down, so an error names the place
 * it arose.
 */
#include "engine/tax/rules/tax_adjustment_rule.h"

#include "engine/base/errors.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

// Anything but non-empty text is dropped instead of rejected, since these fields do not affect the
// amount.
std::optional<std::string> descriptiveText(const Json& object, std::string_view key) {
  if (const std::string* text = nonEmptyText(member(object, key))) return *text;
  return std::nullopt;
}

}  // namespace

TaxAdjustmentRule TaxAdjustmentRule::fromJson(const Json& value, std::string_view path) {
  if (value.is_number()) return {std::nullopt, std::nullopt, TaxValueRule::constantRule(jsonread::toDouble(value))};
  const Json& object = ensureMap(value, path);
  const Json* amount = member(object, "amount");
  // Only an absent key fails here. A null amount is passed on and fails in TaxValueRule under the
  // longer ".amount" path.
  if (amount == nullptr) throw FormatError(std::string(path) + " requires amount");
  return {descriptiveText(object, "name"), descriptiveText(object, "component"),
          TaxValueRule::fromJsonValue(*amount, std::string(path) + ".amount")};
}

Json TaxAdjustmentRule::toJson() const {
  Json json = Json::object();
  if (name) json["name"] = *name;
  if (component) json["component"] = *component;
  json["amount"] = amount.toJson();
  return json;
}

std::vector<TaxAdjustmentRule> parseAdjustmentList(const Json* value, std::string_view path) {
  if (value == nullptr || value->is_null()) return {};
  if (!value->is_array()) throw FormatError(std::string(path) + " must be a list");
  std::vector<TaxAdjustmentRule> adjustments;
  adjustments.reserve(value->size());
  // The path has no index, so the message does not tell which member failed, and one bad member
  // abandons the whole list.
  for (const Json& item : *value) adjustments.push_back(TaxAdjustmentRule::fromJson(item, path));
  return adjustments;
}

Json adjustmentListToJson(const std::vector<TaxAdjustmentRule>& adjustments) {
  Json json = Json::array();
  for (const TaxAdjustmentRule& adjustment : adjustments) json.push_back(adjustment.toJson());
  return json;
}

}  // namespace kestrova::engine
