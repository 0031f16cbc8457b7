/*
 * Drives the sign-in, account and change-password dialogs through the account button, as a user
 * would, against a fake identity service. The fixture's start() builds a container and a window;
 * calling it again stands for restarting the app, because the fake service and the keyring live on
 * in the fixture. Widgets are found by object name. Requests finish through the event loop, so the
 * tests wait for a visible outcome before they check it.
 */
#include "ui/dialogs/account_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/state/account/auth_service.h"
#include "app/state/account/auth_test_support.h"
#include "app/state/core/analytics_event_sink.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/auth_form.h"
#include "ui/shell/account_button.h"

namespace kestrova::ui {
namespace {

using app::testing::AccountWorld;
using app::testing::FakeIdentityService;

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up. The
// condition is tested once more at the end, so a change in the last slice still counts. A timeout
// returns false and fails nothing by itself.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return condition();
}

class AccountDialogsTest : public ::testing::Test {
 protected:
  AccountDialogsTest() { world.service.addUser("ann@example.com", "Secret123"); }

  // Without account services: a build whose backend settings are empty.
  void start(bool accountServices = true) {
    // The old window goes first, since its button refers to the container that is replaced below.
    window.reset();
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    // Not stored, because the window owns it as its child.
    new SnackBarHost(window.get());
    // Analytics events land in `events` instead of a real sink, so a test can check their names
    // and properties.
    const app::reactive::Override analytics = app::analyticsEventSinkProvider.overrideWithValue(app::AnalyticsEventSink(
        [this](const std::string& name, const engine::Json& properties) { events.emplace_back(name, properties); }));
    container =
        accountServices
            ? world.start({analytics})
            : std::make_unique<app::reactive::ProviderContainer>(std::vector<app::reactive::Override>{
                  analytics, app::backendSettingsProvider.overrideWithValue(std::map<std::string, std::string>{}),
                  app::secureItemStoreProvider.overrideWithValue(
                      std::shared_ptr<app::SecureItemStore>(world.keyring))});
    button = new AccountButton(*container, window.get());
    window->show();
    // The stored session is restored asynchronously; until that settles, the button could still
    // show the wrong state.
    ASSERT_TRUE(waitUntil([this] { return !container->read(app::authStateProvider).isLoading(); }));
  }

  void TearDown() override {
    // The window goes before the container for the same reason as in start().
    window.reset();
    container.reset();
  }

  // The dialog of that key now shown, if any.
  QDialog* shown(const char* key) {
    // A closed dialog can remain among the window's children until it is deleted, so a match by
    // name is not enough.
    for (QDialog* dialog : window->findChildren<QDialog*>(QString::fromUtf8(key))) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  // Finds a child by type and object name, a line edit unless told otherwise. A null parent or a
  // missing child is recorded as a failure with the key, and null is returned.
  template <typename T = QLineEdit>
  T* in(QWidget* parent, const char* key) {
    T* child = parent ? parent->findChild<T*>(QString::fromUtf8(key)) : nullptr;
    EXPECT_NE(child, nullptr) << key;
    return child;
  }

  // Replaces the field's text by key presses, so the edit sends the signals of real typing.
  void type(QWidget* parent, const char* key, const QString& text) {
    QLineEdit* edit = in(parent, key);
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  // Like a user's click, this does nothing on a disabled button.
  void click(QWidget* parent, const char* key) { in<QPushButton>(parent, key)->click(); }

  // Empty when there is no banner or it is hidden, so comparing with "" asks whether an error is
  // on show.
  QString bannerText(QWidget* parent) {
    auto* banner = parent->findChild<AuthErrorBanner*>(QStringLiteral("auth-error-banner"));
    return banner && banner->isVisible() ? banner->message() : QString();
  }

  bool idle() { return !container->read(app::authStateProvider).isLoading(); }

  // Signs in through the sign-in dialog; the dialog stays open when the sign-in fails.
  void signInThroughTheDialog(const QString& email, const QString& password) {
    button->click();
    QDialog* dialog = shown("auth-dialog");
    ASSERT_NE(dialog, nullptr);
    type(dialog, "email-field", email);
    type(dialog, "password-field", password);
    click(dialog, "auth-primary-button");
    // An idle state is not enough, as the dialog may react a little later. The wait ends when the
    // dialog has closed on success or shows a message on failure.
    ASSERT_TRUE(
        waitUntil([this] { return idle() && (!shown("auth-dialog") || bannerText(shown("auth-dialog")) != ""); }));
  }

  // Lasts for the whole test, across calls to start(), so a restarted app finds the same users and
  // stored items.
  AccountWorld world;
  std::unique_ptr<app::reactive::ProviderContainer> container;
  std::unique_ptr<QWidget> window;
  // Owned by the window and replaced by each start(), so it must not be kept across a restart.
  AccountButton* button = nullptr;
  std::vector<std::pair<std::string, engine::Json>> events;
};

TEST_F(AccountDialogsTest, SignUpConfirmChangePasswordAndSignOut) {
  start();
  EXPECT_EQ(button->toolTip(), "Sign in");
  button->click();
  QDialog* dialog = shown("auth-dialog");
  ASSERT_NE(dialog, nullptr);
  click(dialog, "auth-switch-mode");
  // The blanks around the address must be trimmed: the prompt below shows it without them.
  type(dialog, "email-field", "  new@example.com ");
  type(dialog, "password-field", "Fresh1234");
  type(dialog, "confirm-password-field", "Fresh1234");
  click(dialog, "auth-primary-button");
  auto* form = in<AuthForm>(dialog, "auth-form");
  // The dialog stays open and its form moves on to the confirmation step.
  ASSERT_TRUE(waitUntil([&] { return form->mode() == AuthForm::Mode::signUpConfirm; }));
  EXPECT_EQ(in<QLabel>(dialog, "auth-prompt")->text(), "Enter the confirmation code we emailed to new@example.com.");

  // Sends the signal of a user's choice without opening the list; index 5 is the entry reported as
  // "ai_assistant" below.
  emit in<QComboBox>(dialog, "heard-about-field")->activated(5);
  // The code is padded too, and has to be accepted all the same.
  type(dialog, "code-field", QStringLiteral(" ") + FakeIdentityService::signUpCode + " ");
  click(dialog, "auth-confirm-button");
  ASSERT_TRUE(waitUntil([&] { return !shown("auth-dialog"); }));
  EXPECT_TRUE(world.service.isConfirmed("new@example.com"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "heard_about");
  EXPECT_EQ(events[0].second, (engine::Json{{"channel", "ai_assistant"}}));
  // Confirming also signs the new user in, with no second form.
  EXPECT_EQ(button->toolTip(), "Account");

  button->click();
  QDialog* account = shown("account-dialog");
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(in<QLabel>(account, "account-email")->text(), "new@example.com");
  click(account, "account-change-password");
  QDialog* change = shown("change-password-dialog");
  ASSERT_NE(change, nullptr);
  EXPECT_FALSE(shown("account-dialog"));
  // The first attempt uses a wrong current password, to see that the dialog survives the refusal
  // and can be submitted again.
  type(change, "current-password-field", "Wrong1234");
  type(change, "new-password-field", "Newpass123");
  type(change, "confirm-new-password-field", "Newpass123");
  click(change, "change-password-submit");
  ASSERT_TRUE(waitUntil([&] { return bannerText(change) != ""; }));
  EXPECT_EQ(bannerText(change), "Current password is incorrect.");
  EXPECT_TRUE(change->isVisible());
  EXPECT_TRUE(in<QPushButton>(change, "change-password-submit")->isEnabled());
  // Only the refused field is typed again; the new password and its confirmation are still in
  // place for the second submit.
  type(change, "current-password-field", "Fresh1234");
  EXPECT_EQ(bannerText(change), "");
  click(change, "change-password-submit");
  ASSERT_TRUE(waitUntil([&] { return !shown("change-password-dialog"); }));
  // Asks the service itself, since a closed dialog alone would not prove that the password
  // changed.
  EXPECT_TRUE(world.service.passwordOpens("new@example.com", "Newpass123"));
  EXPECT_EQ(button->toolTip(), "Account");

  button->click();
  click(shown("account-dialog"), "account-sign-out");
  ASSERT_TRUE(waitUntil([&] { return button->toolTip() == "Sign in"; }));
  button->click();
  // After signing out, the form opens with the last address filled in.
  EXPECT_EQ(in(shown("auth-dialog"), "email-field")->text(), "new@example.com");
}

TEST_F(AccountDialogsTest, WrongPasswordUnknownEmailAndDroppedConnectionShowInTheBanner) {
  start();
  struct Case {
    const char* email;
    const char* password;
    bool dropped;
    const char* message;
  };
  // A wrong password and an unknown address give the same message, so the form does not reveal
  // which accounts exist. The last case has the right password, so only the dropped connection can
  // make it fail.
  for (const Case& c : std::vector<Case>{
           {"ann@example.com", "Wrong1234", false, "Incorrect email or password."},
           {"nobody@example.com", "Secret123", false, "Incorrect email or password."},
           {"ann@example.com", "Secret123", true, "Couldn't connect. Check your internet connection."},
       }) {
    // Assigned for each case, so a drop set for one does not carry over into another.
    world.service.dropOperations = c.dropped ? std::set<std::string>{"InitiateAuth"} : std::set<std::string>{};
    signInThroughTheDialog(c.email, c.password);
    QDialog* dialog = shown("auth-dialog");
    ASSERT_NE(dialog, nullptr) << c.email;
    EXPECT_EQ(bannerText(dialog), c.message) << c.email;
    // Editing a field hides the message until the next failure.
    QTest::keyClicks(in(dialog, "email-field"), " ");
    EXPECT_EQ(bannerText(dialog), "");
    // Closed before the next case, whose sign-in opens a dialog of the same name.
    dialog->reject();
    waitUntil([&] { return !shown("auth-dialog"); });
  }
  EXPECT_EQ(button->toolTip(), "Sign in");
}

TEST_F(AccountDialogsTest, RestartRestoresTheSignedInStateAndRefreshesExpiredTokens) {
  // Tokens that last an hour, then tokens that had already expired a minute before they were
  // issued.
  for (const int64_t lifetime : {3600, -60}) {
    world.service.tokenLifetime = lifetime;
    start();
    signInThroughTheDialog("ann@example.com", "Secret123");
    EXPECT_EQ(button->toolTip(), "Account");
    // Taken after the sign-in, which counts as an "InitiateAuth" as well, so the difference below
    // holds only what the restart caused.
    const int initiated = world.service.count("InitiateAuth");
    // Tokens issued from here on are valid, so a refresh during the restart yields a usable
    // session.
    world.service.tokenLifetime = 3600;
    start();
    EXPECT_EQ(button->toolTip(), "Account") << lifetime;
    // Expired tokens take one refresh; fresh ones none.
    EXPECT_EQ(world.service.count("InitiateAuth") - initiated, lifetime < 0 ? 1 : 0) << lifetime;
    // The stored session would outlast this pass, so it is signed out to let the next one begin at
    // the sign-in form.
    button->click();
    click(shown("account-dialog"), "account-sign-out");
    ASSERT_TRUE(waitUntil([&] { return button->toolTip() == "Sign in"; }));
  }
}

TEST_F(AccountDialogsTest, WithoutAccountServicesTheFormSaysSoBeforeAnythingIsTyped) {
  start(false);
  const QString unavailable = "Account services are unavailable in this build. You can continue with a local session.";
  button->click();
  QDialog* dialog = shown("auth-dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(bannerText(dialog), unavailable);
  // Typing, switching modes and a request that fails alike leave it in place.
  type(dialog, "email-field", "ann@example.com");
  type(dialog, "password-field", "Secret123");
  EXPECT_EQ(bannerText(dialog), unavailable);
  click(dialog, "auth-primary-button");
  ASSERT_TRUE(waitUntil([this] { return idle(); }));
  EXPECT_EQ(bannerText(dialog), unavailable);
  click(dialog, "auth-switch-mode");
  EXPECT_EQ(bannerText(dialog), unavailable);
  // Even the submitted sign-in never reached the service.
  EXPECT_TRUE(world.service.requests.empty());
}

TEST_F(AccountDialogsTest, FormValidatesBeforeSending) {
  start();
  button->click();
  QDialog* dialog = shown("auth-dialog");
  // An address whose domain has no dot is refused, and one click reports this together with the
  // empty password.
  type(dialog, "email-field", "ann@example");
  click(dialog, "auth-primary-button");
  EXPECT_EQ(in<QLabel>(dialog, "email-field-error")->text(), "Enter a valid email address");
  EXPECT_EQ(in<QLabel>(dialog, "password-field-error")->text(), "Password is required");
  click(dialog, "auth-switch-mode");
  type(dialog, "email-field", "ann@example.com");
  // Long enough and with a digit but no capital, so exactly that rule is reported; the
  // confirmation differs in its last character.
  type(dialog, "password-field", "abcdefg1");
  type(dialog, "confirm-password-field", "abcdefg2");
  click(dialog, "auth-primary-button");
  EXPECT_EQ(in<QLabel>(dialog, "password-field-error")->text(), "Contains at least 1 uppercase letter");
  EXPECT_EQ(in<QLabel>(dialog, "confirm-password-field-error")->text(), "Passwords do not match");
  const auto* checklist = dialog->findChild<QWidget*>(QStringLiteral("password-requirements-checklist"));
  ASSERT_NE(checklist, nullptr);
  // Each row of the checklist is named after its requirement and keeps its state in the "met"
  // property.
  EXPECT_TRUE(checklist->findChild<QWidget*>(QStringLiteral("Contains at least 1 number"))->property("met").toBool());
  EXPECT_FALSE(
      checklist->findChild<QWidget*>(QStringLiteral("Contains at least 1 uppercase letter"))->property("met").toBool());
  // Both submits were stopped in the form, before any request was made.
  EXPECT_TRUE(world.service.requests.empty());
}

}  // namespace
}  // namespace kestrova::ui
