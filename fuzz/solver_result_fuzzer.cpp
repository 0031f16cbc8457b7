// Solver results and progress events as a solve's worker hands them over: the readers refuse bad
// ones with their own errors, and a result they accepted writes a form that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/solver/solver_progress_event.h"
#include "engine/solver/solver_result.h"
#include "fuzz/fixed_point.h"
#include "fuzz/json_text.h"

using kestrova::engine::Json;
using kestrova::engine::SolverResult;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  try {
    if (const auto event = kestrova::engine::decodeSolverProgressEvent(*document)) event->toJson();
  } catch (const kestrova::engine::KestrovaError&) {
  }
  if (!document->is_object()) return 0;
  std::string written;
  try {
    written = SolverResult::fromJson(*document).toJson().dump();
  } catch (const kestrova::engine::KestrovaError&) {
    return 0;
  }
  kestrova::fuzz::requireFixedPoint(written,
                                    [](const Json& stored) { return SolverResult::fromJson(stored).toJson(); });
  return 0;
}
