#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrova::app {

// The problems of the build's backend settings (TAVORIN_CHANNEL, TAVORIN_COGNITO_USER_POOL_ID,
// TAVORIN_COGNITO_CLIENT_ID), in that order; none means the account services can exist.
struct BackendConfigValidation {
  std::vector<std::string> errors;

  // A missing setting reads as "".
  static BackendConfigValidation validate(const std::map<std::string, std::string>& settings);
};

// The backend settings this program was built with. None are built in but the channel, so a
// build without them has no account services.
struct BackendConfig {
  static std::map<std::string, std::string> settings();
  // Validated once, at first use.
  static const BackendConfigValidation& validation();
  static bool isConfigured() { return validation().errors.empty(); }
};

}  // namespace kestrova::app
