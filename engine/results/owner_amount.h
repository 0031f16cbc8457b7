#pragma once

#include <string_view>

namespace kestrova::engine {

// One entry of a period's net worth by owner: an owner id, or "shared", and its amount. The
// text belongs to whoever handed the amount on.
struct OwnerAmount {
  std::string_view owner;
  double value = 0;
};

}  // namespace kestrova::engine
