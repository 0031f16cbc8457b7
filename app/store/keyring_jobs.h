#pragma once

#include <qt6keychain/keychain.h>

#include <QString>

#include <functional>
#include <future>

namespace kestrova::app {

struct KeyringJobOutcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorString;
  QString text;
};

// Starts the job made by `makeJob` for the item `key` on the one keyring thread, never with
// the plaintext fallback, and returns its answer to come. Any thread may wait for it.
std::future<KeyringJobOutcome> startKeyringJob(std::function<QKeychain::Job*()> makeJob, const QString& key);

// Whether the Secret Service's default collection, where the items are kept, is unlocked. A
// locked collection hides its items, so "not found" proves nothing then; nor does a state that
// cannot be read.
bool defaultKeyringCollectionUnlocked();

}  // namespace kestrova::app
