#pragma once

#include <QPointer>
#include <QWidget>

#include "app/data/backup/backup_file_panels.h"

namespace kestrova::ui {

// The system's open and save panels for backup files, opened over `parent` without blocking
// the event loop.
class BackupFileDialogs : public app::BackupFilePanels {
 public:
  explicit BackupFileDialogs(QWidget* parent) : parent_(parent) {}

  QCoro::Task<std::optional<std::filesystem::path>> pickOpenPath(const app::BackupFileType& type) override;
  QCoro::Task<std::optional<std::filesystem::path>> pickSavePath(const app::BackupFileType& type,
                                                                 const std::string& suggestedName) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace kestrova::ui
