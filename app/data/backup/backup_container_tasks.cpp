/*
 * Runs the sealing, opening, recognising and decoding of backups on a worker pool and resumes the
 * awaiting coroutine with the result. Each function moves its text into a named closure, hands
 * that to pool.run and awaits the named task, so an exception thrown by the work surfaces at that
 * co_await. Passwords are turned into SecretBytes first. Opening and recognising check the size
 * before the pool is touched.
 */
#include "app/data/backup/backup_container_tasks.h"

#include <memory>

#include "app/data/backup/app_backup_service.h"
#include "app/data/backup/backup_container.h"
#include "app/data/backup/backup_limits.h"
#include "app/data/backup/secret_bytes.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

// The password moved into bytes that are overwritten when the work ends; the text it came in is
// overwritten now.
std::shared_ptr<const SecretBytes> secretOf(std::string& password) {
  // Shared, so that copying or moving the closure that holds it does not duplicate the password
  // bytes.
  auto secret = std::make_shared<const SecretBytes>(password);
  OPENSSL_cleanse(password.data(), password.size());
  return secret;
}

std::string_view viewOf(const SecretBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

QCoro::Task<std::string> encryptBackup(std::string text, std::string password, workers::WorkerPool& pool) {
  auto secret = secretOf(password);
  // Named, not temporaries in the co_await: GCC 12 destroys those twice.
  auto work = [text = std::move(text), secret = std::move(secret)] {
    return backupcontainer::encrypt(text, viewOf(*secret));
  };
  QCoro::Task<std::string> sealed = pool.run(std::move(work));
  co_return co_await sealed;
}

QCoro::Task<std::string> decryptBackup(std::string container, std::string password, workers::WorkerPool& pool) {
  // Done before the size check, so the plain password is overwritten even when the container is
  // refused.
  auto secret = secretOf(password);
  if (static_cast<int64_t>(container.size()) > maxBackupFileBytes)
    throw engine::FormatError("Backup file is too large.");
  auto work = [container = std::move(container), secret = std::move(secret)] {
    return backupcontainer::decrypt(container, viewOf(*secret));
  };
  QCoro::Task<std::string> opened = pool.run(std::move(work));
  co_return co_await opened;
}

QCoro::Task<bool> isEncryptedBackup(std::string text, workers::WorkerPool& pool) {
  // Text that merely mentions the format name, as in a plan's name, passes this test and is parsed
  // on the worker.
  if (text.find(backupcontainer::formatName) == std::string::npos ||
      static_cast<int64_t>(text.size()) > maxBackupFileBytes) {
    co_return false;
  }
  auto work = [text = std::move(text)] { return backupcontainer::isEncrypted(text); };
  QCoro::Task<bool> recognised = pool.run(std::move(work));
  co_return co_await recognised;
}

QCoro::Task<AppBackupEnvelope> decodeBackup(std::string text, workers::WorkerPool& pool) {
  auto work = [text = std::move(text)] { return AppBackupService::decodeBackupEnvelope(text); };
  QCoro::Task<AppBackupEnvelope> decoding = pool.run(std::move(work));
  co_return co_await decoding;
}

}  // namespace kestrova::app
