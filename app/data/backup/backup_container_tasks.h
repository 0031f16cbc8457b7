#pragma once

#include <string>

#include <QCoro/QCoroTask>

#include "app/data/backup/app_backup_envelope.h"
#include "app/workers/worker_pool.h"

// The backup's long work on a one-shot worker, so the window stays responsive during the
// Argon2id passes and the reading of large documents. The worker gets copies of the texts; the
// password's copy is overwritten once the work ends. Awaited on the main thread.
namespace kestrova::app {

QCoro::Task<std::string> encryptBackup(std::string text, std::string password,
                                       workers::WorkerPool& pool = workers::sharedWorkerPool());
// Fails at once, before any worker starts, when the text is past the size limit.
QCoro::Task<std::string> decryptBackup(std::string container, std::string password,
                                       workers::WorkerPool& pool = workers::sharedWorkerPool());
// Text that does not name the format, or is past the size limit, is answered without a worker.
QCoro::Task<bool> isEncryptedBackup(std::string text, workers::WorkerPool& pool = workers::sharedWorkerPool());

// AppBackupService::decodeBackupEnvelope on a worker: a large document takes a while to read.
QCoro::Task<AppBackupEnvelope> decodeBackup(std::string text, workers::WorkerPool& pool = workers::sharedWorkerPool());

}  // namespace kestrova::app
