/*
 * Parses an entity's stored JSON text and insists on an object.
 */
#include "app/data/entity_metadata.h"

#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

engine::Json parseEntityMetadata(const std::string& metadataJson) {
  engine::Json metadata = engine::parseJsonDocument(metadataJson);
  // Texts such as [1] or null are valid JSON and get this far.
  if (!metadata.is_object()) throw engine::FormatError("Entity metadata must be a JSON object.");
  return metadata;
}

}  // namespace kestrova::app
