#pragma once

#include <optional>
#include <string_view>

#include "engine/base/json.h"

namespace kestrova::fuzz {

// Outside text as the engine's readers receive it: the JSON value, or none when the text is not
// JSON. Every target parses through here, so that it parses as the engine does.
std::optional<engine::Json> parseJsonText(std::string_view text);

}  // namespace kestrova::fuzz
