/*
 * Replaces the real panels in tests: each pick records its arguments and finishes with the preset
 * path without awaiting anything.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/data/backup/backup_file_panels.h"

namespace kestrova::app::testing {

// Panels that answer with the paths a test chose (none: cancelled) and remember what they were
// asked.
class FakeBackupFilePanels : public BackupFilePanels {
 public:
  QCoro::Task<std::optional<std::filesystem::path>> pickOpenPath(const BackupFileType& type) override {
    types.push_back(type);
    ++openCount;
    co_return std::optional<std::filesystem::path>(openPath);
  }
  QCoro::Task<std::optional<std::filesystem::path>> pickSavePath(const BackupFileType& type,
                                                                 const std::string& suggestedName) override {
    types.push_back(type);
    suggestedNames.push_back(suggestedName);
    co_return std::optional<std::filesystem::path>(savePath);
  }

  std::optional<std::filesystem::path> openPath;
  std::optional<std::filesystem::path> savePath;
  // Counts open picks only; the number of save picks is the length of suggestedNames.
  int openCount = 0;
  std::vector<std::string> suggestedNames;
  // Open and save picks share this list in call order, so a test that uses both must know which
  // came first.
  std::vector<BackupFileType> types;
};

}  // namespace kestrova::app::testing
