/*
 * Keeps secure items in the system keyring by starting a keyring job and blocking until its
 * outcome arrives. A timeout, a locked keyring on a failed lookup, or an error reported by the job
 * becomes a SecureItemStoreError.
 */
#include "app/services/account/keychain_item_store.h"

#include "app/store/keyring_jobs.h"
#include "app/store/secure_database_key_store.h"

namespace kestrova::app {
namespace {

// Blocks the calling thread for up to `limit`.
KeyringJobOutcome await(std::future<KeyringJobOutcome> answer, std::chrono::milliseconds limit) {
  if (answer.wait_for(limit) != std::future_status::ready) throw SecureItemStoreError("The keyring did not answer");
  return answer.get();
}

void requireSuccess(const KeyringJobOutcome& outcome) {
  if (outcome.error != QKeychain::NoError) throw SecureItemStoreError(outcome.errorString.toStdString());
}

}  // namespace

std::optional<std::string> KeychainItemStore::read(const std::string& name) {
  const KeyringJobOutcome outcome =
      await(startKeyringJob([] { return new QKeychain::ReadPasswordJob(SecureDatabaseKeyStore::service); },
                            QString::fromStdString(name)),
            limit_);
  // Tested before `requireSuccess`, which would turn an absent item into a failure. A locked
  // collection can also answer "not found", and reporting that as absent would make a signed-in
  // user look signed out.
  if (outcome.error == QKeychain::EntryNotFound) {
    if (!defaultKeyringCollectionUnlocked()) throw SecureItemStoreError("The keyring is locked");
    return std::nullopt;
  }
  requireSuccess(outcome);
  return outcome.text.toStdString();
}

void KeychainItemStore::write(const std::string& name, const std::string& value) {
  // The lambda owns a copy of the text, so creating the job does not depend on `value` still
  // existing.
  requireSuccess(await(startKeyringJob(
                           [text = QString::fromStdString(value)] {
                             auto* job = new QKeychain::WritePasswordJob(SecureDatabaseKeyStore::service);
                             job->setTextData(text);
                             return job;
                           },
                           QString::fromStdString(name)),
                       limit_));
}

void KeychainItemStore::remove(const std::string& name) {
  const KeyringJobOutcome outcome =
      await(startKeyringJob([] { return new QKeychain::DeletePasswordJob(SecureDatabaseKeyStore::service); },
                            QString::fromStdString(name)),
            limit_);
  // Removing an absent item is a success; `SecureCognitoStorage::removeItem` relies on this for
  // keys held only in the bundle.
  if (outcome.error == QKeychain::EntryNotFound) return;
  requireSuccess(outcome);
}

}  // namespace kestrova::app
