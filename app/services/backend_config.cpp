/*
 * Checks the backend settings against fixed formats and collects a message for each one that
 * fails. BackendConfig::settings() puts the build's macros into a map, validate() accepts any such
 * map, and validation() keeps the result for the build's own settings.
 */
#include "app/services/backend_config.h"

#include <regex>

namespace kestrova::app {

namespace {

std::string settingOrEmpty(const std::map<std::string, std::string>& settings, const std::string& name) {
  const auto found = settings.find(name);
  return found == settings.end() ? std::string() : found->second;
}

}  // namespace

BackendConfigValidation BackendConfigValidation::validate(const std::map<std::string, std::string>& settings) {
  // Needs at least one part between the two letters and the number: us-east-1_Ab12 passes,
  // us-1_Ab12 does not.
  static const std::regex userPool(R"(^[a-z]{2}(?:-[a-z0-9]+)+-[0-9]+_[A-Za-z0-9]+$)");
  static const std::regex client(R"(^[A-Za-z0-9]+$)");
  BackendConfigValidation validation;
  const std::string channel = settingOrEmpty(settings, "TAVORIN_CHANNEL");
  if (channel != "staging" && channel != "production") {
    validation.errors.emplace_back("TAVORIN_CHANNEL must be staging or production.");
  }
  // A missing setting reads as empty text, which neither pattern matches, so it is reported as an
  // invalid format.
  if (!std::regex_match(settingOrEmpty(settings, "TAVORIN_COGNITO_USER_POOL_ID"), userPool)) {
    validation.errors.emplace_back("TAVORIN_COGNITO_USER_POOL_ID has an invalid format.");
  }
  if (!std::regex_match(settingOrEmpty(settings, "TAVORIN_COGNITO_CLIENT_ID"), client)) {
    validation.errors.emplace_back("TAVORIN_COGNITO_CLIENT_ID has an invalid format.");
  }
  return validation;
}

std::map<std::string, std::string> BackendConfig::settings() {
  return {{"TAVORIN_CHANNEL", TAVORIN_CHANNEL},
          {"TAVORIN_COGNITO_USER_POOL_ID", TAVORIN_COGNITO_USER_POOL_ID},
          {"TAVORIN_COGNITO_CLIENT_ID", TAVORIN_COGNITO_CLIENT_ID}};
}

const BackendConfigValidation& BackendConfig::validation() {
  // A local static is initialised once even when several threads call this first, and the
  // reference stays valid after the call.
  static const BackendConfigValidation validation = BackendConfigValidation::validate(settings());
  return validation;
}

}  // namespace kestrova::app
