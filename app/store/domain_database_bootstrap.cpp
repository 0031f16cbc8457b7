#include "app/store/domain_database_bootstrap.h"

#include <future>
#include <thread>

#include "app/store/database_cipher.h"
#include "app/store/database_creation_lock.h"
#include "app/store/domain_database_file.h"
#include "app/store/owner_only_file.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/store_errors.h"

namespace kestrova::app {

namespace {

constexpr int corruptDatabase = 11;
constexpr int notADatabase = 26;
constexpr int readOnlyDatabase = 8;

// Opens the file with `key` and yields whether it passes its integrity check; fails with the SQL
// error of the first read.
bool probe(const std::filesystem::path& file, const std::string& key, sql::Connection::Mode mode) {
  sql::Connection connection(file.string(), mode);
  applyDatabaseKey(connection, key);
  sql::Statement check = connection.prepare("PRAGMA integrity_check(1)");
  return check.step() && check.text(0) == "ok";
}

// A write cut short (a crash, a power loss) left a journal that only a writer may roll back. A
// wrong key would roll back garbage, so the key is tried on a copy of the file and its journal,
// and the file itself is rolled back only with the right key.
bool probeWithHotJournal(const std::filesystem::path& file, const std::string& key) {
  const std::filesystem::path copy = file.parent_path() / (file.filename().string() + ".probe");
  const std::filesystem::path journal = file.string() + "-journal";
  const std::filesystem::path copyJournal = copy.string() + "-journal";
  const auto removeCopy = [&] {
    std::filesystem::remove(copy);
    std::filesystem::remove(copyJournal);
  };
  removeCopy();
  try {
    std::filesystem::copy_file(file, ownerOnlyFile(copy), std::filesystem::copy_options::overwrite_existing);
    if (std::filesystem::exists(journal)) {
      std::filesystem::copy_file(journal, ownerOnlyFile(copyJournal),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    if (!probe(copy, key, sql::Connection::Mode::readWrite)) {
      removeCopy();
      return false;
    }
  } catch (...) {
    removeCopy();
    throw;
  }
  removeCopy();
  return probe(file, key, sql::Connection::Mode::readWrite);
}

// Whether `key` opens the file and the file is whole: false for SQLite's "not a database" or
// "malformed", or a failed integrity check; other failures propagate.
bool opens(const std::filesystem::path& file, const std::string& key) {
  try {
    try {
      return probe(file, key, sql::Connection::Mode::readOnly);
    } catch (const sql::SqliteError& error) {
      if (error.primaryResultCode() != readOnlyDatabase) throw;
      return probeWithHotJournal(file, key);
    }
  } catch (const sql::SqliteError& error) {
    if (error.primaryResultCode() == notADatabase || error.primaryResultCode() == corruptDatabase) return false;
    throw;
  }
}

// Runs a key store call on a thread of its own and waits for it at most `timeout`; a store that
// never answers is left behind, and its still-running call becomes the error's `pending`.
template <typename Call>
auto withinTimeout(std::chrono::milliseconds timeout, Call call) -> std::invoke_result_t<Call&> {
  using Result = std::invoke_result_t<Call&>;
  auto answer = std::make_shared<std::promise<Result>>();
  std::future<Result> result = answer->get_future();
  auto finished = std::make_shared<std::promise<void>>();
  std::shared_future<void> pending = finished->get_future().share();
  std::thread([call = std::move(call), answer, finished]() mutable {
    try {
      answer->set_value(call());
    } catch (...) {
      answer->set_exception(std::current_exception());
    }
    finished->set_value();
  }).detach();
  if (result.wait_for(timeout) == std::future_status::timeout) throw DomainDatabaseLocked(pending);
  return result.get();
}

// A folder (or anything else but a file) where the database belongs: no write could ever reach
// the disk, so it is moved aside like an unreadable file and the user is told.
bool isOtherThanAFile(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error) && !std::filesystem::is_regular_file(file, error);
}

}  // namespace

DomainDatabaseBootstrap::DomainDatabaseBootstrap(Settings settings) : settings_(std::move(settings)) {}

QFuture<std::optional<std::string>> DomainDatabaseBootstrap::existingKey() {
  return chain_.run([this] {
    if (!knownKey_) knownKey_ = inspect();
    return knownKey_;
  });
}

QFuture<std::string> DomainDatabaseBootstrap::keyForWrite() {
  return chain_.run([this] {
    std::optional<std::string> key = knownKey_ ? knownKey_ : inspect();
    if (!key) {
      withCreationLock(path().string() + ".keylock", settings_.keyStoreTimeout, [&] { key = storedOrNewKey(); });
    }
    knownKey_ = key;
    return *key;
  });
}

std::optional<std::string> DomainDatabaseBootstrap::readStoredKey() const {
  std::optional<std::string> key;
  try {
    key = withinTimeout(settings_.keyStoreTimeout, [store = settings_.keyStore] { return store->read(); });
  } catch (const DomainDatabaseLocked&) {
    tellKeyStoreAnswer(false);
    throw;
  } catch (...) {
    tellKeyStoreAnswer(false);
    // Only a definite "not found" is no key: a failing store must not get the file moved aside.
    throw DomainDatabaseLocked();
  }
  tellKeyStoreAnswer(true);
  if (key && !isValidDatabaseKey(*key)) return std::nullopt;
  return key;
}

void DomainDatabaseBootstrap::tellKeyStoreAnswer(bool answered) const {
  if (settings_.onKeyStoreAnswer) settings_.onKeyStoreAnswer(answered);
}

std::optional<std::string> DomainDatabaseBootstrap::inspect() const {
  const std::filesystem::path file = path();
  const DomainDatabaseFileState state = detectDomainDatabaseFile(file);
  if (state == DomainDatabaseFileState::absent && !isOtherThanAFile(file)) return std::nullopt;
  if (state == DomainDatabaseFileState::encrypted) {
    std::optional<std::string> key = readStoredKey();
    if (key && opens(file, *key)) return key;
  }
  const std::filesystem::path target = moveDomainDatabaseFileAside(file, settings_.currentTime());
  settings_.onUnreadable(target);
  return std::nullopt;
}

std::string DomainDatabaseBootstrap::storedOrNewKey() const {
  // Another process may have made the key while we waited for the lock.
  if (std::optional<std::string> stored = readStoredKey()) return *stored;
  std::string key = generateDatabaseKey();
  try {
    withinTimeout(settings_.keyStoreTimeout, [store = settings_.keyStore, key] {
      store->write(key);
      return true;
    });
  } catch (...) {
    tellKeyStoreAnswer(false);
    throw;
  }
  tellKeyStoreAnswer(true);
  return key;
}

}  // namespace kestrova::app
