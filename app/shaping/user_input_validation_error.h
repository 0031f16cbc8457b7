#pragma once

#include <string>

#include "engine/base/errors.h"

namespace kestrova::app {

// A bad input whose message is a complete text for the user: it is shown as it is and never
// written to the error log.
class UserInputValidationError : public engine::ArgumentError {
 public:
  explicit UserInputValidationError(const std::string& message) : engine::ArgumentError(message) {}
  const char* typeName() const noexcept override { return "UserInputValidationError"; }
};

}  // namespace kestrova::app
