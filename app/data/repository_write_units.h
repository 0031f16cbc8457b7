#pragma once

#include <type_traits>
#include <variant>

#include "app/store/tavorin_database.h"
#include "app/store/user_data_write_context.h"

// How a repository's write runs: each write is one write unit, on its own or nested in the
// caller's unit when given one.
namespace kestrova::app {

// The sync states the application writes: a removal is "deleted", every other write "dirty".
inline constexpr const char* dirtySyncState = "dirty";
inline constexpr const char* deletedSyncState = "deleted";

// Runs `body` as a write unit nested in `unit`. Units yield a value, so a body without one
// yields an empty one.
template <typename Body>
auto nestedUnit(UserDataWriteContext& unit, Body&& body) {
  if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
    unit.writeUserData([&](UserDataWriteContext&) {
      body();
      return std::monostate{};
    });
  } else {
    return unit.writeUserData([&](UserDataWriteContext&) { return body(); });
  }
}

// Runs `operation` with a unit of its own.
template <typename Operation>
auto ownUnit(TavorinDatabase& database, Operation&& operation) {
  if constexpr (std::is_void_v<std::invoke_result_t<Operation&, UserDataWriteContext&>>) {
    database.writeUserData([&](UserDataWriteContext& unit) {
      operation(unit);
      return std::monostate{};
    });
  } else {
    return database.writeUserData(operation);
  }
}

}  // namespace kestrova::app
