#pragma once

#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace kestrova::engine {

// A flat surtax of a state's simple path: `rate` on the income above `threshold`.
struct StateIncomeSurtaxRule {
  std::string name;  // as written, blanks kept
  double rate = 0;
  double threshold = 0;

  static StateIncomeSurtaxRule fromJson(const Json& object, std::string_view path);
  Json toJson() const;
};

}  // namespace kestrova::engine
