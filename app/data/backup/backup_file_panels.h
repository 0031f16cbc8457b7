#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/data/backup/backup_file_type.h"

namespace kestrova::app {

// The system's open and save panels for backup files, shown by the screens. A cancelled panel
// yields none; it is no error.
class BackupFilePanels {
 public:
  virtual ~BackupFilePanels() = default;
  // One existing file of `type`.
  virtual QCoro::Task<std::optional<std::filesystem::path>> pickOpenPath(const BackupFileType& type) = 0;
  // A path for a new file of `type`, with `suggestedName` filled in.
  virtual QCoro::Task<std::optional<std::filesystem::path>> pickSavePath(const BackupFileType& type,
                                                                         const std::string& suggestedName) = 0;
};

}  // namespace kestrova::app
