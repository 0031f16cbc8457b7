#pragma once

#include <utility>

#include "app/store/user_data_write_context.h"

// How a repository operation joins a write unit: each operation comes as one that opens a unit
// of its own, awaited by its caller, and one that nests in the caller's unit.
namespace kestrova::app {

// Runs `body` as a write unit nested in `unit`.
template <typename Body>
auto nestedUnit(UserDataWriteContext& unit, Body&& body) {
  return unit.writeUserData([&](UserDataWriteContext&) { return std::forward<Body>(body)(); });
}

}  // namespace kestrova::app
