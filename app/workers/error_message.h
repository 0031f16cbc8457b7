#pragma once

#include <exception>
#include <string>

namespace kestrova::app {

// What a failure says of itself; `fallback` for a failure that is no std::exception.
inline std::string errorMessage(const std::exception_ptr& error, const char* fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    return known.what();
  } catch (...) {
    return fallback;
  }
}

}  // namespace kestrova::app
