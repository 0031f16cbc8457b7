#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/store/database_key_store.h"
#include "app/store/serial_worker.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// Finds, makes and stores the key of the encrypted database file, and moves a file that cannot be
// opened aside. One per session database. Its operations run one at a time, in call order, on its
// own worker thread, so that key store waits and the creation lock never hold up the caller.
class DomainDatabaseBootstrap {
 public:
  struct Settings {
    // Longest wait for one read of the key store, and for the lock under which a key is made.
    std::chrono::milliseconds keyStoreTimeout = std::chrono::seconds(20);
    std::shared_ptr<DatabaseKeyStore> keyStore;
    std::function<std::filesystem::path()> databasePath;
    std::function<engine::DateTime()> currentTime = &engine::DateTime::now;
    // Told the path of a file just moved aside; called on the bootstrap's worker thread.
    std::function<void(const std::filesystem::path&)> onUnreadable;
    // Told after each read or write of the key store whether it answered: false when it failed
    // or did not answer in time. On the worker thread.
    std::function<void(bool answered)> onKeyStoreAnswer;
  };

  explicit DomainDatabaseBootstrap(Settings settings);

  std::filesystem::path path() const { return settings_.databasePath(); }

  // The key of a readable stored file, or absent when there is no file or it was moved aside.
  // Never makes a key. Fails with DomainDatabaseLocked when the key store is slow or failing.
  QFuture<std::optional<std::string>> existingKey();

  // The key to write the file with; makes and stores one when there is none.
  QFuture<std::string> keyForWrite();

 private:
  std::optional<std::string> readStoredKey() const;
  void tellKeyStoreAnswer(bool answered) const;
  std::optional<std::string> inspect() const;
  std::string storedOrNewKey() const;

  Settings settings_;
  // Touched only on the worker's thread.
  std::optional<std::string> knownKey_;
  // Last, so that queued operations finish before the rest goes.
  SerialWorker chain_;
};

}  // namespace kestrova::app
