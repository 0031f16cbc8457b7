#include "app/store/secure_database_key_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

#include "app/store/store_errors.h"

namespace kestrova::app {

namespace {

// Runs the job to its end on a local event loop, so that any thread can call the store.
void runToEnd(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  job.setKey(SecureDatabaseKeyStore::item);
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  job.start();
  // A job that fails at once finishes inside start(), before the loop could see the quit.
  if (!finished) loop.exec();
}

}  // namespace

std::optional<std::string> SecureDatabaseKeyStore::read() {
  QKeychain::ReadPasswordJob job(service);
  runToEnd(job);
  if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
  if (job.error() != QKeychain::NoError) throw DatabaseKeyStoreError(job.errorString().toStdString());
  return job.textData().toStdString();
}

void SecureDatabaseKeyStore::write(const std::string& key) {
  QKeychain::WritePasswordJob job(service);
  job.setTextData(QString::fromStdString(key));
  runToEnd(job);
  if (job.error() != QKeychain::NoError) throw DatabaseKeyStoreError(job.errorString().toStdString());
}

}  // namespace kestrova::app
