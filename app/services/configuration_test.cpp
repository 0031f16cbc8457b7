/*
 * Tests three small services: the validation of backend settings, the version and terms labels,
 * and the stored acceptance of the terms. The acceptance tests use a real INI file in a scratch
 * folder and pass it to the code through a provider container with the user-defaults provider
 * overridden. Some write the raw keys and read them through the provider; the last one accepts
 * through the notifier and reads the result back with a second container.
 */
#include <QSettings>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/services/app_version_info.h"
#include "app/services/backend_config.h"
#include "app/services/terms_acceptance.h"
#include "app/services/user_defaults.h"
#include "app/store/store_file_test_support.h"

namespace kestrova::app {
namespace {

using testing::ScratchFolder;

// The whole error list is compared, so a case fails on a missing message, an extra one or a
// different order.
TEST(BackendConfigTest, ErrorsInTheirOrderAndAValidSetHasNone) {
  const std::string pool = "us-east-1_AbC123xyz";
  const std::string client = "4k2jd93mf0sl2ndu4m5n6o7p8q";
  struct Case {
    std::map<std::string, std::string> settings;
    std::vector<std::string> errors;
  };
  const std::string channelError = "TAVORIN_CHANNEL must be staging or production.";
  const std::string poolError = "TAVORIN_COGNITO_USER_POOL_ID has an invalid format.";
  const std::string clientError = "TAVORIN_COGNITO_CLIENT_ID has an invalid format.";
  // Builds a full set of settings, so that a case can spoil one value and expect exactly one
  // message.
  const auto with = [&](const std::string& channel, const std::string& userPool, const std::string& appClient) {
    return std::map<std::string, std::string>{{"TAVORIN_CHANNEL", channel},
                                              {"TAVORIN_COGNITO_USER_POOL_ID", userPool},
                                              {"TAVORIN_COGNITO_CLIENT_ID", appClient}};
  };
  // Values must match as they stand: a capital letter or leading space spoils the channel, and a
  // trailing newline spoils the pool ID. The pool cases remove one piece at a time: the region's
  // number, its first dash, then everything after the underscore. The empty map shows that missing
  // settings are reported like malformed ones, in the order channel, pool, client.
  const std::vector<Case> cases = {
      {with("production", pool, client), {}},
      {with("staging", "eu-central-1_Z9", "ABC"), {}},
      {with("Production", pool, client), {channelError}},
      {with(" staging", pool, client), {channelError}},
      {with("production", pool, "4k2jd93mf0-sl2"), {clientError}},
      {with("production", "us-east_AbC123xyz", client), {poolError}},
      {with("production", "useast-1_AbC123xyz", client), {poolError}},
      {with("production", "us-east-1_", client), {poolError}},
      {with("production", "us-east-1_AbC123xyz\n", client), {poolError}},
      {{}, {channelError, poolError, clientError}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(BackendConfigValidation::validate(testCase.settings).errors, testCase.errors);
  }
  // No identity service is built in by default, so a plain build has no account services.
  EXPECT_FALSE(BackendConfig::isConfigured());
}

TEST(AppVersionInfoTest, FullLabelJoinsVersionAndBuild) {
  EXPECT_EQ((AppVersionInfo{"1.4.0", "27"}).fullLabel(), "1.4.0+27");
  EXPECT_EQ(termsEffectiveDateLabel(), "October 8, 2026");
}

class TermsAcceptanceTest : public ::testing::Test {
 protected:
  // Must be declared before `file`, which is built from it.
  ScratchFolder scratch;
  std::string file = scratch.path("kestrova.conf").string();

  std::shared_ptr<QSettings> settings() {
    return std::make_shared<QSettings>(QString::fromStdString(file), QSettings::IniFormat);
  }

  // Writes the raw keys without going through the code under test. No value means that the key is
  // not written at all, which is a different case from an empty string. The values are flushed at
  // the latest when the local QSettings is destroyed.
  void store(const std::optional<std::string>& version, const std::optional<std::string>& acceptedAt) {
    QSettings stored(QString::fromStdString(file), QSettings::IniFormat);
    if (version) stored.setValue("legal.termsVersionAccepted", QString::fromStdString(*version));
    if (acceptedAt) stored.setValue("legal.termsAcceptedAt", QString::fromStdString(*acceptedAt));
  }

  // Listens first, runs the queued work and only then reads, so the provider has had its turn to
  // load. The result is returned by value and so outlives the container.
  std::optional<TermsAcceptance> readAcceptance(std::shared_ptr<QSettings> defaults) {
    reactive::ProviderContainer container{{userDefaultsProvider.overrideWithValue(std::move(defaults))}};
    auto listening = container.listen(termsAcceptanceProvider, [](auto&&, auto&&) {});
    reactive::testing::runQueuedTurns();
    return container.read(termsAcceptanceProvider).value();
  }
};

TEST_F(TermsAcceptanceTest, AStoredAcceptanceNeedsAVersionAndAReadableTime) {
  struct Case {
    std::optional<std::string> version;
    std::optional<std::string> acceptedAt;
    std::optional<engine::DateTime> expectedAt;
  };
  // Both parts are needed: an empty or missing version fails even with a good time, and an
  // unreadable, empty or missing time fails even with a good version. The second case checks the
  // offset: 10:00 at +02:00 is 08:00 UTC.
  const std::vector<Case> cases = {
      {"2026-10-08", "2026-11-01T10:00:00.000Z", engine::DateTime::utc(2026, 11, 1, 10)},
      {"2026-10-08", "2026-11-01T10:00:00+02:00", engine::DateTime::utc(2026, 11, 1, 8)},
      {"2026-10-08", "yesterday", std::nullopt},
      {"2026-10-08", "", std::nullopt},
      {"2026-10-08", std::nullopt, std::nullopt},
      {"", "2026-11-01T10:00:00.000Z", std::nullopt},
      {std::nullopt, "2026-11-01T10:00:00.000Z", std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.version.value_or("(none)") + " at " + testCase.acceptedAt.value_or("(none)"));
    // Without this, a key stored by an earlier case would still be there when the current case
    // leaves it out.
    std::filesystem::remove(file);
    store(testCase.version, testCase.acceptedAt);
    const std::optional<TermsAcceptance> acceptance = readAcceptance(settings());
    ASSERT_EQ(acceptance.has_value(), testCase.expectedAt.has_value());
    if (!acceptance) continue;
    EXPECT_EQ(acceptance->acceptedAt, *testCase.expectedAt);
    EXPECT_TRUE(acceptance->isCurrent());
  }
}

// An acceptance of an older version is returned, not dropped, so its presence alone does not mean
// that the current terms were accepted; isCurrent() decides that.
TEST_F(TermsAcceptanceTest, AnOlderVersionIsReadButNotCurrent) {
  store("2025-03-01", "2025-03-02T09:00:00.000Z");
  const std::optional<TermsAcceptance> acceptance = readAcceptance(settings());
  ASSERT_TRUE(acceptance);
  EXPECT_EQ(acceptance->acceptedVersion, "2025-03-01");
  EXPECT_FALSE(acceptance->isCurrent());
}

TEST_F(TermsAcceptanceTest, AcceptingStoresTheCurrentVersionAndLetsTheUserInEvenWhenTheWriteFails) {
  {
    // The inner block destroys this container and its settings object before the file is read
    // again below.
    reactive::ProviderContainer container{{userDefaultsProvider.overrideWithValue(settings())}};
    auto listening = container.listen(termsAcceptanceProvider, [](auto&&, auto&&) {});
    reactive::testing::runQueuedTurns();
    EXPECT_FALSE(container.read(termsAcceptanceProvider).value());
    // Taken before accept(), so the recorded time may equal it but not precede it; the check below
    // is a negated isBefore() for that reason.
    const engine::DateTime before = engine::DateTime::now();
    container.notifier(termsAcceptanceProvider)->accept();
    const std::optional<TermsAcceptance> accepted = container.read(termsAcceptanceProvider).value();
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->isCurrent());
    EXPECT_FALSE(accepted->acceptedAt.isBefore(before));
  }
  // Uses a new container and a new settings object, so the acceptance must come from what was
  // stored, not from the first container's state.
  const std::optional<TermsAcceptance> reread = readAcceptance(settings());
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->acceptedVersion, "2026-10-08");

  // A folder where the settings file should be: nothing can be written.
  std::filesystem::create_directory(scratch.path("folder.conf"));
  auto unwritable =
      std::make_shared<QSettings>(QString::fromStdString(scratch.path("folder.conf").string()), QSettings::IniFormat);
  reactive::ProviderContainer container{{userDefaultsProvider.overrideWithValue(unwritable)}};
  auto listening = container.listen(termsAcceptanceProvider, [](auto&&, auto&&) {});
  reactive::testing::runQueuedTurns();
  container.notifier(termsAcceptanceProvider)->accept();
  // The acceptance must be present in the running container although nothing could be stored.
  ASSERT_TRUE(container.read(termsAcceptanceProvider).value());
}

}  // namespace
}  // namespace kestrova::app
