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

  void writeManifest(const std::string& text) const { std::ofstream(path_ + "/manifest.json") << text; }

private:
  std::string path_;
};

}  // namespace kestrova::engine
