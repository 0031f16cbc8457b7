/*
 * Reads a date that may be absent, null or malformed; each of these ends in one warning and the
 * fallback, with no exception from the parser passed on.
 */
#include "engine/plan/plan_decode_context.h"

#include "engine/plan/decoder_field_readers.h"

namespace kestrova::engine {

DateTime PlanDecodeContext::recoverDate(const Json* value, const std::string& path, const DateTime& fallback) {
  try {
    if (value != nullptr && !value->is_null()) return plandecode::parseDate(*value);
  } catch (...) {
  }
  warn(path, decodemsg::recoveryDate);
  return fallback;
}

}  // namespace kestrova::engine
