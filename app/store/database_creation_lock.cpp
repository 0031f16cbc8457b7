#include "app/store/database_creation_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace kestrova::app {

namespace {

// Per lock file, the turn of the holder that came last: it completes when that holder is done.
std::mutex inProcessLocksMutex;
// Held by pointer so that a holder can tell whether the entry is still its own.
std::map<std::string, std::shared_ptr<const std::shared_future<void>>> inProcessLocks;

// Our place in the queue: waits for the previous holder, hands on to the next one when it goes.
class InProcessTurn {
public:
  explicit InProcessTurn(std::string lockFile)
      : lockFile_(std::move(lockFile)), turn_(std::make_shared<const std::shared_future<void>>(done_.get_future())) {
    std::shared_ptr<const std::shared_future<void>> previous;
    {
      std::lock_guard guard(inProcessLocksMutex);
      std::shared_ptr<const std::shared_future<void>>& last = inProcessLocks[lockFile_];
      previous = last;
      last = turn_;
    }
    if (previous) previous->wait();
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

// The exclusive advisory lock of the whole file, held while this object lives.
class FileLock {
public:
  explicit FileLock(const std::filesystem::path& lockFile)
      : descriptor_(::open(lockFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "Cannot open the key lock file");
    int result;
    while ((result = ::flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
      const int error = errno;
      ::close(descriptor_);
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

void withCreationLock(const std::filesystem::path& lockFile, const std::function<void()>& action) {
  InProcessTurn turn(lockFile.string());
  FileLock fileLock(lockFile);
  action();
}

}  // namespace kestrova::app
