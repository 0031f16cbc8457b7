#pragma once

#include <functional>
#include <string>

#include "engine/base/json.h"

namespace kestrova::fuzz {

// A canonical writer is a fixed point of write, store as text, read, write: the stored text of a
// document read back and written again is the same text. Aborts with both texts on stderr when
// `written` does not parse or `readAndWrite` of it gives other text; an exception it throws
// (the reader refusing its own writer's output) ends the process as well.
void requireFixedPoint(const std::string& written,
                       const std::function<engine::Json(const engine::Json&)>& readAndWrite);

}  // namespace kestrova::fuzz
