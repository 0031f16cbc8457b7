/*
 * Reads and writes the ways a tax can be worked out from its base: progressive brackets, a flat
 * rate, a lookup table, or a base method plus a recapture amount. `TaxLiabilityMethod::fromJson`
 * picks the kind from `type` and fills only the members that belong to it, calling itself once
 * more for a base method. `toJson` switches on the same kind and writes the canonical keys,
 * leaving out bracket values that equal their defaults.
 */
#include "engine/tax/rules/tax_liability_method.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

namespace {

using Kind = TaxLiabilityMethodKind;

// The names stand in the order of the enumerators; a new kind needs its name at the same position.
constexpr EnumNames<Kind, 4> liabilityMethodTypes{
    "TaxLiabilityMethodKind", {"progressive_brackets", "flat_rate", "lookup_table", "base_plus_recapture"}};

bool isAbsentValue(const Json* value) {
  return value == nullptr || value->is_null();
}

}  // namespace

// A missing rate is reported first, then a bad `indexed`, then a rate that is not a number, then a
// bad `up_to`.
TaxBracket TaxBracket::fromJson(const Json& object) {
  const Json* rate = member(object, "rate");
  if (rate == nullptr) throw FormatError("Tax bracket missing rate");
  const Json* indexed = member(object, "indexed");
  if (!isAbsentValue(indexed) && !indexed->is_boolean()) throw FormatError("Tax bracket indexed must be a boolean");
  if (!rate->is_number()) throw FormatError("Tax bracket rate must be numeric");
  TaxBracket bracket;
  bracket.rate = jsonread::toDouble(*rate);
  const Json* upTo = member(object, "up_to");
  if (!isAbsentValue(upTo)) {
    if (!upTo->is_number()) throw FormatError("Tax bracket up_to must be numeric");
    bracket.upTo = jsonread::toDouble(*upTo);
  }
  // Missing and null both mean indexed; only an explicit false turns it off.
  bracket.indexed = isAbsentValue(indexed) || indexed->get<bool>();
  return bracket;
}

Json TaxBracket::toJson() const {
  Json json = Json::object();
  if (upTo) json["up_to"] = *upTo;
  json["rate"] = rate;
  // Written only when it differs from the default, so {"rate": 0.05, "indexed": true} comes back
  // as {"rate": 0.05}.
  if (!indexed) json["indexed"] = false;
  return json;
}

std::vector<TaxBracket> parseTaxBrackets(const Json* value, std::string_view path, bool allowMissing) {
  if (allowMissing && isAbsentValue(value)) return {};
  if (value == nullptr || !value->is_array()) throw FormatError(std::string(path) + " must be a list");
  std::vector<TaxBracket> brackets;
  brackets.reserve(value->size());
  // Items get the list's own path without an index, so the message does not tell which bracket is
  // wrong.
  for (const auto& item : *value) brackets.push_back(TaxBracket::fromJson(ensureMap(item, path)));
  return brackets;
}

Json taxBracketsToJson(const std::vector<TaxBracket>& brackets) {
  Json json = Json::array();
  for (const auto& bracket : brackets) json.push_back(bracket.toJson());
  return json;
}

TaxLiabilityMethod TaxLiabilityMethod::fromJson(const Json& object) {
  const Json* typeValue = member(object, "type");
  if (typeValue == nullptr || !typeValue->is_string() || typeValue->get_ref<const std::string&>().empty()) {
    throw FormatError("liability_method requires type");
  }
  const std::string& type = typeValue->get_ref<const std::string&>();
  const auto kind = liabilityMethodTypes.parse(type);
  if (!kind) throw FormatError("Unsupported liability_method type \"" + type + "\"");

  TaxLiabilityMethod method;
  method.kind = *kind;
  switch (*kind) {
    case Kind::progressiveBrackets: {
      const Json* brackets = member(object, "brackets");
      // `income_brackets` is a second accepted key, used only when `brackets` is missing or null.
      // An empty `brackets` list is not replaced by it and fails below. Errors name
      // `liability_method.brackets` for either key.
      if (isAbsentValue(brackets)) brackets = member(object, "income_brackets");
      method.brackets = parseTaxBrackets(brackets, "liability_method.brackets");
      if (method.brackets.empty()) throw FormatError("progressive_brackets liability_method requires brackets");
      break;
    }
    case Kind::flatRate: {
      const Json* rate = member(object, "rate");
      if (rate == nullptr || !rate->is_number()) throw FormatError("flat_rate liability_method requires rate");
      method.rate = jsonread::toDouble(*rate);
      break;
    }
    case Kind::lookupTable:
      // Held through a shared pointer to const, so copies of the method share one table.
      method.lookupTable = std::make_shared<const TaxLookupTable>(
          TaxLookupTable::fromJson(ensureMap(member(object, "lookup_table"), "liability_method.lookup_table")));
      break;
    case Kind::basePlusRecapture: {
      // Both keys must be present before either is parsed, so a missing `recapture` is reported
      // ahead of a malformed base.
      const Json* baseMethod = member(object, "base_method");
      if (baseMethod == nullptr) throw FormatError("base_plus_recapture liability_method requires base_method");
      const Json* recapture = member(object, "recapture");
      if (recapture == nullptr) throw FormatError("base_plus_recapture liability_method requires recapture");
      auto base = fromJson(ensureMap(baseMethod, "liability_method.base_method"));
      // One level only. The base has been read in full by now, so an error inside it comes before
      // this message.
      if (base.kind == Kind::basePlusRecapture) {
        throw FormatError("base_plus_recapture cannot nest another base_plus_recapture method");
      }
      // The struct cannot contain itself by value, hence the pointer.
      method.baseMethod = std::make_shared<const TaxLiabilityMethod>(std::move(base));
      method.recapture = TaxValueRule::fromJsonValue(*recapture, "liability_method.recapture");
      break;
    }
  }
  return method;
}

// Needs the members of the current kind to be set, as `fromJson` leaves them: the table, base
// method and recapture are dereferenced without a check.
Json TaxLiabilityMethod::toJson() const {
  Json json = Json::object({{"type", liabilityMethodTypes.name(kind)}});
  switch (kind) {
    case Kind::progressiveBrackets: json["brackets"] = taxBracketsToJson(brackets); break;
    case Kind::flatRate: json["rate"] = rate; break;
    case Kind::lookupTable: json["lookup_table"] = lookupTable->toJson(); break;
    case Kind::basePlusRecapture:
      json["base_method"] = baseMethod->toJson();
      json["recapture"] = recapture->toJson();
      break;
  }
  return json;
}

}  // namespace kestrova::engine
