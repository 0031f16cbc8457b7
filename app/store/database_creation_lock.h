#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace kestrova::app {

// Runs `action` while holding the creation lock of `lockFile`: first in the queue of this
// process's holders of the same file, in call order, then under an exclusive advisory lock of the
// file against other processes. Waits at most `timeout` for both, then fails with
// DomainDatabaseLocked whose `pending` completes once the lock is free. The lock file is created
// when missing and its content never touched. Blocks: call it on a worker thread, never the main
// thread.
void withCreationLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout,
                      const std::function<void()>& action);

}  // namespace kestrova::app
