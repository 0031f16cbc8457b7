#include "app/store/secure_database_key_store.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <functional>
#include <future>
#include <memory>

#include "app/store/store_errors.h"

namespace kestrova::app {

namespace {

// QtKeychain queues every job on an executor that lives in the thread of the first job. All jobs
// therefore start on this one thread with its own event loop, so that a caller on any thread,
// the main thread included, can wait for an answer.
class KeyringThread {
public:
  KeyringThread() {
    context_.moveToThread(&thread_);
    thread_.start();
  }
  ~KeyringThread() {
    thread_.quit();
    thread_.wait();
  }
  QObject* context() { return &context_; }

private:
  QThread thread_;
  QObject context_;
};

struct JobOutcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorString;
  QString text;
};

// Starts the job made by `makeJob` on the keyring thread and blocks until it has finished.
JobOutcome runOnKeyringThread(std::function<QKeychain::Job*()> makeJob) {
  static KeyringThread keyringThread;
  auto outcome = std::make_shared<std::promise<JobOutcome>>();
  std::future<JobOutcome> answer = outcome->get_future();
  QMetaObject::invokeMethod(keyringThread.context(), [makeJob = std::move(makeJob), outcome] {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(SecureDatabaseKeyStore::item);
    QObject::connect(job, &QKeychain::Job::finished, [outcome](QKeychain::Job* finished) {
      const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
      outcome->set_value({finished->error(), finished->errorString(), read ? read->textData() : QString()});
    });
    job->start();
  });
  return answer.get();
}

// Whether the Secret Service's default collection, where the key is kept, is unlocked. A locked
// collection hides its items, so "not found" proves nothing then; nor does a state that cannot
// be read.
bool defaultCollectionUnlocked() {
  QDBusMessage get = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets/aliases/default",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const QVariant locked = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
  return locked.typeId() == QMetaType::Bool && !locked.toBool();
}

}  // namespace

std::optional<std::string> SecureDatabaseKeyStore::read() {
  const JobOutcome outcome = runOnKeyringThread([] { return new QKeychain::ReadPasswordJob(service); });
  if (outcome.error == QKeychain::EntryNotFound) {
    if (!defaultCollectionUnlocked()) throw DatabaseKeyStoreError("The keyring is locked");
    return std::nullopt;
  }
  if (outcome.error != QKeychain::NoError) throw DatabaseKeyStoreError(outcome.errorString.toStdString());
  return outcome.text.toStdString();
}

void SecureDatabaseKeyStore::write(const std::string& key) {
  const JobOutcome outcome = runOnKeyringThread([text = QString::fromStdString(key)] {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setTextData(text);
    return job;
  });
  if (outcome.error != QKeychain::NoError) throw DatabaseKeyStoreError(outcome.errorString.toStdString());
}

}  // namespace kestrova::app
