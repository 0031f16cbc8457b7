#include "app/store/keyring_jobs.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>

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

}  // namespace

std::future<KeyringJobOutcome> startKeyringJob(std::function<QKeychain::Job*()> makeJob, const QString& key) {
  static KeyringThread keyringThread;
  auto outcome = std::make_shared<std::promise<KeyringJobOutcome>>();
  std::future<KeyringJobOutcome> answer = outcome->get_future();
  QMetaObject::invokeMethod(keyringThread.context(), [makeJob = std::move(makeJob), key, outcome] {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [outcome](QKeychain::Job* finished) {
      const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
      outcome->set_value({finished->error(), finished->errorString(), read ? read->textData() : QString()});
    });
    job->start();
  });
  return answer;
}

bool defaultKeyringCollectionUnlocked() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      "org.freedesktop.secrets", "/org/freedesktop/secrets/aliases/default", "org.freedesktop.DBus.Properties", "Get");
  get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const QVariant locked = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
  return locked.typeId() == QMetaType::Bool && !locked.toBool();
}

}  // namespace kestrova::app
