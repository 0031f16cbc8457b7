#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/decode_messages.h"
#include "engine/plan/plan_decode_warning.h"

namespace kestrova::engine {

// The warnings of one decode call, and the two ways a section recovers from a failure.
class PlanDecodeContext {
 public:
  void warn(std::string path, std::string_view message) {
    warnings_.push_back({std::move(path), std::string(message)});
  }

  // Runs `read`; when it fails in any way, records "Ignored invalid plan data." on `path` and
  // returns `fallback`. Warnings recorded before the failure stay.
  template <typename T, typename Read>
  T recover(const std::string& path, T fallback, Read&& read) {
    try {
      return read();
    } catch (...) {
      warn(path, decodemsg::invalidPlanData);
      return fallback;
    }
  }

  // The date in `value` (see plandecode::parseDate), or `fallback` with "Used a recovery date."
  // when it cannot be read, absent included.
  DateTime recoverDate(const Json* value, const std::string& path, const DateTime& fallback);

  const std::vector<PlanDecodeWarning>& warnings() const { return warnings_; }

 private:
  std::vector<PlanDecodeWarning> warnings_;
};

}  // namespace kestrova::engine
