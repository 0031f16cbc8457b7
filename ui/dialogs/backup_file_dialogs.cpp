/*
 * Asks the user for the path of a backup file to open or to save. Both pickers build a panel
 * filtered to the backup type, set its mode, and hand it to chosenPath, which opens it and turns
 * its end into a path or none. The panel is not deleted here, since askDialog does that once it
 * finished.
 */
#include "ui/dialogs/backup_file_dialogs.h"

#include <QDir>
#include <QFileDialog>

#include "ui/dialogs/dialog_answer.h"

namespace kestrova::ui {
namespace {

// A panel that shows only files of the backup type, e.g. "Kestrova backup (*.json)".
QFileDialog* makePanel(QWidget* parent, const app::BackupFileType& type) {
  auto* panel = new QFileDialog(parent);
  panel->setObjectName(QStringLiteral("backup-file-dialog"));
  panel->setDirectory(QDir::home());
  panel->setNameFilter(
      QStringLiteral("%1 (*.%2)").arg(QString::fromStdString(type.label), QString::fromStdString(type.extension)));
  return panel;
}

// The chosen file once the panel closes; none when it was cancelled.
QCoro::Task<std::optional<std::filesystem::path>> chosenPath(QFileDialog* panel) {
  return askDialog<std::filesystem::path>(panel, [panel](int result) -> std::optional<std::filesystem::path> {
    const QStringList files = panel->selectedFiles();
    // A cancelled panel can still have a file selected, so the result code is checked as well as
    // the list.
    if (result != QDialog::Accepted || files.isEmpty()) return std::nullopt;
    return std::filesystem::path(files.front().toStdString());
  });
}

}  // namespace

QCoro::Task<std::optional<std::filesystem::path>> BackupFileDialogs::pickOpenPath(const app::BackupFileType& type) {
  QFileDialog* panel = makePanel(parent_, type);
  panel->setAcceptMode(QFileDialog::AcceptOpen);
  panel->setFileMode(QFileDialog::ExistingFile);
  return chosenPath(panel);
}

QCoro::Task<std::optional<std::filesystem::path>> BackupFileDialogs::pickSavePath(const app::BackupFileType& type,
                                                                                  const std::string& suggestedName) {
  QFileDialog* panel = makePanel(parent_, type);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  // A name typed without a suffix gets this one: with the extension json, "plan" is answered as
  // "plan.json".
  panel->setDefaultSuffix(QString::fromStdString(type.extension));
  panel->selectFile(QString::fromStdString(suggestedName));
  return chosenPath(panel);
}

}  // namespace kestrova::ui
