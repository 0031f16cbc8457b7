#pragma once

#include <optional>
#include <string>

namespace kestrova::app {

// The colour in which a judgement is shown.
enum class VerdictTone { positive, caution, negative, neutral };

// A short judgement of a result, built by the result shaping and shown by the result views.
struct Verdict {
  std::string headline;
  std::optional<std::string> detail;
  VerdictTone tone = VerdictTone::neutral;

  bool operator==(const Verdict&) const = default;
};

}  // namespace kestrova::app
