/*
 * Turns parsed manifest JSON into a TaxRulePackManifest, checking it strictly on the way. fromJson
 * reads the year, then the jurisdictions, then the optional local ones, and hands each list item
 * to a helper that builds its key. The first bad value throws, so no partial result reaches the
 * caller. Items keep their file order and duplicates are not removed.
 */
#include "engine/tax/tax_rule_pack_manifest.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

TaxJurisdictionKey readJurisdiction(const Json& item) {
  if (!item.is_object()) throw FormatError("Manifest jurisdiction entry must be a map");
  const Json* country = jsonread::find(item, "country");
  if (country == nullptr || !country->is_string() || country->get_ref<const std::string&>().empty()) {
    throw FormatError("Manifest jurisdiction entry missing country");
  }
  // The region is optional here, unlike in local entries. The empty check above sees the text
  // before it is normalized, so a country made of spaces passes.
  return TaxJurisdictionKey::normalized(country->get_ref<const std::string&>(),
                                        jsonread::optionalString(item, "region"));
}

LocalTaxJurisdictionEntry readLocalJurisdiction(const Json& item) {
  if (!item.is_object()) throw FormatError("Manifest local jurisdiction entry must be a map");
  constexpr std::array<std::string_view, 5> keys{"country", "region", "locality", "name", "locality_type"};
  std::array<std::string, 5> values;
  for (size_t i = 0; i < keys.size(); ++i) {
    const Json* value = jsonread::find(item, keys[i]);
    if (value != nullptr && value->is_string()) values[i] = trim(value->get_ref<const std::string&>());
    // One test covers an absent key, a value that is not text and blank text, since all three
    // leave the slot empty. Keys are tried in array order, so the message names the first bad one.
    if (values[i].empty()) throw FormatError("Manifest local jurisdiction entry missing " + std::string(keys[i]));
  }
  // These indexes follow the order of keys above, so the two must change together.
  return {TaxJurisdictionKey::normalized(values[0], values[1], values[2]), values[3], values[4]};
}

}  // namespace

TaxRulePackManifest TaxRulePackManifest::fromJson(const Json& json) {
  if (!json.is_object()) throw TypeError("Tax rule pack manifest must be a JSON object");
  TaxRulePackManifest manifest;
  const Json* currentYear = jsonread::find(json, "current_year");
  if (currentYear == nullptr || !currentYear->is_number()) {
    throw FormatError("Tax rule pack manifest missing current_year");
  }
  manifest.currentYear = jsonread::toWholeNumber(*currentYear, "current_year");

  const Json* jurisdictions = jsonread::find(json, "jurisdictions");
  if (jurisdictions == nullptr || !jurisdictions->is_array()) {
    throw FormatError("Tax rule pack manifest missing jurisdictions");
  }
  for (const Json& item : *jurisdictions) manifest.jurisdictions.push_back(readJurisdiction(item));

  if (jsonread::isAbsent(json, "local_jurisdictions")) return manifest;
  const Json& locals = *jsonread::find(json, "local_jurisdictions");
  if (!locals.is_array()) throw FormatError("Manifest local_jurisdictions must be a list");
  for (const Json& item : locals) manifest.localJurisdictions.push_back(readLocalJurisdiction(item));
  return manifest;
}

}  // namespace kestrova::engine
