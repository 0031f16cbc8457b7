#include "fuzz/json_text.h"

namespace kestrova::fuzz {

std::optional<engine::Json> parseJsonText(std::string_view text) {
  // The engine's own parse function with its nesting limit replaces this line when it lands.
  engine::Json json = engine::Json::parse(text, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace kestrova::fuzz
