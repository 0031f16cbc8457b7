/*
 * Holds the five outcomes of account work as plain structs joined in one variant, so a reader must
 * branch on the alternative held before reading its fields.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace kestrova::app {

struct AuthSignedIn {
  std::optional<std::string> idToken;
  std::string email;
};

struct AuthSignedOut {
  std::optional<std::string> lastEmail;
  bool hasPriorLogin = false;
};

struct AuthConfirmationRequired {
  std::string email;
};

struct AuthPasswordChanged {};

// A failure, with the message the user sees.
struct AuthError {
  std::string message;
};

using AuthState = std::variant<AuthSignedIn, AuthSignedOut, AuthConfirmationRequired, AuthPasswordChanged, AuthError>;

}  // namespace kestrova::app
