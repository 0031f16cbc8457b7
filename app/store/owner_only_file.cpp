/*
 * Opens or creates the file, tightens its mode through the open descriptor, and closes it before
 * the path goes back to the caller.
 */
#include "app/store/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kestrova::app {

const std::filesystem::path& ownerOnlyFile(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "Cannot open the database file");
  const int result = ::fchmod(descriptor, S_IRUSR | S_IWUSR);
  // Saved before close, which may overwrite errno, so the exception reports why fchmod failed.
  const int error = errno;
  ::close(descriptor);
  if (result != 0) throw std::system_error(error, std::generic_category(), "Cannot restrict the database file");
  return path;
}

}  // namespace kestrova::app
