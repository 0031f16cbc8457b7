// A rule-pack folder's manifest.json: any JSON value is either read or refused with the
// reader's own errors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/tax/tax_rule_pack_manifest.h"
#include "fuzz/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  try {
    kestrova::engine::TaxRulePackManifest::fromJson(*document);
  } catch (const kestrova::engine::KestrovaError&) {
  }
  return 0;
}
