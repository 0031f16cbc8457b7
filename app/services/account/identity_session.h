#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/date_time.h"

namespace kestrova::app {

// The tokens of one sign-in. `clockDrift` is the device's clock minus the service's, in
// seconds, measured when the tokens arrived.
struct IdentitySession {
  std::string idToken;
  std::string accessToken;
  std::string refreshToken;
  int64_t clockDrift = 0;

  // Both the identity and the access token are unexpired by the service's clock.
  bool isValid(const engine::DateTime& now) const;
};

}  // namespace kestrova::app
