#pragma once

#include <string>

namespace kestrova::app {

inline constexpr const char* accountUnavailableMessage =
    "Account services are unavailable in this build. You can continue with a local session.";
inline constexpr const char* accountConnectionMessage = "Couldn't connect. Check your internet connection.";
inline constexpr const char* notSignedInMessage = "You're not signed in.";

// The user's message for an identity-service error code.
std::string generalAccountErrorMessage(const std::string& code);
// The codes of a password reset first, then the general table.
std::string passwordResetErrorMessage(const std::string& code);
// The codes of a password change first, then the general table.
std::string changePasswordErrorMessage(const std::string& code);

}  // namespace kestrova::app
