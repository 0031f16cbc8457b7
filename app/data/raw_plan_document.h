#pragma once

#include <string>

namespace kestrova::app {

// One active plan as stored: its document text, not decoded, and its revision.
struct RawPlanDocument {
  std::string planJson;
  std::string lastModified;

  bool operator==(const RawPlanDocument&) const = default;
};

}  // namespace kestrova::app
