// Plan documents: the tolerant decoder takes any JSON object without failing, and the canonical
// JSON of what it decoded reads back to the same canonical JSON (stored plans are compared by
// that text).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/plan/financial_plan.h"
#include "fuzz/fixed_point.h"
#include "fuzz/json_text.h"

using kestrova::engine::FinancialPlan;
using kestrova::engine::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document || !document->is_object()) return 0;
  const std::string written = FinancialPlan::decode(*document).plan.toJson().dump();
  kestrova::fuzz::requireFixedPoint(written,
                                    [](const Json& stored) { return FinancialPlan::decode(stored).plan.toJson(); });
  return 0;
}
