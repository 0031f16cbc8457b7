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

// Asks the person to unlock the default collection when it is locked, through the system's
// prompt (one at a time, shared by every caller while it is open), and waits for the answer, or
// forever for a prompt left open. False when the collection is still locked. Keyring jobs run
// only after it: a job that prompts itself and is never answered would hold up every later job
// of the process, even once the keyring is unlocked some other way.
bool unlockDefaultKeyringCollectionIfLocked();

}  // namespace kestrova::app
