#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestrova::app::testing {

// A throwaway folder with small file helpers; removed with everything in it.
class ScratchFolder {
 public:
  std::filesystem::path path(const std::string& name) const {
    return std::filesystem::path(folder_.path().toStdString()) / name;
  }

  static void write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << bytes;
  }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  }

 private:
  QTemporaryDir folder_;
};

// The plain SQLite header: the ASCII text and one zero byte.
inline const std::string plainSqliteHeader("SQLite format 3\0", 16);

}  // namespace kestrova::app::testing
