#pragma once

#include <filesystem>
#include <string_view>

namespace kestrova::app {

// Makes `path` hold exactly `bytes` with the mode 0600. The bytes go to a new file beside it
// (created exclusively, never through a symbolic link, named after it with the suffix ".tmp"),
// are flushed to the disk and only then renamed over `path`, and the folder is flushed too. On
// any failure the temporary file is removed and an existing file at `path` is left as it was;
// the error is a std::filesystem::filesystem_error naming the path.
void writePrivateFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kestrova::app
