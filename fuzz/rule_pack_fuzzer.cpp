// Tax rule packs, as the repository reads a pack file: a JSON object, refused with the reader's
// own errors or read into a pack that can be written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/tax/rules/tax_rule_pack.h"
#include "fuzz/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document || !document->is_object()) return 0;
  try {
    kestrova::engine::TaxRulePack::fromJson(*document).toJson().dump();
  } catch (const kestrova::engine::KestrovaError&) {
  }
  return 0;
}
