// Simulation requests as the developer driver reads them: the reader refuses bad ones with the
// project's own errors, and a request it accepted writes a form that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "fuzz/fixed_point.h"
#include "fuzz/json_text.h"
#include "tools/simulation_request_reader.h"

using kestrova::engine::Json;
using kestrova::tools::readSimulationRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document || !document->is_object()) return 0;
  std::string written;
  try {
    written = readSimulationRequest(*document).toJson().dump();
  } catch (const kestrova::engine::KestrovaError&) {
    return 0;
  }
  kestrova::fuzz::requireFixedPoint(written, [](const Json& stored) { return readSimulationRequest(stored).toJson(); });
  return 0;
}
