/*
 * Reads and writes the database key through QtKeychain jobs and waits for their outcome. Both
 * calls first see to it that the keyring is unlocked and turn a failed job into a
 * `DatabaseKeyStoreError`, so that null from `read` is kept for a key that does not exist.
 */
#include "app/store/secure_database_key_store.h"

#include "app/store/keyring_jobs.h"
#include "app/store/store_errors.h"

namespace kestrova::app {

namespace {

void unlockKeyringFirst() {
  if (!unlockDefaultKeyringCollectionIfLocked()) throw DatabaseKeyStoreError("The keyring is locked");
}

}  // namespace

std::optional<std::string> SecureDatabaseKeyStore::read() {
  unlockKeyringFirst();
  const KeyringJobOutcome outcome =
      startKeyringJob([] { return new QKeychain::ReadPasswordJob(service); }, QString::fromUtf8(item)).get();
  if (outcome.error == QKeychain::EntryNotFound) {
    // The keyring may have been locked again since the first check, so "not found" counts only if
    // it is unlocked now. Otherwise a caller could take an existing key for a missing one.
    if (!defaultKeyringCollectionUnlocked()) throw DatabaseKeyStoreError("The keyring is locked");
    return std::nullopt;
  }
  if (outcome.error != QKeychain::NoError) throw DatabaseKeyStoreError(outcome.errorString.toStdString());
  return outcome.text.toStdString();
}

void SecureDatabaseKeyStore::write(const std::string& key) {
  unlockKeyringFirst();
  const KeyringJobOutcome outcome = startKeyringJob(
                                        [text = QString::fromStdString(key)] {
                                          auto* job = new QKeychain::WritePasswordJob(service);
                                          job->setTextData(text);
                                          return job;
                                        },
                                        QString::fromUtf8(item))
                                        .get();
  if (outcome.error != QKeychain::NoError) throw DatabaseKeyStoreError(outcome.errorString.toStdString());
}

}  // namespace kestrova::app
