#pragma once

#include <string>

#include "engine/base/errors.h"

namespace kestrova::app {

// The identity service refused a request with an error code such as "NotAuthorizedException".
class IdentityServiceError : public engine::KestrovaError {
 public:
  IdentityServiceError(std::string code, const std::string& message)
      : engine::KestrovaError(code + ": " + message), code_(std::move(code)) {}
  const char* typeName() const noexcept override { return "IdentityServiceError"; }
  const std::string& code() const noexcept { return code_; }

 private:
  std::string code_;
};

// No usable answer from the identity service: no network, no answer in time, or an answer
// that is not the service's.
class IdentityConnectionError : public engine::KestrovaError {
 public:
  using engine::KestrovaError::KestrovaError;
  const char* typeName() const noexcept override { return "IdentityConnectionError"; }
};

}  // namespace kestrova::app
