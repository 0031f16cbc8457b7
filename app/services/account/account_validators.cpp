/*
 * Checks the text of a password or an email and returns the message to show, or none when the text
 * passes. The password rules sit in one ordered table of labels and test functions, which
 * passwordValidator walks up to the first failure, so a new rule needs only an entry there.
 */
#include "app/services/account/account_validators.h"

#include <algorithm>

namespace kestrova::app {
namespace {

// The length in UTF-16 code units, as the forms count it: a four-byte UTF-8 sequence is two.
std::size_t utf16Length(std::string_view text) {
  std::size_t length = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of the form 10xxxxxx continue a character and are not counted. A lead byte of 0xF0 or
    // above adds a second unit for the surrogate pair, so "Ab1😀😀a" gives 3 + 4 + 1 = 8.
    if ((byte & 0xC0) != 0x80) ++length;
    if (byte >= 0xF0) ++length;
  }
  return length;
}

bool longEnough(std::string_view password) {
  return utf16Length(password) >= 8;
}
bool hasDigit(std::string_view password) {
  return std::any_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool hasCapital(std::string_view password) {
  return std::any_of(password.begin(), password.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

const std::vector<PasswordRequirement>& passwordRequirements() {
  static const std::vector<PasswordRequirement> requirements = {
      {"At least 8 characters", longEnough},
      {"Contains at least 1 number", hasDigit},
      {"Contains at least 1 uppercase letter", hasCapital},
  };
  return requirements;
}

std::optional<std::string> passwordValidator(std::optional<std::string_view> password) {
  const std::string_view text = password.value_or("");
  for (const PasswordRequirement& requirement : passwordRequirements()) {
    if (!requirement.test(text)) return requirement.label;
  }
  return std::nullopt;
}

std::optional<std::string> emailValidator(std::string_view email) {
  if (email.empty()) return "Email is required";
  const auto at = email.find('@');
  const std::string invalid = "Enter a valid email address";
  // Refusing a final '@' leaves at least one character after the first '@', so front() and back()
  // below never see an empty domain.
  if (at == std::string_view::npos || at == 0 || email.back() == '@') return invalid;
  const std::string_view domain = email.substr(at + 1);
  if (domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.') return invalid;
  return std::nullopt;
}

}  // namespace kestrova::app
