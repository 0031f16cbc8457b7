/*
 * Writes a locality entry as a flat JSON object, splitting its key into separate codes.
 */
#include "engine/tax/local_tax_jurisdiction_entry.h"

namespace kestrova::engine {

Json LocalTaxJurisdictionEntry::toJson() const {
  Json json = Json::object();
  json["country"] = key.country();
  json["region"] = key.region().value_or("");
  // A key without a locality still writes the field, as empty text.
  json["locality"] = key.locality().value_or("");
  json["name"] = name;
  json["locality_type"] = localityType;
  return json;
}

}  // namespace kestrova::engine
