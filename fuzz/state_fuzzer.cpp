// Current financial state documents: the strict reader refuses bad ones with its own errors, and
// what it accepted writes a canonical form that reads back to the same form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/state/current_financial_state.h"
#include "fuzz/fixed_point.h"
#include "fuzz/json_text.h"

using kestrova::engine::CurrentFinancialState;
using kestrova::engine::DateTime;
using kestrova::engine::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document || !document->is_object()) return 0;
  const DateTime today = DateTime::utc(2026, 1, 1);
  std::string written;
  try {
    written = CurrentFinancialState::fromJson(*document, today).toJson().dump();
  } catch (const kestrova::engine::KestrovaError&) {
    return 0;
  }
  kestrova::fuzz::requireFixedPoint(
      written, [&today](const Json& stored) { return CurrentFinancialState::fromJson(stored, today).toJson(); });
  return 0;
}
