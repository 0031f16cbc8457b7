#pragma once

#include <string>

#include "engine/base/json.h"

namespace kestrova::app {

// The entity JSON object that an entity or snapshot item row stores in `metadata_json`.
// FormatError when the text is not JSON or not an object.
engine::Json parseEntityMetadata(const std::string& metadataJson);

}  // namespace kestrova::app
