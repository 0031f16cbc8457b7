/*
 * Passes the choice of a path to the panels, and reads and writes backup files as text. readText
 * checks the size twice, before and during reading, and returns only well-formed UTF-8. Failed
 * system calls become filesystem_error with the path and the system's error code.
 */
#include "app/data/backup/backup_file_service.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "app/data/backup/backup_errors.h"
#include "app/data/backup/backup_limits.h"
#include "app/data/backup/private_file_write.h"
#include "app/data/backup/unique_fd.h"
#include "app/data/backup/utf8.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {

// Must be called straight after the failing call, since it reads errno and another call could
// overwrite it.
[[noreturn]] void fail(const char* what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

constexpr size_t chunkBytes = 64 * 1024;

}  // namespace

QCoro::Task<std::optional<fs::path>> BackupFileService::pickOpenPath() {
  co_return co_await panels_->pickOpenPath(backupFileType());
}

QCoro::Task<std::optional<fs::path>> BackupFileService::pickSavePath(const std::string& suggestedName) {
  co_return co_await panels_->pickSavePath(backupFileType(), suggestedName);
}

std::string BackupFileService::readText(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) fail("Cannot open the file", path);
  struct stat status {};
  // Asks the open descriptor, not the path, so the size belongs to the file being read even if the
  // path is replaced meanwhile.
  if (::fstat(fd.get(), &status) != 0) fail("Cannot read the file's size", path);
  if (status.st_size > maxBackupFileBytes) throw BackupTooLarge();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(status.st_size));
  std::array<char, chunkBytes> chunk{};
  for (;;) {
    const ssize_t read = ::read(fd.get(), chunk.data(), chunk.size());
    if (read < 0) {
      // A signal interrupted the call before it read anything, so trying again loses no data.
      if (errno == EINTR) continue;
      fail("Cannot read the file", path);
    }
    if (read == 0) break;
    // The file may have grown since its size was asked.
    if (static_cast<int64_t>(bytes.size()) + read > maxBackupFileBytes) throw BackupTooLarge();
    bytes.append(chunk.data(), static_cast<size_t>(read));
  }
  // Checked on the whole text, because a chunk boundary can split a multi-byte character.
  requireValidUtf8(bytes);
  return bytes;
}

void BackupFileService::writeText(std::string_view text, const fs::path& path) {
  writePrivateFileAtomically(path, text);
}

}  // namespace kestrova::app
