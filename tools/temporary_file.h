#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kestrova::tools {

// A file in the temporary folder holding `text`, removed with the object. The name carries the
// process id: test programs of several checkouts may run at once.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& name, const std::string& text)
      : path_(std::filesystem::temp_directory_path() / ("kestrova-" + std::to_string(::getpid()) + "-" + name)) {
    std::ofstream(path_) << text;
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace kestrova::tools
