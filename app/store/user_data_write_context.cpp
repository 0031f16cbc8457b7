/*
 * Keeps callbacks in registration order until publish() runs them, which the database does after
 * the commit.
 */
#include "app/store/user_data_write_context.h"

namespace kestrova::app {

void UserDataWriteContext::afterUserDataWrite(std::function<void()> callback) {
  callbacks_.push_back(std::move(callback));
}

void UserDataWriteContext::publish() {
  for (const auto& callback : callbacks_) callback();
}

}  // namespace kestrova::app
