// Runs the keyring store against a real Secret Service, or against none. Each case is run by its
// own CTest entry in the environment it needs (scripts/with-keyring, or a bare session bus).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

QDBusMessage callSecretService(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                     "org.freedesktop.Secret.Service", method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call);
}

// Locks the collection the key is kept in, as the desktop does when the screen locks.
void lockDefaultCollection() {
  const QDBusMessage alias = callSecretService("ReadAlias", {QStringLiteral("default")});
  ASSERT_EQ(alias.type(), QDBusMessage::ReplyMessage) << alias.errorMessage().toStdString();
  const auto collection = qvariant_cast<QDBusObjectPath>(alias.arguments().constFirst());
  const QDBusMessage locked = callSecretService("Lock", {QVariant::fromValue(QList<QDBusObjectPath>{collection})});
  ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorMessage().toStdString();
}

// The user unlocks the keyring: a new daemon opens it with its (empty) password.
void unlockKeyring() {
  QProcess daemon;
  daemon.start("gnome-keyring-daemon", {"--replace", "--unlock", "--components=secrets"});
  ASSERT_TRUE(daemon.waitForStarted());
  daemon.write("\n");
  daemon.closeWriteChannel();
  ASSERT_TRUE(daemon.waitForFinished(10000));
  // The old daemon answers until the new one has taken over.
  const auto locked = [] {
    QDBusMessage get =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets/aliases/default",
                                       "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    return reply.type() != QDBusMessage::ReplyMessage ||
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
  };
  QDeadlineTimer deadline(10000);
  while (locked() && !deadline.hasExpired()) QThread::msleep(50);
  ASSERT_FALSE(locked());
}

TEST_F(KeyringTest, LockedKeyringIsLockedAndTheFileWaitsForTheUnlock) {
  const std::string key = bootstrap().keyForWrite().result();
  TavorinDatabase(database.string(), key)
      .connection()
      .exec("INSERT INTO local_preferences (key, value_json, updated_at) VALUES ('theme', '\"dark\"', 'now')");
  const std::string stored = ScratchFolder::read(database);

  lockDefaultCollection();
  EXPECT_THROW(SecureDatabaseKeyStore().read(), DatabaseKeyStoreError);
  for (const bool forWrite : {false, true}) {
    SCOPED_TRACE(forWrite ? "key for a write" : "key of the stored file");
    try {
      forWrite ? static_cast<void>(bootstrap().keyForWrite().result())
               : static_cast<void>(bootstrap().existingKey().result());
      ADD_FAILURE() << "a locked keyring gave an answer";
    } catch (const DomainDatabaseLocked& error) {
      EXPECT_FALSE(error.pending().has_value());
    }
  }
  EXPECT_EQ(ScratchFolder::read(database), stored);
  EXPECT_TRUE(unreadable.empty());

  unlockKeyring();
  // Started again: a new process, as this one's keyring client still knows the old daemon.
  EXPECT_EQ(QProcess::execute(QCoreApplication::applicationFilePath(),
                              {"--start-again", QString::fromStdString(database.string())}),
            0);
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

// "--start-again <database>": starts as the app does and succeeds when the stored key opens the
// file and its one row is there.
int startAgain(const std::filesystem::path& database) {
  using namespace kestrova::app;
  try {
    DomainDatabaseBootstrap bootstrap({.keyStore = std::make_shared<SecureDatabaseKeyStore>(),
                                       .databasePath = [database] { return database; },
                                       .onUnreadable = [](const std::filesystem::path&) {}});
    const std::optional<std::string> key = bootstrap.existingKey().result();
    if (!key) return 1;
    TavorinDatabase reopened(database.string(), *key);
    sql::Statement count = reopened.connection().prepare("SELECT count(*) FROM local_preferences");
    return count.step() && count.integer(0) == 1 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "start again: %s\n", error.what());
    return 1;
  }
}

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--start-again") return startAgain(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
