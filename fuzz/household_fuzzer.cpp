// Household documents: the strict reader refuses bad ones with its own errors, and what it
// accepted writes a canonical form that reads back to the same form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/state/user_account_context.h"
#include "fuzz/fixed_point.h"
#include "fuzz/json_text.h"

using kestrova::engine::Json;
using kestrova::engine::UserAccountContext;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document || !document->is_object()) return 0;
  std::string written;
  try {
    written = UserAccountContext::fromJson(*document).toJson().dump();
  } catch (const kestrova::engine::KestrovaError&) {
    return 0;
  }
  kestrova::fuzz::requireFixedPoint(written,
                                    [](const Json& stored) { return UserAccountContext::fromJson(stored).toJson(); });
  return 0;
}
