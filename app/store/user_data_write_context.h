#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "app/store/sql/connection.h"
#include "app/store/sql/transaction.h"
#include "app/store/user_data_write.h"

namespace kestrova::app {

// The outermost write unit an action runs in. Every action receives it, and work inside the
// action joins the unit through it: nested units, after-commit callbacks. It is passed
// explicitly because "being inside a unit" must not be guessed from a global.
class UserDataWriteContext {
 public:
  UserDataWriteContext(const UserDataWriteContext&) = delete;
  UserDataWriteContext& operator=(const UserDataWriteContext&) = delete;

  // Runs `action` as a unit nested in this one: a savepoint of the open transaction, so its
  // writes go when it fails even if the outer action catches the error. Callbacks it registers
  // join the outermost unit.
  template <typename Action>
  auto writeUserData(Action&& action) -> std::invoke_result_t<Action&, UserDataWriteContext&> {
    sql::Transaction savepoint(connection_);
    if constexpr (std::is_void_v<std::invoke_result_t<Action&, UserDataWriteContext&>>) {
      action(*this);
      savepoint.commit();
    } else {
      auto value = action(*this);
      savepoint.commit();
      return value;
    }
  }

  // A nested unit has no disk copy of its own, so it never reports a disk error.
  template <typename Action>
  auto writeUserDataReportingDiskFailure(Action&& action)
      -> UserDataWrite<std::invoke_result_t<Action&, UserDataWriteContext&>> {
    return {writeUserData(std::forward<Action>(action)), nullptr};
  }

  // Runs `callback` once the outermost unit has committed, after callbacks registered before it.
  void afterUserDataWrite(std::function<void()> callback);

  // Called once the in-memory transaction of the outermost unit has committed: from then on the
  // unit's callbacks run even when the copy to disk fails.
  void markUserDataCommitted() { committed_ = true; }

 private:
  friend class TavorinDatabase;
  explicit UserDataWriteContext(sql::Connection& connection) : connection_(connection) {}
  // Runs the callbacks in registration order.
  void publish();

  sql::Connection& connection_;
  std::vector<std::function<void()>> callbacks_;
  bool committed_ = false;
};

}  // namespace kestrova::app
