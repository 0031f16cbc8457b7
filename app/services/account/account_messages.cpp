/*
 * Turns the error codes of account operations into sentences for the user. The password reset and
 * password change functions look in a small table of their own and fall back to the general one,
 * which ends in a generic sentence, so an unknown or empty code still gives a message. Each table
 * is built at the first call of its function and kept from then on.
 */
#include "app/services/account/account_messages.h"

#include <map>

namespace kestrova::app {
namespace {

constexpr const char* tooManyAttempts = "Too many attempts. Please wait before trying again.";
constexpr const char* passwordRejected = "Password does not meet requirements.";

// An entry in `table` hides the general one for the same code: "NotAuthorizedException" reads
// "Current password is incorrect." for a password change, but "Incorrect email or password." from
// the general table.
std::string lookUp(const std::map<std::string, std::string>& table, const std::string& code) {
  const auto found = table.find(code);
  return found == table.end() ? generalAccountErrorMessage(code) : found->second;
}

}  // namespace

std::string generalAccountErrorMessage(const std::string& code) {
  static const std::map<std::string, std::string> table = {
      {"NotAuthorizedException", "Incorrect email or password."},
      {"UserNotFoundException", "No account found with that email."},
      {"UsernameExistsException", "An account with that email already exists."},
      {"CodeMismatchException", "Invalid confirmation code."},
      {"ExpiredCodeException", "Confirmation code has expired. Request a new one."},
      {"UserNotConfirmedException", "Please confirm your email first."},
      {"UserLambdaValidationException", "Sign-up isn't available for this email address."},
  };
  const auto found = table.find(code);
  return found == table.end() ? "Something went wrong. Please try again." : found->second;
}

std::string passwordResetErrorMessage(const std::string& code) {
  // Wrong and expired codes share one sentence here, while the general table tells them apart.
  static const std::map<std::string, std::string> table = {
      {"CodeMismatchException", "Invalid or expired verification code."},
      {"ExpiredCodeException", "Invalid or expired verification code."},
      {"LimitExceededException", tooManyAttempts},
      {"InvalidPasswordException", passwordRejected},
  };
  return lookUp(table, code);
}

std::string changePasswordErrorMessage(const std::string& code) {
  static const std::map<std::string, std::string> table = {
      {"NotAuthorizedException", "Current password is incorrect."},
      {"InvalidPasswordException", passwordRejected},
      {"LimitExceededException", tooManyAttempts},
  };
  return lookUp(table, code);
}

}  // namespace kestrova::app
