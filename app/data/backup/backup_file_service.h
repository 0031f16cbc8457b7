#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "app/data/backup/backup_file_panels.h"

namespace kestrova::app {

// The only place where backups touch the file system. What the text holds (a backup document or
// a protected container) is not its concern. File-system failures are
// std::filesystem::filesystem_error naming the path.
class BackupFileService {
 public:
  explicit BackupFileService(std::shared_ptr<BackupFilePanels> panels) : panels_(std::move(panels)) {}

  // The panels, limited to the backup file type; none when the user cancels.
  QCoro::Task<std::optional<std::filesystem::path>> pickOpenPath();
  QCoro::Task<std::optional<std::filesystem::path>> pickSavePath(const std::string& suggestedName);

  // The file's text. BackupTooLarge before anything is read when the file is larger than
  // maxBackupFileBytes, or as soon as the bytes read pass it (the file grew meanwhile);
  // FormatError when the bytes are not UTF-8.
  static std::string readText(const std::filesystem::path& path);

  // Makes `path` hold exactly `text`, readable and writable by the owner only. The text goes to
  // a new file beside it, reaches the disk, and only then replaces the old file, so a write that
  // fails part way leaves an existing backup as it was.
  static void writeText(std::string_view text, const std::filesystem::path& path);

 private:
  std::shared_ptr<BackupFilePanels> panels_;
};

}  // namespace kestrova::app
