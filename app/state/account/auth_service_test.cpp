/*
 * Drives the account service against a fake identity service and an in-memory keyring. Most tests
 * act through the auth state notifier and read the state it settles in; others call the service
 * directly to see the bare answer. A restart builds a new provider container over the same
 * keyring, which shows what survives in storage. The last two tests start with settings or an
 * endpoint that leave the service without a pool.
 */
#include "app/state/account/auth_service.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "app/state/account/auth_test_support.h"

namespace kestrova::app {
namespace {

using reactive::testing::waitForOutcome;
using testing::AccountWorld;

// Stored keys start with the client id and the user name; tests add ".idToken" and the like to
// read a single token from the bundle.
constexpr const char* userPrefix = "CognitoIdentityServiceProvider.testclient123.ann@example.com";

// Each test gets its own world with one registered account and a started app whose auth state is
// being listened to.
class AuthServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.service.addUser("ann@example.com", "Secret123");
    container = world.start();
    watch = container->listen(authStateProvider, [](const auto&, const auto&) {});
  }

  // Runs the Qt event loop until the state stops loading, since coroutines and network replies
  // advance only there. The 5 second limit keeps a stuck restore from hanging the test run.
  AuthState settledState() {
    QElapsedTimer clock;
    clock.start();
    while (container->read(authStateProvider).isLoading() && clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return container->read(authStateProvider).value();
  }

  // For notifier actions, which return nothing: their result is read from the state afterwards.
  AuthState act(QCoro::Task<void> action) {
    waitForOutcome(std::move(action));
    return settledState();
  }

  AuthStateNotifier& notifier() { return *container->notifier(authStateProvider); }
  AuthService& service() { return *container->read(authServiceProvider); }

  // For direct service calls, which bypass the notifier and so don't change the auth state by
  // themselves.
  AuthState answer(QCoro::Task<AuthState> task) { return waitForOutcome(std::move(task)).value(); }

  // Starts the app again over the same keyring.
  void restart(std::vector<reactive::Override> overrides = {}) {
    // The old subscription is dropped before the container it belongs to is replaced.
    watch = {};
    container = world.start(std::move(overrides));
    watch = container->listen(authStateProvider, [](const auto&, const auto&) {});
  }

  // The placeholder lets a comparison fail with readable text when the state holds no error.
  std::string errorOf(const AuthState& state) {
    const auto* error = std::get_if<AuthError>(&state);
    return error ? error->message : "(no error)";
  }

  // Members are destroyed in reverse order, so the subscription goes first, then the container,
  // and the world they use last.
  AccountWorld world;
  std::unique_ptr<reactive::ProviderContainer> container;
  reactive::Subscription watch;
};

TEST_F(AuthServiceTest, SignInStoresTheSessionInOneSortedBundle) {
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(settledState()));
  // The spaces around the e-mail must be gone from the state and from the stored keys checked
  // below.
  const AuthState state = act(notifier().signIn("  ann@example.com ", "Secret123"));
  const auto* signedIn = std::get_if<AuthSignedIn>(&state);
  ASSERT_NE(signedIn, nullptr) << errorOf(state);
  EXPECT_EQ(signedIn->email, "ann@example.com");
  ASSERT_TRUE(signedIn->idToken);

  // The session and the remembered e-mail share one keyring item, whose content is read back here
  // as JSON.
  const engine::Json bundle = world.bundle();
  std::vector<std::string> keys;
  for (const auto& [key, value] : bundle.items()) keys.push_back(key);
  const std::string prefix = userPrefix;
  // Plain text order: "L" sorts before "a".
  EXPECT_EQ(keys, (std::vector<std::string>{"CognitoIdentityServiceProvider.testclient123.LastAuthUser",
                                            prefix + ".accessToken", prefix + ".clockDrift", prefix + ".idToken",
                                            prefix + ".refreshToken", "auth.email", "auth.hasPriorLogin"}));
  EXPECT_EQ(bundle[prefix + ".idToken"], *signedIn->idToken);
  EXPECT_EQ(bundle["auth.email"], "ann@example.com");
  EXPECT_EQ(bundle["auth.hasPriorLogin"], "true");
  // Nothing but the bundle is written to the keyring.
  EXPECT_EQ(world.keyring->items.size(), 1u);
}

// One address exists and the other doesn't, yet the user must see the same message.
TEST_F(AuthServiceTest, WrongPasswordAndUnknownEmailGiveTheSameAnswer) {
  for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>>{
           {"ann@example.com", "Wrong1234"}, {"nobody@example.com", "Secret123"}}) {
    EXPECT_EQ(errorOf(act(notifier().signIn(email, password))), "Incorrect email or password.") << email;
  }
  // Of the two attempts only the one for the existing account gets as far as the password
  // challenge; the unknown one is refused before it.
  EXPECT_EQ(world.service.count("RespondToAuthChallenge"), 1);
}

// Makes the fake service fail one operation with a given code and checks the text that reaches the
// user. The same code can read differently by operation: ExpiredCodeException offers a new code
// when confirming a sign-up, but is reported as invalid or expired when resetting a password.
TEST_F(AuthServiceTest, ServiceErrorsBecomeTheirMessages) {
  struct Case {
    const char* operation;
    const char* code;
    std::function<QCoro::Task<AuthState>(AuthService&)> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"SignUp", "UsernameExistsException", [](AuthService& s) { return s.signUp("b@example.com", "Secret123"); },
       "An account with that email already exists."},
      {"SignUp", "UserLambdaValidationException", [](AuthService& s) { return s.signUp("b@example.com", "Secret123"); },
       "Sign-up isn't available for this email address."},
      {"SignUp", "InternalErrorException", [](AuthService& s) { return s.signUp("b@example.com", "Secret123"); },
       "Something went wrong. Please try again."},
      {"InitiateAuth", "UserNotConfirmedException",
       [](AuthService& s) { return s.signIn("ann@example.com", "Secret123"); }, "Please confirm your email first."},
      {"ConfirmSignUp", "ExpiredCodeException", [](AuthService& s) { return s.confirmSignUp("ann@example.com", "1"); },
       "Confirmation code has expired. Request a new one."},
      {"ForgotPassword", "LimitExceededException",
       [](AuthService& s) { return s.requestPasswordReset("ann@example.com"); },
       "Too many attempts. Please wait before trying again."},
      {"ConfirmForgotPassword", "ExpiredCodeException",
       [](AuthService& s) { return s.confirmPasswordReset("ann@example.com", "1", "Newpass123"); },
       "Invalid or expired verification code."},
      {"ConfirmForgotPassword", "InvalidPasswordException",
       [](AuthService& s) { return s.confirmPasswordReset("ann@example.com", "1", "Newpass123"); },
       "Password does not meet requirements."},
      {"ConfirmForgotPassword", "UserNotConfirmedException",
       [](AuthService& s) { return s.confirmPasswordReset("ann@example.com", "1", "Newpass123"); },
       "Please confirm your email first."},
  };
  for (const Case& c : cases) {
    // Set anew for each case, right before the call it is meant for.
    world.service.failNext[c.operation] = c.code;
    EXPECT_EQ(errorOf(answer(c.call(service()))), c.message) << c.operation << " " << c.code;
  }
}

TEST_F(AuthServiceTest, DroppedConnectionGivesTheConnectionMessage) {
  world.service.dropOperations.insert("InitiateAuth");
  EXPECT_EQ(errorOf(act(notifier().signIn("ann@example.com", "Secret123"))),
            "Couldn't connect. Check your internet connection.");
  // Assigning replaces the whole set, so only the sign-up is dropped from here on.
  world.service.dropOperations = {"SignUp"};
  EXPECT_EQ(errorOf(answer(service().signUp("b@example.com", "Secret123"))),
            "Couldn't connect. Check your internet connection.");
}

// Walks through the whole registration; the wrong code in the middle must not spoil the later
// confirmation with the right one.
TEST_F(AuthServiceTest, SignUpConfirmThenSignIn) {
  const AuthState requested = act(notifier().signUp(" new@example.com", "Fresh1234"));
  ASSERT_TRUE(std::holds_alternative<AuthConfirmationRequired>(requested)) << errorOf(requested);
  EXPECT_EQ(std::get<AuthConfirmationRequired>(requested).email, "new@example.com");
  EXPECT_EQ(errorOf(act(notifier().confirmSignUp("new@example.com", "000000"))), "Invalid confirmation code.");
  const AuthState confirmed =
      act(notifier().confirmSignUp("new@example.com", testing::FakeIdentityService::signUpCode));
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(confirmed)) << errorOf(confirmed);
  // Confirming doesn't sign in, so no last e-mail is offered yet.
  EXPECT_FALSE(std::get<AuthSignedOut>(confirmed).lastEmail);
  EXPECT_TRUE(std::holds_alternative<AuthSignedIn>(act(notifier().signIn("new@example.com", "Fresh1234"))));
}

TEST_F(AuthServiceTest, PasswordResetNeverTellsWhetherTheAccountExists) {
  for (const char* email : {"ann@example.com", "nobody@example.com"}) {
    const AuthState state = act(notifier().requestPasswordReset(email));
    ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(state)) << email << " " << errorOf(state);
    // The answer repeats the address as typed, for the unknown account as well.
    EXPECT_EQ(std::get<AuthSignedOut>(state).lastEmail, email);
  }
  // Spaces around the address and the code are trimmed before they are sent.
  const AuthState reset = act(notifier().confirmPasswordReset(" ann@example.com ", " 654321 ", "Newpass123"));
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(reset)) << errorOf(reset);
  EXPECT_TRUE(world.service.passwordOpens("ann@example.com", "Newpass123"));
}

// The tokens are still valid, so the restart must do without the service.
TEST_F(AuthServiceTest, RestartRestoresTheSignedInStateFromTheBundle) {
  act(notifier().signIn("ann@example.com", "Secret123"));
  restart();
  const AuthState state = settledState();
  ASSERT_TRUE(std::holds_alternative<AuthSignedIn>(state)) << errorOf(state);
  EXPECT_EQ(std::get<AuthSignedIn>(state).email, "ann@example.com");
  // The single call is the first sign-in; a second one would mean that the restore had asked for
  // new tokens.
  EXPECT_EQ(world.service.count("InitiateAuth"), 1);
}

TEST_F(AuthServiceTest, ExpiredTokensAreRefreshedAtRestore) {
  // A negative lifetime makes the tokens expired as soon as they are issued, so the restart can't
  // use the cached session.
  world.service.tokenLifetime = -60;
  act(notifier().signIn("ann@example.com", "Secret123"));
  // Read before the restart, because the refresh overwrites it in the bundle.
  const std::string oldToken = world.bundle()[std::string(userPrefix) + ".idToken"];
  world.service.tokenLifetime = 3600;
  restart();
  const AuthState state = settledState();
  ASSERT_TRUE(std::holds_alternative<AuthSignedIn>(state)) << errorOf(state);
  const std::string newToken = world.bundle()[std::string(userPrefix) + ".idToken"];
  EXPECT_NE(newToken, oldToken);
  EXPECT_EQ(std::get<AuthSignedIn>(state).idToken, newToken);
  // One call for the sign-in and one for the refresh.
  EXPECT_EQ(world.service.count("InitiateAuth"), 2);
}

// An expired session whose refresh token is refused must end signed out, with the e-mail still
// offered for the next sign-in.
TEST_F(AuthServiceTest, RejectedRefreshTokenEndsTheSession) {
  world.service.tokenLifetime = -60;
  act(notifier().signIn("ann@example.com", "Secret123"));
  world.service.revokeRefreshTokens();
  restart();
  const AuthState state = settledState();
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(state)) << errorOf(state);
  EXPECT_EQ(std::get<AuthSignedOut>(state).lastEmail, "ann@example.com");
  EXPECT_TRUE(std::get<AuthSignedOut>(state).hasPriorLogin);
  // The refused token is removed too, so the next start doesn't try it again.
  EXPECT_FALSE(world.bundle().contains(std::string(userPrefix) + ".refreshToken"));
}

// The service needs 2000 ms to answer while the restore may take 100 ms. An error seen within the
// 1500 ms window can therefore only come from the limit and not from a late reply.
TEST_F(AuthServiceTest, SlowRestoreEndsInErrorAtTheLimit) {
  world.service.tokenLifetime = -60;
  act(notifier().signIn("ann@example.com", "Secret123"));
  world.service.delay = std::chrono::milliseconds(2000);
  restart({authRestoreLimitProvider.overrideWithValue(std::chrono::milliseconds(100))});
  QElapsedTimer clock;
  clock.start();
  // Polls without waiting for events, so the loop ends close to the moment the state changes.
  while (container->read(authStateProvider).isLoading() && clock.elapsed() < 1500) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_TRUE(container->read(authStateProvider).hasError());
  EXPECT_LT(clock.elapsed(), 1500);
}

// The keyring starts failing only after a good sign-in, so there is a session to restore that
// can't be read.
TEST_F(AuthServiceTest, WithoutAKeyringRestoreEndsSignedOutAndSignInFails) {
  act(notifier().signIn("ann@example.com", "Secret123"));
  world.keyring->failing = true;
  restart();
  const AuthState restored = settledState();
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(restored)) << errorOf(restored);
  // The last e-mail lives in the same keyring, so it can't be offered either.
  EXPECT_FALSE(std::get<AuthSignedOut>(restored).lastEmail);
  // The password is right, but a session that can't be stored must not count as signed in.
  const AuthState signIn = act(notifier().signIn("ann@example.com", "Secret123"));
  EXPECT_TRUE(std::holds_alternative<AuthError>(signIn));
}

TEST_F(AuthServiceTest, SignOutForgetsTheTokensAndKeepsTheLastEmail) {
  act(notifier().signIn("ann@example.com", "Secret123"));
  // Planted directly in the keyring beside the bundle, since signing in doesn't write this item.
  world.keyring->items["auth.idToken"] = "old";
  const AuthState state = act(notifier().signOut());
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(state));
  EXPECT_EQ(std::get<AuthSignedOut>(state).lastEmail, "ann@example.com");
  EXPECT_TRUE(std::get<AuthSignedOut>(state).hasPriorLogin);
  // Compares the whole bundle, so a leftover token or user record would fail the test as well.
  EXPECT_EQ(world.bundle(), (engine::Json{{"auth.email", "ann@example.com"}, {"auth.hasPriorLogin", "true"}}));
  EXPECT_EQ(world.keyring->items.count("auth.idToken"), 0u);
  // After another start there must be nothing left from which to restore the session.
  restart();
  EXPECT_TRUE(std::holds_alternative<AuthSignedOut>(settledState()));
}

// Goes from no user, through a wrong current password and a service limit, to success; each
// refusal must leave the session usable for the next try.
TEST_F(AuthServiceTest, ChangePassword) {
  EXPECT_EQ(errorOf(answer(service().changePassword("Secret123", "Newpass123"))), "You're not signed in.");
  act(notifier().signIn("ann@example.com", "Secret123"));
  EXPECT_EQ(errorOf(answer(service().changePassword("Wrong1234", "Newpass123"))), "Current password is incorrect.");
  world.service.failNext["ChangePassword"] = "LimitExceededException";
  EXPECT_EQ(errorOf(answer(service().changePassword("Secret123", "Newpass123"))),
            "Too many attempts. Please wait before trying again.");
  EXPECT_TRUE(std::holds_alternative<AuthPasswordChanged>(answer(service().changePassword("Secret123", "Newpass123"))));
  EXPECT_TRUE(world.service.passwordOpens("ann@example.com", "Newpass123"));
  // The state still says signed in, because the calls went to the service and the change keeps the
  // session.
  EXPECT_TRUE(std::holds_alternative<AuthSignedIn>(container->read(authStateProvider).value()));
}

// The pool id is malformed, so the validation reports an error and the service is built without a
// pool.
TEST(AuthServiceUnavailableTest, InvalidBackendSettingsAnswerEveryActionWithTheUnavailableMessage) {
  AccountWorld world;
  auto container = world.start({backendSettingsProvider.overrideWithValue(
      std::map<std::string, std::string>{{"TAVORIN_CHANNEL", "staging"},
                                         {"TAVORIN_COGNITO_USER_POOL_ID", "nope"},
                                         {"TAVORIN_COGNITO_CLIENT_ID", "testclient123"}})});
  const auto watch = container->listen(authStateProvider, [](const auto&, const auto&) {});
  const AuthState restored = waitForOutcome(container->readFuture(authStateProvider)).value();
  ASSERT_TRUE(std::holds_alternative<AuthSignedOut>(restored));
  // With no pool there is no storage to ask, so neither an e-mail nor a prior login is known.
  EXPECT_FALSE(std::get<AuthSignedOut>(restored).lastEmail);
  EXPECT_FALSE(std::get<AuthSignedOut>(restored).hasPriorLogin);
  AuthService& service = *container->read(authServiceProvider);
  const std::string unavailable =
      "Account services are unavailable in this build. You can continue with a local session.";
  // Covers each operation that answers with an AuthState; signing out and the plain getters have
  // no message to check.
  const std::vector<AuthState> answers = {
      waitForOutcome(service.signIn("a@b.co", "Secret123")).value(),
      waitForOutcome(service.signUp("a@b.co", "Secret123")).value(),
      waitForOutcome(service.confirmSignUp("a@b.co", "1")).value(),
      waitForOutcome(service.requestPasswordReset("a@b.co")).value(),
      waitForOutcome(service.confirmPasswordReset("a@b.co", "1", "Secret123")).value(),
      waitForOutcome(service.changePassword("Secret123", "Secret456")).value(),
  };
  for (const AuthState& state : answers) {
    ASSERT_TRUE(std::holds_alternative<AuthError>(state));
    EXPECT_EQ(std::get<AuthError>(state).message, unavailable);
  }
  // The refusal must come before anything is sent to the service.
  EXPECT_TRUE(world.service.requests.empty());
}

// The pool refuses an unencrypted endpoint on a host that isn't local, and the provider turns that
// exception into a service without a pool.
TEST(AuthServiceUnavailableTest, PlainHttpToAnotherHostLeavesTheServicesOff) {
  AccountWorld world;
  auto container = world.start({identityServiceEndpointProvider.overrideWithValue(
      std::optional<QUrl>(QUrl(QStringLiteral("http://identity.example.com/"))))});
  EXPECT_FALSE(container->read(authServiceProvider)->isAvailable());
}

}  // namespace
}  // namespace kestrova::app
