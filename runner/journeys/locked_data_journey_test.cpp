// A start with no Secret Service on the bus, or with a locked keyring: nothing can reach the disk,
// and the user is told so, with and without data from an earlier start, and again before quitting
// would lose work; once the keyring is unlocked, "Retry" brings the data back.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLabel>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

// A secret as the Secret Service sends it: its session, parameters, value and content type.
struct KeyringSecret {
  QDBusObjectPath session;
  QByteArray parameters;
  QByteArray value;
  QString contentType;
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const KeyringSecret& secret) {
  argument.beginStructure();
  argument << secret.session << secret.parameters << secret.value << secret.contentType;
  argument.endStructure();
  return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, KeyringSecret& secret) {
  argument.beginStructure();
  argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
  argument.endStructure();
  return argument;
}

Q_DECLARE_METATYPE(KeyringSecret)

namespace kestrova::runner::journeys {
namespace {

const QString keyringService = QStringLiteral("org.freedesktop.secrets");
const QString keyringPath = QStringLiteral("/org/freedesktop/secrets");
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

QDBusMessage callKeyring(const QString& interface, const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(keyringService, keyringPath, interface, method);
  call.setArguments(arguments);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    throw JourneyStuck(("the keyring refused " + method + ": " + reply.errorMessage()).toStdString());
  }
  return reply;
}

// Locks the keyring that holds the data's key, as the system does after a while or on request.
void lockKeyring() {
  callKeyring(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
              {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(loginCollection)})});
}

// Unlocks it with its password (what the keyring was started with: an empty line), as the user
// does at the system's own unlock screen.
void unlockKeyring() {
  qDBusRegisterMetaType<KeyringSecret>();
  const QDBusMessage opened =
      callKeyring(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
                  {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
  const auto session = opened.arguments().value(1).value<QDBusObjectPath>();
  const KeyringSecret password{session, {}, QByteArray("\n"), QStringLiteral("text/plain")};
  callKeyring(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
              QStringLiteral("UnlockWithMasterPassword"),
              {QVariant::fromValue(QDBusObjectPath(loginCollection)), QVariant::fromValue(password)});
}

const QString lockedMessage = QStringLiteral(
    "Kestrova couldn't unlock your saved data. If your system asks for keyring access, allow it, then try again.");
const QString plansLocked = QStringLiteral("Your plans show here once your saved data is unlocked.");

// The locked-data message shows whole: its label is as tall as its wrapped text needs.
void expectLockedMessageWhole(Journey& user) {
  const QLabel* message = user.waitFor<QLabel>(lockedMessage);
  EXPECT_GE(message->height(), message->heightForWidth(message->width())) << "clipped";
  EXPECT_TRUE(user.window().rect().contains(QRect(message->mapTo(&user.window(), QPoint()), message->size())));
  EXPECT_NE(user.find<QLabel>(plansLocked), nullptr);
  EXPECT_FALSE(user.shows(QStringLiteral("Create a plan to start building scenarios.")));
}

TEST(LockedDataJourney, WithoutAKeyringAndWithoutDataTheUserIsToldAndQuittingNamesWhatIsLost) {
  Journey user(journeyDesktop(), {.keyring = false});
  user.start();
  user.resizeWindow({800, 600});
  expectLockedMessageWhole(user);

  createPlan(user, QStringLiteral("Only for now"));
  quit(user);
  answer(user, QStringLiteral("Exit and lose session changes?"), QStringLiteral("Keep working"));
  ASSERT_FALSE(user.ended());
  quit(user);
  answer(user, QStringLiteral("Exit and lose session changes?"), QStringLiteral("Exit"));
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
}

TEST(LockedDataJourney, WithoutTheKeyringThatHoldsItsKeyEarlierDataIsLockedAndNothingIsLostOnQuitting) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Stored plan"));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  user.desktop().stopKeyring();
  user.restart();
  user.resizeWindow({800, 600});
  expectLockedMessageWhole(user);
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end, with nothing to lose"));
}

// The system's keyring prompter, which shows the unlock prompt and then waits for an answer that
// never comes: a person who leaves the prompt open and unlocks the keyring some other way.
class UnansweredPrompter : public QDBusVirtualObject {
 public:
  UnansweredPrompter() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("prompter"))) {
    if (!bus_.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")) ||
        !bus_.registerVirtualObject(QStringLiteral("/org/gnome/keyring/Prompter"), this)) {
      throw JourneyStuck("the prompter did not start");
    }
  }
  ~UnansweredPrompter() override {
    bus_.unregisterObject(QStringLiteral("/org/gnome/keyring/Prompter"));
    QDBusConnection::disconnectFromBus(QStringLiteral("prompter"));
  }
  QString introspect(const QString&) const override { return {}; }
  // Takes every call and never calls back that the prompt is ready or answered.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    connection.send(message.createReply());
    return true;
  }

 private:
  QDBusConnection bus_;
};

TEST(LockedDataJourney, AKeyringLockedAtStartWhosePromptIsLeftOpenGivesTheDataBackOnceUnlockedAndRetried) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Stored plan"));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  lockKeyring();
  const UnansweredPrompter prompter;
  user.restart();
  expectLockedMessageWhole(user);
  unlockKeyring();
  user.press(QStringLiteral("Retry"));
  user.waitUntil([&] { return listsPlan(user, QStringLiteral("Stored plan")); },
                 QStringLiteral("the stored plan once the keyring is unlocked"));
  EXPECT_FALSE(user.shows(lockedMessage));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end, with nothing to lose"));
}

TEST(LockedDataJourney, AKeyringLockedAtStartGivesTheDataBackOnceUnlockedAndRetried) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Stored plan"));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  lockKeyring();
  user.restart();
  expectLockedMessageWhole(user);
  unlockKeyring();
  user.press(QStringLiteral("Retry"));
  user.waitUntil([&] { return listsPlan(user, QStringLiteral("Stored plan")); },
                 QStringLiteral("the stored plan once the keyring is unlocked"));
  EXPECT_FALSE(user.shows(lockedMessage));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end, with nothing to lose"));
}

}  // namespace
}  // namespace kestrova::runner::journeys
