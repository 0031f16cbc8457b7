#include "app/store/domain_database_bootstrap.h"
#include "app/store/stored_rows.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/store/database_cipher.h"
#include "app/store/fake_database_key_store.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {
namespace {

using namespace std::chrono_literals;
using testing::InMemoryDatabaseKeyStore;
using testing::ScratchFolder;

const std::string storedKey(64, 'b');
const std::string otherKey(64, 'c');

class DomainDatabaseBootstrapTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  std::filesystem::path database = scratch.path("tavorin_domain.sqlite");
  std::filesystem::path movedAside = scratch.path("tavorin_domain.unreadable-2026-12-15T04-30-43-123Z.sqlite");
  std::shared_ptr<InMemoryDatabaseKeyStore> store = std::make_shared<InMemoryDatabaseKeyStore>();
  std::vector<std::filesystem::path> unreadable;
  // Whether each call of the key store answered, as the bootstrap told it.
  std::vector<bool> keyStoreAnswers;

  std::unique_ptr<DomainDatabaseBootstrap> bootstrap(std::shared_ptr<DatabaseKeyStore> keyStore,
                                                     std::chrono::milliseconds timeout = 20s) {
    return std::make_unique<DomainDatabaseBootstrap>(DomainDatabaseBootstrap::Settings{
        .keyStoreTimeout = timeout,
        .keyStore = std::move(keyStore),
        .databasePath = [this] { return database; },
        .currentTime = [] { return engine::DateTime::utc(2026, 12, 15, 4, 30, 43, 123); },
        .onUnreadable = [this](const std::filesystem::path& target) { unreadable.push_back(target); },
        .onKeyStoreAnswer = [this](bool answered) { keyStoreAnswers.push_back(answered); },
    });
  }

  void createEncrypted(const std::string& key) {
    TavorinDatabase created(database.string(), key);
    created.connection().exec(
        "INSERT INTO local_preferences (key, value_json, updated_at) VALUES ('theme', '\"dark\"', 'now')");
  }

  // The file with `key` and its journal as a crash halfway through a large write leaves them.
  void createInterruptedWrite(const std::string& key) {
    createEncrypted(key);
    const std::filesystem::path writing = scratch.path("writing.sqlite");
    std::filesystem::copy_file(database, writing);
    TavorinDatabase writer(writing.string(), key);
    sql::Connection& connection = writer.connection();
    connection.exec("PRAGMA cache_size = 1");
    connection.exec("BEGIN");
    for (int i = 0; i < 500; ++i) {
      connection.exec("INSERT INTO local_preferences VALUES ('k" + std::to_string(i) + "', '" + std::string(400, 'v') +
                      "', 'now')");
    }
    std::filesystem::copy_file(writing, database, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(writing.string() + "-journal", database.string() + "-journal");
    connection.exec("ROLLBACK");
    writer.close();
    std::filesystem::remove(writing);
  }
};

// A file that no key opens, or that opens but is not whole, is moved aside with its journal,
// byte for byte, and the session starts empty: a start-up never fails on it every time.
TEST_F(DomainDatabaseBootstrapTest, InterruptedWriteUnderAnotherKeyOrADamagedFileIsMovedAsideUntouched) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"a journal left by a write under another key", [this] { createInterruptedWrite(otherKey); }},
      {"an index over the pages of a table",
       [this] {
         createEncrypted(storedKey);
         TavorinDatabase damaged(database.string(), storedKey);
         damaged.connection().exec("PRAGMA writable_schema = ON");
         damaged.connection().exec(
             "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
             "'local_preferences') WHERE name = 'idx_plans_updated_at'");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& file : std::filesystem::directory_iterator(scratch.path(""))) std::filesystem::remove(file);
    unreadable.clear();
    c.leave();
    const bool withJournal = std::filesystem::exists(database.string() + "-journal");
    const std::string file = ScratchFolder::read(database);
    const std::string journal = withJournal ? ScratchFolder::read(database.string() + "-journal") : "";

    EXPECT_EQ(bootstrap(std::make_shared<InMemoryDatabaseKeyStore>(storedKey))->existingKey().result(), std::nullopt);
    ASSERT_EQ(unreadable, std::vector<std::filesystem::path>{movedAside});
    EXPECT_FALSE(std::filesystem::exists(database));
    EXPECT_EQ(ScratchFolder::read(movedAside), file);
    if (withJournal) {
      EXPECT_EQ(ScratchFolder::read(movedAside.string() + "-journal"), journal);
    }
    EXPECT_FALSE(std::filesystem::exists(database.string() + "-journal"));
  }
}

TEST_F(DomainDatabaseBootstrapTest, NoFileOrAnEmptyOneYieldsNoKeyWithoutAskingTheStore) {
  EXPECT_EQ(bootstrap(store)->existingKey().result(), std::nullopt);
  ScratchFolder::write(database, "");
  EXPECT_EQ(bootstrap(store)->existingKey().result(), std::nullopt);
  EXPECT_EQ(store->reads, 0);
  EXPECT_TRUE(unreadable.empty());

  // The first write takes the empty file as a new database.
  const std::string key = bootstrap(store)->keyForWrite().result();
  createEncrypted(key);
  EXPECT_TRUE(unreadable.empty());
  EXPECT_EQ(bootstrap(store)->existingKey().result(), key);
}

// A folder where the database belongs would leave the app empty with nothing ever saved: it is
// moved aside with what it holds, the user is told, and the first write makes the file.
TEST_F(DomainDatabaseBootstrapTest, AFolderInPlaceOfTheFileIsMovedAsideAndTheUserTold) {
  std::filesystem::create_directory(database);
  ScratchFolder::write(database / "kept.txt", "kept");
  auto session = bootstrap(store);

  EXPECT_EQ(session->existingKey().result(), std::nullopt);
  EXPECT_EQ(unreadable, std::vector{movedAside});
  EXPECT_EQ(ScratchFolder::read(movedAside / "kept.txt"), "kept");
  const std::string key = session->keyForWrite().result();
  createEncrypted(key);
  EXPECT_TRUE(std::filesystem::is_regular_file(database));
  EXPECT_EQ(bootstrap(store)->existingKey().result(), key);
}

TEST_F(DomainDatabaseBootstrapTest, MadeKeyIsStoredRememberedAndOpensTheNewFile) {
  auto first = bootstrap(store);
  const std::string key = first->keyForWrite().result();
  EXPECT_TRUE(isValidDatabaseKey(key));
  EXPECT_EQ(store->stored(), key);
  EXPECT_EQ(first->keyForWrite().result(), key);
  EXPECT_EQ(store->writes, 1);

  createEncrypted(key);
  EXPECT_EQ(bootstrap(store)->existingKey().result(), key);
  EXPECT_TRUE(std::filesystem::exists(database));
}

TEST_F(DomainDatabaseBootstrapTest, FileLeftByAnInterruptedWriteIsRolledBackAndOpens) {
  createInterruptedWrite(storedKey);
  store = std::make_shared<InMemoryDatabaseKeyStore>(storedKey);

  EXPECT_EQ(bootstrap(store)->existingKey().result(), storedKey);
  EXPECT_TRUE(unreadable.empty());
  const StoredRows rows = loadLocalRows(storedKey, database);
  EXPECT_EQ(rows.at("local_preferences").size(), 1u);
}

// Each case leaves a file the session cannot open: it is moved aside with its companions and the
// session starts empty; a stored valid key survives for the new file, anything else is replaced.
TEST_F(DomainDatabaseBootstrapTest, UnopenableFileIsMovedAsideWithItsCompanionsAndTheSessionStartsEmpty) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool plaintext;
    bool storeRead;
    bool keyReused;
  };
  const Case cases[] = {
      {"plaintext", storedKey, true, false, true},
      {"no stored key", std::nullopt, false, true, false},
      {"wrong stored key", otherKey, false, true, true},
      {"stored value is no key", std::string(64, 'C'), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(movedAside);
    std::filesystem::remove(movedAside.string() + "-wal");
    unreadable.clear();
    if (c.plaintext) {
      TavorinDatabase(database.string()).open();
    } else {
      createEncrypted(storedKey);
    }
    ScratchFolder::write(database.string() + "-wal", "wal");
    store = std::make_shared<InMemoryDatabaseKeyStore>(c.stored);
    auto session = bootstrap(store);

    EXPECT_EQ(session->existingKey().result(), std::nullopt);
    EXPECT_EQ(store->reads > 0, c.storeRead);
    EXPECT_EQ(unreadable, std::vector{movedAside});
    EXPECT_FALSE(std::filesystem::exists(database));
    EXPECT_EQ(ScratchFolder::read(movedAside.string() + "-wal"), "wal");

    const std::string key = session->keyForWrite().result();
    EXPECT_EQ(key == c.stored, c.keyReused);
    EXPECT_EQ(store->stored(), key);
    TavorinDatabase fresh(database.string(), key);
    EXPECT_EQ(sql::testing::countRows(fresh.connection(), "SELECT count(*) FROM local_preferences"), 0);
    std::filesystem::remove(database);
  }
}

TEST_F(DomainDatabaseBootstrapTest, SilentKeyStoreIsLockedWithAPendingReadAndTheFileStays) {
  createEncrypted(storedKey);
  auto silent = std::make_shared<testing::SilentDatabaseKeyStore>();
  auto session = bootstrap(silent, 50ms);

  std::optional<std::shared_future<void>> pending;
  try {
    session->existingKey().result();
    FAIL() << "a silent key store gave an answer";
  } catch (const DomainDatabaseLocked& error) {
    EXPECT_STREQ(error.what(), "DomainDatabaseLocked");
    pending = error.pending();
  }
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->wait_for(0ms), std::future_status::timeout);
  EXPECT_TRUE(std::filesystem::exists(database));
  EXPECT_TRUE(unreadable.empty());

  silent->answer();
  EXPECT_EQ(pending->wait_for(5s), std::future_status::ready);
}

TEST_F(DomainDatabaseBootstrapTest, FailingKeyStoreIsLockedWithoutPendingAndNoKeyIsMade) {
  createEncrypted(storedKey);
  auto session = bootstrap(std::make_shared<testing::FailingDatabaseKeyStore>());
  for (auto operation : {+[](DomainDatabaseBootstrap& b) { b.existingKey().result(); },
                         +[](DomainDatabaseBootstrap& b) { b.keyForWrite().result(); }}) {
    try {
      operation(*session);
      ADD_FAILURE() << "a failing key store gave an answer";
    } catch (const DomainDatabaseLocked& error) {
      EXPECT_FALSE(error.pending().has_value());
    }
  }
  EXPECT_TRUE(std::filesystem::exists(database));
  EXPECT_TRUE(unreadable.empty());
}

TEST_F(DomainDatabaseBootstrapTest, EachKeyStoreCallTellsWhetherTheStoreAnswered) {
  // No file: the store is asked only when a key is needed for writing.
  EXPECT_NO_THROW(bootstrap(std::make_shared<testing::FailingDatabaseKeyStore>())->existingKey().result());
  EXPECT_TRUE(keyStoreAnswers.empty());
  EXPECT_THROW(bootstrap(std::make_shared<testing::FailingDatabaseKeyStore>())->keyForWrite().result(),
               DomainDatabaseLocked);
  EXPECT_EQ(keyStoreAnswers, std::vector<bool>{false});

  keyStoreAnswers.clear();
  createEncrypted(storedKey);
  auto silent = std::make_shared<testing::SilentDatabaseKeyStore>();
  EXPECT_THROW(bootstrap(silent, 50ms)->existingKey().result(), DomainDatabaseLocked);
  silent->answer();
  EXPECT_EQ(bootstrap(std::make_shared<InMemoryDatabaseKeyStore>(storedKey))->existingKey().result(), storedKey);
  EXPECT_EQ(keyStoreAnswers, (std::vector<bool>{false, true}));

  // A store that reads but refuses the new key's write.
  keyStoreAnswers.clear();
  std::filesystem::remove(database);
  store->failWrites = true;
  EXPECT_THROW(bootstrap(store)->keyForWrite().result(), DatabaseKeyStoreError);
  EXPECT_EQ(keyStoreAnswers, (std::vector<bool>{true, false}));
}

TEST_F(DomainDatabaseBootstrapTest, FailedKeyWriteFailsTheCallAndRemembersNoKey) {
  auto session = bootstrap(store);
  store->failWrites = true;
  EXPECT_THROW(session->keyForWrite().result(), DatabaseKeyStoreError);
  store->failWrites = false;
  const std::string key = session->keyForWrite().result();
  EXPECT_EQ(store->stored(), key);
  EXPECT_EQ(store->writes, 1);
}

TEST_F(DomainDatabaseBootstrapTest, ConcurrentKeyForWriteCallsInOneProcessMakeOneKey) {
  // A slow write leaves room for a second creator to find no key, unless creation is serialised.
  store->writeDelay = 50ms;
  auto first = bootstrap(store);
  auto second = bootstrap(store);
  auto fromFirst = first->keyForWrite();
  auto fromSecond = second->keyForWrite();
  auto againFromFirst = first->keyForWrite();
  const std::string key = fromFirst.result();
  EXPECT_EQ(fromSecond.result(), key);
  EXPECT_EQ(againFromFirst.result(), key);
  EXPECT_EQ(store->writes, 1);
}

// Another process that holds the key-creation lock for as long as it lives costs one bounded
// wait, then "locked" with a pending that completes once the lock is free.
TEST_F(DomainDatabaseBootstrapTest, KeyCreationGivesUpOnALockHeldTooLongAndTellsWhenItIsFree) {
  const std::string lockFile = database.string() + ".keylock";
  const int otherHolder = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(otherHolder, 0);
  ASSERT_EQ(::flock(otherHolder, LOCK_EX), 0);

  auto session = bootstrap(store, 300ms);
  std::optional<std::shared_future<void>> pending;
  try {
    session->keyForWrite().result();
    ADD_FAILURE() << "the key was made under another holder's lock";
  } catch (const DomainDatabaseLocked& error) {
    pending = error.pending();
  }
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(store->writes, 0);

  ::flock(otherHolder, LOCK_UN);
  ::close(otherHolder);
  EXPECT_EQ(pending->wait_for(5s), std::future_status::ready);
  const std::string key = session->keyForWrite().result();
  EXPECT_EQ(store->stored(), key);
  EXPECT_EQ(store->writes, 1);
}

TEST_F(DomainDatabaseBootstrapTest, KeyCreationWaitsForTheFileLockAndKeepsTheLockFileContent) {
  const std::string lockFile = database.string() + ".keylock";
  ScratchFolder::write(lockFile, "left by an earlier run");
  // flock locks belong to the open file, so a second open in this process stands for another process.
  const int otherHolder = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(otherHolder, 0);
  ASSERT_EQ(::flock(otherHolder, LOCK_EX), 0);

  auto session = bootstrap(store);
  auto key = session->keyForWrite();
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(key.isFinished());
  store->write(storedKey);  // made by the other holder meanwhile
  ::flock(otherHolder, LOCK_UN);
  ::close(otherHolder);

  EXPECT_EQ(key.result(), storedKey);
  EXPECT_EQ(store->writes, 1);
  EXPECT_EQ(ScratchFolder::read(lockFile), "left by an earlier run");
}

}  // namespace
}  // namespace kestrova::app
