#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/store/database_cipher.h"
#include "app/store/domain_database_file.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/store_errors.h"
#include "app/store/store_file_test_support.h"
#include "app/store/tavorin_database.h"
#include "app/store/user_data_location.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::plainSqliteHeader;
using testing::ScratchFolder;

const std::string key(64, 'a');
const std::string otherKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr int notADatabase = 26;

TEST(DatabaseKeyTest, AcceptsExactlySixtyFourLowercaseHexDigits) {
  struct Case {
    std::string key;
    bool valid;
  };
  const Case cases[] = {
      {otherKey, true},
      {"0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef", false},
      {otherKey.substr(1), false},
      {otherKey + "0", false},
      {"g123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidDatabaseKey(c.key), c.valid) << c.key;
}

TEST(DatabaseKeyTest, NewKeysAreValidAndDiffer) {
  const std::string first = generateDatabaseKey();
  const std::string second = generateDatabaseKey();
  EXPECT_TRUE(isValidDatabaseKey(first));
  EXPECT_TRUE(isValidDatabaseKey(second));
  EXPECT_NE(first, second);
}

class EncryptedFileTest : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  std::filesystem::path database = scratch.path("tavorin_domain.sqlite");

  void createEncrypted(const std::string& withKey) {
    TavorinDatabase created(database.string(), withKey);
    created.connection().exec(
        "INSERT INTO local_preferences (key, value_json, updated_at) VALUES ('theme', 'dark', 'now')");
  }
};

TEST_F(EncryptedFileTest, EncryptedDatabaseHidesTheHeaderAndReopensWithItsKey) {
  createEncrypted(key);
  EXPECT_NE(ScratchFolder::read(database).substr(0, 16), plainSqliteHeader);
  EXPECT_EQ(detectDomainDatabaseFile(database), DomainDatabaseFileState::encrypted);

  TavorinDatabase reopened(database.string(), key);
  EXPECT_EQ(sql::testing::firstText(reopened.connection(), "SELECT value_json FROM local_preferences"), "dark");
}

TEST_F(EncryptedFileTest, WrongKeyOrPlainFileFailsAtFirstReadWithCode26AndNoKeyInTheMessage) {
  createEncrypted(key);
  ScratchFolder::write(scratch.path("plain.sqlite"), "");
  TavorinDatabase(scratch.path("plain.sqlite").string()).open();

  for (const auto& file : {database, scratch.path("plain.sqlite")}) {
    sql::Connection connection(file.string(), sql::Connection::Mode::readOnly);
    try {
      applyDatabaseKey(connection, otherKey);
      ADD_FAILURE() << file << " opened with the wrong key";
    } catch (const sql::SqliteError& error) {
      EXPECT_EQ(error.primaryResultCode(), notADatabase);
      EXPECT_EQ(std::string(error.what()).find(otherKey), std::string::npos);
    }
  }
}

TEST_F(EncryptedFileTest, MalformedKeyIsRefusedBeforeAnyPragma) {
  sql::Connection connection(database.string());
  const std::string capitals(64, 'A');
  try {
    applyDatabaseKey(connection, capitals);
    FAIL() << "a key with capitals was applied";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Malformed database key");
  }
}

TEST(DomainDatabaseFileTest, ClassifiesByLengthAndTheFirstSixteenBytes) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    std::string bytes;
    DomainDatabaseFileState expected;
  };
  const Case cases[] = {
      {"empty", "", DomainDatabaseFileState::absent},
      {"ten-bytes", "0123456789", DomainDatabaseFileState::encrypted},
      {"plain", plainSqliteHeader + std::string(100, 'x'), DomainDatabaseFileState::plaintext},
      {"header-only", plainSqliteHeader, DomainDatabaseFileState::plaintext},
      {"header-without-zero", "SQLite format 3", DomainDatabaseFileState::encrypted},
      {"header-differs-at-end", std::string("SQLite format 3x") + std::string(100, 'x'),
       DomainDatabaseFileState::encrypted},
  };
  for (const Case& c : cases) {
    ScratchFolder::write(scratch.path(c.name), c.bytes);
    EXPECT_EQ(detectDomainDatabaseFile(scratch.path(c.name)), c.expected) << c.name;
  }
  EXPECT_EQ(detectDomainDatabaseFile(scratch.path("missing")), DomainDatabaseFileState::absent);
  EXPECT_EQ(textForm(DomainDatabaseFileState::plaintext), "DomainDatabaseFileState.plaintext");
}

TEST(DomainDatabaseFileTest, MovingAsideStampsTheNameAndTakesOnlyExistingCompanions) {
  ScratchFolder scratch;
  const auto database = scratch.path("tavorin_domain.sqlite");
  ScratchFolder::write(database, "main");
  ScratchFolder::write(scratch.path("tavorin_domain.sqlite-wal"), "wal");
  ScratchFolder::write(scratch.path("tavorin_domain.sqlite-shm"), "shm");

  const auto target = moveDomainDatabaseFileAside(database, engine::DateTime::utc(2026, 12, 15, 4, 30, 43, 123, 456));

  EXPECT_EQ(target, scratch.path("tavorin_domain.unreadable-2026-12-15T04-30-43-123456Z.sqlite"));
  EXPECT_EQ(ScratchFolder::read(target), "main");
  EXPECT_EQ(ScratchFolder::read(target.string() + "-wal"), "wal");
  EXPECT_EQ(ScratchFolder::read(target.string() + "-shm"), "shm");
  EXPECT_FALSE(std::filesystem::exists(target.string() + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(database));
  EXPECT_FALSE(std::filesystem::exists(scratch.path("tavorin_domain.sqlite-wal")));
}

TEST(DomainDatabaseFileTest, StampWithoutMicrosecondsEndsInMilliseconds) {
  ScratchFolder scratch;
  const auto database = scratch.path("tavorin_domain.sqlite");
  ScratchFolder::write(database, "main");
  // Given in a zone-less local time, the stamp is still written in UTC.
  const auto now = engine::DateTime::utc(2026, 12, 15, 4, 30, 43, 123);
  const auto target = moveDomainDatabaseFileAside(
      database, engine::DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch(), false));
  EXPECT_EQ(target.filename(), "tavorin_domain.unreadable-2026-12-15T04-30-43-123Z.sqlite");
}

// Sets the process's umask for the life of this object.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

std::filesystem::perms rightsOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

TEST(UserDataLocationTest, FolderIsTheUsersOnlyWhetherNewOrMadeOpenBeforeAndHoldsTheDatabase) {
  const Umask everyoneMayRead(022);
  for (const bool existedOpen : {false, true}) {
    SCOPED_TRACE(existedOpen ? "the folder existed, open to others" : "no folder yet");
    QTemporaryDir home;
    const char* previousHome = std::getenv("HOME");
    const std::string savedHome = previousHome ? previousHome : "";
    setenv("HOME", home.path().toStdString().c_str(), 1);
    QStandardPaths::setTestModeEnabled(true);
    if (existedOpen) {
      const std::filesystem::path folder =
          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
      std::filesystem::create_directories(folder);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
    }

    const auto directory = userDataDirectory();
    const auto database = defaultDomainDatabasePath();

    QStandardPaths::setTestModeEnabled(false);
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(directory.string().rfind(home.path().toStdString(), 0), 0u) << directory;
    EXPECT_EQ(rightsOf(directory), std::filesystem::perms::owner_all);
    EXPECT_EQ(database, directory / "tavorin_domain.sqlite");
  }
}

// Sets or clears a folder's immutable flag, which keeps even its owner from changing its rights;
// false where this process may not (it takes CAP_LINUX_IMMUTABLE and a file system with the flag).
bool setImmutable(const std::filesystem::path& folder, bool immutable) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return false;
  int flags = 0;
  bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(descriptor);
  return done;
}

TEST(UserDataLocationTest, AFolderAlreadyTheUsersOnlyIsUsedWhenItsRightsCannotBeSet) {
  QTemporaryDir home;
  const char* previousHome = std::getenv("HOME");
  const std::string savedHome = previousHome ? previousHome : "";
  setenv("HOME", home.path().toStdString().c_str(), 1);
  QStandardPaths::setTestModeEnabled(true);
  const std::filesystem::path folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  const bool locked = setImmutable(folder, true);
  std::optional<std::filesystem::path> directory;
  std::string failure;
  if (locked) {
    try {
      directory = userDataDirectory();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    setImmutable(folder, false);
  }
  QStandardPaths::setTestModeEnabled(false);
  setenv("HOME", savedHome.c_str(), 1);
  if (!locked) GTEST_SKIP() << "this process cannot make a folder immutable";
  EXPECT_EQ(directory, folder) << failure;
}

// With a umask that lets everyone read, the file, its journal in the middle of a write, and a
// file an earlier version left readable are still the owner's only.
TEST_F(EncryptedFileTest, TheFileAndItsJournalAreTheOwnersOnlyWhateverTheUmask) {
  const Umask everyoneMayRead(022);
  const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  TavorinDatabase created(database.string(), key);
  sql::Connection& connection = created.connection();
  EXPECT_EQ(rightsOf(database), ownerOnly);
  connection.exec("BEGIN");
  connection.exec("INSERT INTO local_preferences (key, value_json, updated_at) VALUES ('theme', 'dark', 'now')");
  const std::filesystem::path journal = database.string() + "-journal";
  ASSERT_TRUE(std::filesystem::exists(journal));
  EXPECT_EQ(rightsOf(journal), ownerOnly);
  connection.exec("COMMIT");
  created.close();

  std::filesystem::permissions(database,
                               ownerOnly | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  TavorinDatabase(database.string(), key).open();
  EXPECT_EQ(rightsOf(database), ownerOnly);
}

}  // namespace
}  // namespace kestrova::app
