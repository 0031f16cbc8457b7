/*
 * Turns the parser's FormatError into an empty result; other exceptions pass through to the
 * caller.
 */
#include "fuzz/json_text.h"

#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::fuzz {

std::optional<engine::Json> parseJsonText(std::string_view text) {
  try {
    return engine::parseJsonDocument(text);
  } catch (const engine::FormatError&) {
    return std::nullopt;
  }
}

}  // namespace kestrova::fuzz
