/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it with its
 * contents when the object is destroyed. Tests write dataset files into it and then read them
 * through `folder()`. The objects that `folder()` returns hold only the path, so a first read has
 * to happen while this object lives.
 */
#pragma once

// Test support: a fresh historical dataset folder per test, so the process-wide dataset cache
// never serves one test's files to another.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/simulation/historical_dataset_folder.h"

namespace kestrova::engine {

class TempHistoricalDatasetFolder {
 public:
  TempHistoricalDatasetFolder() {
    // mkdtemp replaces the six X characters in place, so `pattern` must be writable and afterwards
    // holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova_historical_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
  }
  ~TempHistoricalDatasetFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempHistoricalDatasetFolder(const TempHistoricalDatasetFolder&) = delete;
  TempHistoricalDatasetFolder& operator=(const TempHistoricalDatasetFolder&) = delete;

  const std::string& path() const { return path_; }
  HistoricalDatasetFolder folder() const { return HistoricalDatasetFolder(path_); }

  void writeCpi(const std::string& text) const { writeFile("dataset/cpi_data.csv", text); }
  void writePerformance(const std::string& text) const { writeFile("dataset/financial_performance_data.csv", text); }

 private:
  void writeFile(const std::string& relativePath, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is written out before a
    // test reads it. Opening truncates, so a second write replaces the first.
    std::ofstream(file, std::ios::binary) << text;
  }

  std::string path_;
};

}  // namespace kestrova::engine
