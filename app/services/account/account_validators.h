#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::app {

// One rule a new password must meet; the label is also its message and its checklist line.
struct PasswordRequirement {
  const char* label;
  bool (*test)(std::string_view password);
};

// In the order they are tested and listed.
const std::vector<PasswordRequirement>& passwordRequirements();

// The label of the first rule `password` fails (absent counts as empty), or none.
std::optional<std::string> passwordValidator(std::optional<std::string_view> password);

// "Email is required", "Enter a valid email address", or none. The text is not trimmed.
std::optional<std::string> emailValidator(std::string_view email);

}  // namespace kestrova::app
