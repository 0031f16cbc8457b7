#pragma once

// Test support: a fresh rule-pack folder per test, so the process-wide manifest cache never
// serves one test's manifest to another.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace kestrova::engine {

class TempRulePackFolder {
 public:
  TempRulePackFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova_rule_packs_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
  }
  ~TempRulePackFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempRulePackFolder(const TempRulePackFolder&) = delete;
  TempRulePackFolder& operator=(const TempRulePackFolder&) = delete;

  const std::string& path() const { return path_; }

  void writeManifest(const std::string& text) const { writeFile("manifest.json", text); }

  // Writes `text` to a file below the folder ("us/federal/2025.json"), creating its folders.
  void writeFile(const std::string& relativePath, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::string path_;
};

}  // namespace kestrova::engine
