#pragma once

#include <string>

#include "engine/base/json.h"

namespace kestrova::engine {

// How the tax of one component becomes an expense: its name and id prefixes.
struct TaxExpenseDescriptor {
  std::string label;
  std::string idPrefix;

  static TaxExpenseDescriptor fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
