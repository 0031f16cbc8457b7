/*
 * Checks the account validators and the error message lookups with tables of inputs and expected
 * results, walked by loops that print the input of a failing entry. The message test calls through
 * function pointers, so one table covers all three lookup functions. The expected sentences are
 * spelled out here, so a changed wording fails a test.
 */
#include "app/services/account/account_validators.h"

#include <gtest/gtest.h>

#include "app/services/account/account_messages.h"

namespace kestrova::app {
namespace {

TEST(AccountValidatorsTest, PasswordGivesTheFirstFailedRule) {
  // Entries that break several rules fix the order: "" breaks all three and gives the length
  // message. "Ab1ÄÖÜßé" passes with 3 + 5 = 8 units.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"Abcdefg1", std::nullopt},
      {"abcdefg1", "Contains at least 1 uppercase letter"},
      {"Abcdefgh", "Contains at least 1 number"},
      {"A1b", "At least 8 characters"},
      {"Ab1ÄÖÜ", "At least 8 characters"},  // six characters, nine bytes
      {"Ab1ÄÖÜßé", std::nullopt},           // eight characters
      {"Ab1😀😀a", std::nullopt},             // each emoji counts as two units
      {"ÄBCDEFG1", std::nullopt},           // "Ä" is no ASCII capital, "B" is
      {"äöüßéèê1", "Contains at least 1 uppercase letter"},
      {"", "At least 8 characters"},
      {std::nullopt, "At least 8 characters"},
  };
  for (const auto& [password, message] : cases) {
    EXPECT_EQ(passwordValidator(password), message) << password.value_or("(absent)");
  }
}

TEST(AccountValidatorsTest, RequirementsKeepTheirOrderAndLabels) {
  std::vector<std::string> labels;
  // Copied into std::string so that the comparison below is of the text; comparing const char*
  // values would compare addresses.
  for (const PasswordRequirement& requirement : passwordRequirements()) labels.emplace_back(requirement.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"At least 8 characters", "Contains at least 1 number",
                                              "Contains at least 1 uppercase letter"}));
}

TEST(AccountValidatorsTest, Email) {
  const std::string invalid = "Enter a valid email address";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"a@b.c", std::nullopt},
      {"a@b@c.d", std::nullopt},
      {" a@b.c ", std::nullopt},  // the form trims; the validator
                                  // does not mind the blanks
      {"", "Email is required"},
      {"ab.c", invalid},
      {"@b.c", invalid},
      {"a@", invalid},
      {"a@bc", invalid},
      {"a@.bc", invalid},
      {"a@bc.", invalid},
      {"a@b.c@", invalid},
  };
  for (const auto& [email, message] : cases) EXPECT_EQ(emailValidator(email), message) << email;
}

TEST(AccountMessagesTest, EachTableTriesItsOwnCodesFirst) {
  struct Case {
    std::string (*table)(const std::string&);
    const char* code;
    const char* message;
  };
  // LimitExceededException has no entry in the general table and gets the generic sentence there,
  // but has its own in the reset table. UsernameExistsException takes the other path, from the
  // reset table down to the general one.
  const std::vector<Case> cases = {
      {generalAccountErrorMessage, "NotAuthorizedException", "Incorrect email or password."},
      {generalAccountErrorMessage, "UserNotFoundException", "No account found with that email."},
      {generalAccountErrorMessage, "CodeMismatchException", "Invalid confirmation code."},
      {generalAccountErrorMessage, "LimitExceededException", "Something went wrong. Please try again."},
      {passwordResetErrorMessage, "CodeMismatchException", "Invalid or expired verification code."},
      {passwordResetErrorMessage, "LimitExceededException", "Too many attempts. Please wait before trying again."},
      {passwordResetErrorMessage, "UsernameExistsException", "An account with that email already exists."},
      {changePasswordErrorMessage, "NotAuthorizedException", "Current password is incorrect."},
      {changePasswordErrorMessage, "InvalidPasswordException", "Password does not meet requirements."},
      {changePasswordErrorMessage, "CodeMismatchException", "Invalid confirmation code."},
      {changePasswordErrorMessage, "", "Something went wrong. Please try again."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table(c.code), c.message) << c.code;
}

}  // namespace
}  // namespace kestrova::app
