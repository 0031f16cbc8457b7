// Runs the keyring store against a real Secret Service, or against none. Each case is run by its
// own CTest entry in the environment it needs (scripts/with-keyring, or a bare session bus).
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/store/database_cipher.h"
#include "app/store/domain_database_bootstrap.h"
#include "app/store/secure_database_key_store.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {
namespace {

using testing::ScratchFolder;

class KeyringTest : public ::testing::Test {
protected:
  ScratchFolder scratch;
  std::filesystem::path database = scratch.path("tavorin_domain.sqlite");
  std::filesystem::path unreadable;

  DomainDatabaseBootstrap bootstrap() {
    return DomainDatabaseBootstrap(
        {.keyStore = std::make_shared<SecureDatabaseKeyStore>(),
         .databasePath = [this] { return database; },
         .onUnreadable = [this](const std::filesystem::path& target) { unreadable = target; }});
  }
};

TEST_F(KeyringTest, UnlockedKeyringStoresTheKeyAndReadsItBack) {
  SecureDatabaseKeyStore store;
  EXPECT_EQ(store.read(), std::nullopt);

  // Through the bootstrap, the store is called from its worker threads.
  const std::string key = bootstrap().keyForWrite().result();
  EXPECT_EQ(store.read(), key);
  TavorinDatabase(database.string(), key).open();
  EXPECT_EQ(bootstrap().existingKey().result(), key);

  const std::string replacement = generateDatabaseKey();
  store.write(replacement);
  EXPECT_EQ(SecureDatabaseKeyStore().read(), replacement);
}

TEST_F(KeyringTest, WithoutSecretServiceTheKeyIsLockedNotMissing) {
  TavorinDatabase(database.string(), generateDatabaseKey()).open();
  try {
    bootstrap().existingKey().result();
    FAIL() << "a missing keyring gave an answer";
  } catch (const DomainDatabaseLocked& error) {
    // A failure, not the 20-second limit running out.
    EXPECT_FALSE(error.pending().has_value());
  }
  EXPECT_TRUE(std::filesystem::exists(database));
  EXPECT_TRUE(unreadable.empty());
}

}  // namespace
}  // namespace kestrova::app

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
