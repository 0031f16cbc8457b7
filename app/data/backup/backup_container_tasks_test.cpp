/*
 * Drives the backup tasks through a pool made with one worker and checks both their values and
 * their errors. outcomeOf runs an event loop until the task ends and returns either the value or
 * the captured exception, so each expectation picks the half it needs.
 */
#include "app/data/backup/backup_container_tasks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/data/backup/backup_errors.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

// The task's value, or the error it ended with.
template <typename T>
std::pair<std::optional<T>, std::exception_ptr> outcomeOf(QCoro::Task<T> task) {
  std::pair<std::optional<T>, std::exception_ptr> outcome;
  // The closure is named because the coroutine reaches its captures through it; it has to outlive
  // the wait below.
  auto run = [&]() -> QCoro::Task<> {
    try {
      outcome.first = co_await task;
    } catch (...) {
      outcome.second = std::current_exception();
    }
  };
  QCoro::Task<> running = run();
  QCoro::waitFor(running);
  return outcome;
}

TEST(BackupContainerTasksTest, SealAndOpenOnAWorker) {
  workers::WorkerPool pool(1);
  const std::string text = "{\n  \"schemaVersion\": 1\n}";
  QCoro::Task<std::string> sealing = encryptBackup(text, "pw", pool);
  const auto sealed = outcomeOf(std::move(sealing));
  ASSERT_TRUE(sealed.first);
  EXPECT_EQ(outcomeOf(isEncryptedBackup(*sealed.first, pool)).first, true);
  EXPECT_EQ(outcomeOf(isEncryptedBackup(text, pool)).first, false);
  EXPECT_EQ(outcomeOf(decryptBackup(*sealed.first, "pw", pool)).first, text);

  // Errors of the work reach the awaiting caller.
  EXPECT_THROW(std::rethrow_exception(outcomeOf(decryptBackup(*sealed.first, "other", pool)).second),
               WrongBackupPassword);
  // 67,108,865 bytes is 64 MiB plus one; the refusal comes out through the task just like an error
  // of the worker.
  EXPECT_THROW(std::rethrow_exception(outcomeOf(decryptBackup(std::string(67'108'865, ' '), "pw", pool)).second),
               engine::FormatError);
}

}  // namespace
}  // namespace kestrova::app
