#include "app/store/keyring_jobs.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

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

const QString secretService = QStringLiteral("org.freedesktop.secrets");
const QString defaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");

KeyringThread& keyringThread() {
  static KeyringThread thread;
  return thread;
}

// The default collection's Locked property; none when it cannot be read.
std::optional<bool> defaultCollectionLocked() {
  QDBusMessage get =
      QDBusMessage::createMethodCall(secretService, defaultCollection, "org.freedesktop.DBus.Properties", "Get");
  get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const QVariant locked = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
  if (locked.typeId() != QMetaType::Bool) return std::nullopt;
  return locked.toBool();
}

// Asks the Secret Service to unlock the default collection and shows its prompt; `answered` is
// kept once the prompt completes, at once when there is no prompt to wait for. Runs on the
// keyring thread, whose event loop hears the prompt's completion.
void promptForUnlock(const std::shared_ptr<std::promise<void>>& answered) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage unlock = QDBusMessage::createMethodCall(secretService, "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Unlock");
  unlock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(defaultCollection)});
  const QDBusMessage reply = bus.call(unlock);
  const QString prompt = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2
                             ? qvariant_cast<QDBusObjectPath>(reply.arguments().at(1)).path()
                             : QString();
  if (prompt.isEmpty() || prompt == QStringLiteral("/")) {
    answered->set_value();
    return;
  }
  // The completion deletes this object, and its end keeps the answer: a slot without moc.
  auto* completion = new QObject;
  QObject::connect(completion, &QObject::destroyed, [answered] { answered->set_value(); });
  const bool listening = bus.connect(secretService, prompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                                     QStringLiteral("Completed"), completion, SLOT(deleteLater()));
  QDBusMessage show = QDBusMessage::createMethodCall(secretService, prompt, "org.freedesktop.Secret.Prompt", "Prompt");
  show << QString();
  if (!listening || bus.call(show).type() != QDBusMessage::ReplyMessage) delete completion;
}

}  // namespace

std::future<KeyringJobOutcome> startKeyringJob(std::function<QKeychain::Job*()> makeJob, const QString& key) {
  auto outcome = std::make_shared<std::promise<KeyringJobOutcome>>();
  std::future<KeyringJobOutcome> answer = outcome->get_future();
  QMetaObject::invokeMethod(keyringThread().context(), [makeJob = std::move(makeJob), key, outcome] {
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
  return defaultCollectionLocked() == false;
}

bool unlockDefaultKeyringCollectionIfLocked() {
  if (defaultCollectionLocked() != true) return true;
  std::shared_future<void> answer;
  {
    static std::mutex mutex;
    static std::shared_future<void> open;
    const std::lock_guard lock(mutex);
    if (!open.valid() || open.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      auto answered = std::make_shared<std::promise<void>>();
      open = answered->get_future().share();
      QMetaObject::invokeMethod(keyringThread().context(), [answered] { promptForUnlock(answered); });
    }
    answer = open;
  }
  answer.wait();
  return defaultCollectionLocked() != true;
}

}  // namespace kestrova::app
