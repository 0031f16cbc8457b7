#include "ui/dialogs/backup_actions.h"

#include "app/data/backup/backup_errors.h"
#include "app/plan/document_limits.h"
#include "app/services/app_error_log.h"
#include "app/state/backup/app_backup_controller.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "engine/base/errors.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/backup_dialogs.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/dialogs/unsaved_drafts.h"
#include "ui/text/backup_texts.h"
#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Logs the failure and shows "Unable to <action>. Please try again.".
void showUnexpectedFailure(const QWidget* context, const std::exception_ptr& error, const char* action) {
  app::reportUnexpectedError(action, error);
  if (context) showSnackBar(context, Texts::unexpectedErrorMessage(text(action)));
}

// Built outside the coroutine: GCC 12 cannot lower a braced list there.
// It says what the draft that raised the flag changes, since a changed column choice stops the
// export too.
DialogQuestion unsavedChangesQuestion(app::reactive::ProviderContainer& container) {
  const std::optional<std::string>& planId = container.notifier(app::planDirtyProvider)->flagPlanId();
  return {.key = QStringLiteral("unsaved-plan-changes"),
          .title = text(BackupTexts::unsavedTitle),
          .text = withUnsavedDraftsDetail(text(BackupTexts::unsavedBody), container,
                                          planId ? std::vector{*planId} : std::vector<std::string>{}),
          .buttons = {text(Texts::ok)},
          .filledButton = 0};
}

// The password dialog over the context, or none once the context is gone.
app::BackupPasswordQuestion passwordQuestion(QPointer<QWidget> context) {
  return [context](bool retry) -> QCoro::Task<std::optional<std::string>> {
    if (!context) co_return std::nullopt;
    const std::optional<QString> password = co_await askImportPassword(context, retry);
    if (!context || !password) co_return std::nullopt;
    co_return password->toStdString();
  };
}

}  // namespace

QCoro::Task<> exportAppBackup(QPointer<QWidget> context, app::reactive::ProviderContainer& container) {
  try {
    if (container.read(app::planDirtyProvider)) {
      const DialogQuestion question = unsavedChangesQuestion(container);
      co_await askWithDialog(context, question);
      co_return;
    }
    const std::optional<ExportProtection> protection = co_await askExportProtection(context);
    if (!context || !protection) co_return;
    const std::optional<std::string> password =
        protection->password ? std::optional(protection->password->toStdString()) : std::nullopt;
    QCoro::Task<std::optional<app::ExportBackupResult>> exporting =
        container.notifier(app::appBackupControllerProvider)->exportBackup(password);
    const std::optional<app::ExportBackupResult> result = co_await std::move(exporting);
    if (!context || !result) co_return;
    showSnackBar(context, BackupTexts::exported(static_cast<qsizetype>(result->planCount),
                                                QString::fromStdString(result->path.filename().string()),
                                                result->passwordProtected));
  } catch (...) {
    showUnexpectedFailure(context, std::current_exception(), BackupTexts::exportAction);
  }
}

QCoro::Task<> importAppBackup(QPointer<QWidget> context, app::reactive::ProviderContainer& container) {
  try {
    const auto controller = container.notifier(app::appBackupControllerProvider);
    // Named: GCC 12 destroys a temporary with captures in a co_await expression twice.
    app::BackupPasswordQuestion askPassword = passwordQuestion(context);
    QCoro::Task<std::optional<app::ImportBackupSelection>> selecting =
        controller->selectImportBackup(std::move(askPassword));
    const std::optional<app::ImportBackupSelection> selection = co_await std::move(selecting);
    if (!context || !selection) co_return;
    // The restore drops every draft, also one the flag no longer tells of.
    const bool dropsDrafts = !container.notifier(app::planDirtyProvider)->dirtyPlanIds().empty();
    const bool confirmed = co_await confirmImport(context, *selection, dropsDrafts);
    if (!context || !confirmed) co_return;
    QCoro::Task<app::BackupRestoreOutcome> restoring = controller->restoreBackup(selection->envelope);
    const app::BackupRestoreOutcome outcome = co_await std::move(restoring);
    if (!context) co_return;
    // The data are in the session even when they missed the disk: say so, not "Unable to import".
    showSnackBar(context, outcome.persistence == app::PersistenceOutcome::sessionOnly
                              ? text(Texts::sessionOnlySave)
                              : BackupTexts::imported(static_cast<qsizetype>(selection->planCount()),
                                                      QString::fromStdString(selection->fileName())));
  } catch (const app::BackupTooLarge&) {
    if (context) showSnackBar(context, text(BackupTexts::tooLarge));
  } catch (const app::DocumentLimitExceeded& error) {
    // The file's own fault, and one the user can mend: named, and not logged.
    if (context) showSnackBar(context, BackupTexts::outsideLimits(QString::fromUtf8(error.what())));
  } catch (const engine::FormatError&) {
    app::reportUnexpectedError(BackupTexts::readBackupContext, std::current_exception());
    if (context) showSnackBar(context, text(BackupTexts::notImportable));
  } catch (...) {
    showUnexpectedFailure(context, std::current_exception(), BackupTexts::importAction);
  }
}

}  // namespace kestrova::ui
