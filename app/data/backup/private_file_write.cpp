/*
 * Replaces a file by preparing a complete new one beside it and renaming that over the path. The
 * order carries the guarantee: the bytes are flushed before the rename, so the path never names a
 * file whose content has yet to reach the disk.
 */
#include "app/data/backup/private_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "app/data/backup/unique_fd.h"
#include "app/store/secure_random_hex.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {

// Takes the reason from errno, so it must be called before anything else can change that.
[[noreturn]] void fail(const char* what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
  // A write may take only part of the bytes; the loop goes on with the rest, and repeats a call
  // that a signal interrupted.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write the file", path);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void syncFolderOf(const fs::path& path) {
  // A bare name such as "backup.json" has no parent path and lies in the current folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || ::fsync(fd.get()) != 0) fail("Cannot flush the folder", folder);
}

}  // namespace

void writePrivateFileAtomically(const fs::path& path, std::string_view bytes) {
  fs::path temporary = path;
  // Staying in the same folder keeps the rename within one file system.
  temporary += "." + secureRandomHex(8) + ".tmp";
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) fail("Cannot create the file", temporary);
  try {
    // The creation mode passes through the umask; set it exactly.
    if (::fchmod(fd.get(), 0600) != 0) fail("Cannot set the file's permissions", temporary);
    writeAll(fd.get(), bytes, temporary);
    if (::fsync(fd.get()) != 0) fail("Cannot flush the file", temporary);
    if (!fd.close()) fail("Cannot close the file", temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("Cannot replace the file", path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolderOf(path);
}

}  // namespace kestrova::app
