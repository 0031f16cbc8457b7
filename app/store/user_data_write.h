#pragma once

#include <exception>

namespace kestrova::app {

// What a write unit that reports disk failures yields: the action's value, and the error of
// the copy to the encrypted file when only that copy failed (null otherwise).
template <typename T>
struct UserDataWrite {
  T value;
  std::exception_ptr error;
};

}  // namespace kestrova::app
