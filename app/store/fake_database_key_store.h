#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/store/database_key_store.h"
#include "app/store/store_errors.h"

namespace kestrova::app::testing {

// A key store in memory that counts its calls. A read can be made slow, as a keyring that waits
// for the user, or made to fail, as a locked one; a write can be made slow, to widen the window
// in which two creators could both find no key, or made to fail.
class InMemoryDatabaseKeyStore : public DatabaseKeyStore {
 public:
  explicit InMemoryDatabaseKeyStore(std::optional<std::string> stored = std::nullopt) : stored_(std::move(stored)) {}

  std::optional<std::string> read() override {
    ++reads;
    if (failReads) throw DatabaseKeyStoreError("The keyring is locked");
    std::this_thread::sleep_for(readDelay.load());
    std::lock_guard guard(mutex_);
    return stored_;
  }
  void write(const std::string& key) override {
    if (failWrites) throw DatabaseKeyStoreError("The keyring refused the write");
    std::this_thread::sleep_for(writeDelay);
    std::lock_guard guard(mutex_);
    stored_ = key;
    ++writes;
  }
  std::optional<std::string> stored() {
    std::lock_guard guard(mutex_);
    return stored_;
  }

  std::atomic<int> reads = 0;
  std::atomic<int> writes = 0;
  std::atomic<bool> failReads = false;
  std::atomic<bool> failWrites = false;
  std::atomic<std::chrono::milliseconds> readDelay{std::chrono::milliseconds(0)};
  std::chrono::milliseconds writeDelay{0};

 private:
  std::mutex mutex_;
  std::optional<std::string> stored_;
};

// A keyring that fails every call, as a locked or missing Secret Service does.
class FailingDatabaseKeyStore : public DatabaseKeyStore {
 public:
  std::optional<std::string> read() override { throw DatabaseKeyStoreError("The keyring is locked"); }
  void write(const std::string&) override { throw DatabaseKeyStoreError("The keyring is locked"); }
};

// A keyring that does not answer until the test lets it; then it holds no key.
class SilentDatabaseKeyStore : public DatabaseKeyStore {
 public:
  std::optional<std::string> read() override {
    released_.wait();
    return std::nullopt;
  }
  void write(const std::string&) override { released_.wait(); }
  void answer() { release_.set_value(); }

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

}  // namespace kestrova::app::testing
