#include "app/store/database_creation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "app/store/store_errors.h"

namespace kestrova::app {

namespace {

// Per lock file, the turn of the holder that came last: it completes when that holder is done.
std::mutex inProcessLocksMutex;
// Held by pointer so that a holder can tell whether the entry is still its own.
std::map<std::string, std::shared_ptr<const std::shared_future<void>>> inProcessLocks;

using Clock = std::chrono::steady_clock;

// Our place in the queue: waits for the previous holder until `deadline`, hands on to the next
// one when it goes. Giving up leaves the queue: the file lock still keeps the holders apart.
class InProcessTurn {
 public:
  InProcessTurn(std::string lockFile, Clock::time_point deadline)
      : lockFile_(std::move(lockFile)), turn_(std::make_shared<const std::shared_future<void>>(done_.get_future())) {
    std::shared_ptr<const std::shared_future<void>> previous;
    {
      std::lock_guard guard(inProcessLocksMutex);
      std::shared_ptr<const std::shared_future<void>>& last = inProcessLocks[lockFile_];
      previous = last;
      last = turn_;
    }
    if (previous && previous->wait_until(deadline) == std::future_status::timeout) {
      throw DomainDatabaseLocked(*previous);
    }
  }
  ~InProcessTurn() {
    done_.set_value();
    std::lock_guard guard(inProcessLocksMutex);
    const auto entry = inProcessLocks.find(lockFile_);
    if (entry != inProcessLocks.end() && entry->second == turn_) inProcessLocks.erase(entry);
  }
  InProcessTurn(const InProcessTurn&) = delete;
  InProcessTurn& operator=(const InProcessTurn&) = delete;

 private:
  std::string lockFile_;
  std::promise<void> done_;
  std::shared_ptr<const std::shared_future<void>> turn_;
};

int openLockFile(const std::filesystem::path& lockFile) {
  const int descriptor = ::open(lockFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "Cannot open the key lock file");
  return descriptor;
}

// Completes once no other holder has the file locked; a thread of its own waits for that.
std::shared_future<void> whenUnlocked(const std::filesystem::path& lockFile) {
  auto unlocked = std::make_shared<std::promise<void>>();
  std::shared_future<void> pending = unlocked->get_future().share();
  std::thread([lockFile, unlocked] {
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
      while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
      }
      ::close(descriptor);
    }
    unlocked->set_value();
  }).detach();
  return pending;
}

// The exclusive advisory lock of the whole file, held while this object lives. Waits for it
// until `deadline`.
class FileLock {
 public:
  FileLock(const std::filesystem::path& lockFile, Clock::time_point deadline) : descriptor_(openLockFile(lockFile)) {
    constexpr auto retryInterval = std::chrono::milliseconds(20);
    while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EWOULDBLOCK && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(retryInterval, deadline - Clock::now()));
        continue;
      }
      ::close(descriptor_);
      if (error == EWOULDBLOCK) throw DomainDatabaseLocked(whenUnlocked(lockFile));
      throw std::system_error(error, std::generic_category(), "Cannot lock the key lock file");
    }
  }
  ~FileLock() {
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int descriptor_;
};

}  // namespace

void withCreationLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout,
                      const std::function<void()>& action) {
  const Clock::time_point deadline = Clock::now() + timeout;
  InProcessTurn turn(lockFile.string(), deadline);
  FileLock fileLock(lockFile, deadline);
  action();
}

}  // namespace kestrova::app
