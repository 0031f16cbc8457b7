/*
 * Moves user data out to a backup file and back in. Export snapshots the data, asks for a path,
 * encodes, encrypts if there is a password, then writes. Import takes two calls:
 * selectImportBackup only reads, unlocks and decodes, and its envelope then goes to restoreBackup,
 * which replaces the stored data, invalidates the providers that mirror it and repairs the plan
 * selection. The coroutines hold a shared pointer to the controller, so it outlives their
 * suspensions.
 */
#include "app/state/backup/app_backup_controller.h"

#include <algorithm>

#include "app/data/backup/backup_container_tasks.h"
#include "app/data/backup/backup_errors.h"
#include "app/data/backup/backup_file_type.h"
#include "app/state/backup/backup_service_providers.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/history_overlay_providers.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/settings/simulation_settings_provider.h"
#include "app/state/simulation/simulation_provider.h"

namespace kestrova::app {

size_t ImportBackupSelection::userCount() const {
  const auto& household = envelope.globalSettings.userContext;
  return household ? household->users.size() : 0;
}

std::monostate AppBackupController::build(reactive::Ref& ref) {
  ref.keepAlive();
  return {};
}

QCoro::Task<std::optional<ExportBackupResult>> AppBackupController::exportBackup(std::optional<std::string> password) {
  const auto keepAlive = shared_from_this();
  const std::shared_ptr<AppBackupService> service = ref().read(appBackupServiceProvider);
  const std::shared_ptr<BackupFileService> files = ref().read(backupFileServiceProvider);
  // Taken before the panel opens, so changes made while the user picks a path are not in the file.
  const AppBackupEnvelope envelope = service->createBackupEnvelope();
  const std::string suggestedName = suggestedBackupFileName(engine::DateTime::now());
  const std::optional<std::filesystem::path> path = co_await files->pickSavePath(suggestedName);
  if (!path) co_return std::nullopt;
  // An empty password counts as none: both no value and "" write plain text, and the result
  // reports passwordProtected as false.
  const bool passwordProtected = password && !password->empty();
  std::string text = AppBackupService::encodeBackupEnvelope(envelope);
  if (passwordProtected) {
    QCoro::Task<std::string> encrypting = encryptBackup(std::move(text), *password);
    text = co_await std::move(encrypting);
  }
  BackupFileService::writeText(text, *path);
  co_return ExportBackupResult{
      .path = *path, .planCount = envelope.plans.size(), .passwordProtected = passwordProtected};
}

QCoro::Task<std::optional<ImportBackupSelection>> AppBackupController::selectImportBackup(
    BackupPasswordQuestion askPassword) {
  const auto keepAlive = shared_from_this();
  const std::shared_ptr<BackupFileService> files = ref().read(backupFileServiceProvider);
  const std::optional<std::filesystem::path> path = co_await files->pickOpenPath();
  if (!path) co_return std::nullopt;
  std::string text = BackupFileService::readText(*path);
  QCoro::Task<bool> recognising = isEncryptedBackup(text);
  if (co_await std::move(recognising)) {
    // Asks with retry false first and true after each WrongBackupPassword. Any other decryption
    // error leaves the loop and reaches the caller.
    for (bool retry = false;; retry = true) {
      const std::optional<std::string> password = co_await askPassword(retry);
      if (!password) co_return std::nullopt;
      std::optional<std::string> unlocked;
      try {
        // text is kept, not moved, because a wrong password means the encrypted form is needed
        // again.
        QCoro::Task<std::string> decrypting = decryptBackup(text, *password);
        unlocked = co_await std::move(decrypting);
      } catch (const WrongBackupPassword&) {
        continue;
      }
      text = std::move(*unlocked);
      break;
    }
  }
  // By now text is plain, whether it was decrypted or never protected.
  QCoro::Task<AppBackupEnvelope> decoding = decodeBackup(std::move(text));
  AppBackupEnvelope envelope = co_await std::move(decoding);
  co_return ImportBackupSelection{.path = *path, .envelope = std::move(envelope)};
}

QCoro::Task<BackupRestoreOutcome> AppBackupController::restoreBackup(AppBackupEnvelope envelope) {
  const auto keepAlive = shared_from_this();
  const std::shared_ptr<AppBackupService> service = ref().read(appBackupServiceProvider);
  BackupRestoreOutcome outcome;
  std::exception_ptr failure;
  // The error is held back so that the reload below runs for both outcomes.
  try {
    QCoro::Task<BackupRestoreOutcome> restoring = service->restoreBackupEnvelope(envelope);
    outcome = co_await std::move(restoring);
  } catch (...) {
    failure = std::current_exception();
  }
  reloadStoredState();
  // A failed restore left the stored data as they were: unsaved edits stay with them.
  if (failure) std::rethrow_exception(failure);
  // Edits are dropped only past the rethrow. The invalidated providers are then awaited, so the
  // selection is repaired after the restored plans, settings and financial state have loaded; an
  // error in one of these reads ends the call before that.
  ref().notifier(planDirtyProvider)->markAllClean();
  co_await ref().readFuture(plansProvider);
  co_await ref().readFuture(globalSettingsProvider);
  co_await ref().readFuture(currentFinancialStateProvider);
  fixSelection(envelope);
  co_return outcome;
}

// A provider that mirrors stored data must be listed here, or it can go on showing values from
// before the restore.
void AppBackupController::reloadStoredState() {
  reactive::Ref& containers = ref();
  containers.invalidate(plansProvider);
  containers.invalidate(globalSettingsProvider);
  containers.invalidate(currentFinancialStateProvider);
  containers.invalidate(knownAccountDisplayNamesProvider);
  containers.invalidate(financialHistoryProvider);
  containers.invalidate(simulationSettingsProvider);
  containers.invalidate(planReviewProvider);
  containers.invalidate(draftPlanProvider);
  containers.invalidate(simulationProvider);
}

// With backup plans a and b, a selected b stays, while a selected z or no selection becomes a. The
// early return for an empty backup also guarantees that front() has an element.
void AppBackupController::fixSelection(const AppBackupEnvelope& envelope) {
  const auto navigator = ref().notifier(navigatorProvider);
  if (envelope.plans.empty()) {
    navigator->repairSelectionUnguarded(std::nullopt, ShellDestination::dashboard);
    return;
  }
  const std::optional<std::string> selected = ref().read(selectedPlanIdProvider);
  const bool kept =
      selected && std::any_of(envelope.plans.begin(), envelope.plans.end(),
                              [&](const BackedUpPlanRecord& record) { return record.plan.id == *selected; });
  navigator->repairSelectionUnguarded(kept ? *selected : envelope.plans.front().plan.id);
}

const reactive::NotifierProvider<AppBackupController> appBackupControllerProvider("appBackupControllerProvider");

}  // namespace kestrova::app
