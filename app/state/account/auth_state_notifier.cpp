/*
 * Restores the stored account session at start and turns each account action into a state change.
 * build races the restore against a time limit through a shared outcome record and a timer signal.
 * The sign-in, sign-up, confirmation and reset actions share one helper that publishes loading,
 * awaits the service and publishes its answer; signing out has its own path because it must end
 * signed out even when the service throws. Before publishing a result, both paths check that the
 * notifier is still live.
 */
#include "app/state/account/auth_state_notifier.h"

#include <qcoro/qcorosignal.h>

#include <QTimer>

#include "app/state/account/auth_service.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

// The restore's answer, once it has one; `settled` fires to wake the waiting build.
struct RestoreOutcome {
  std::optional<AuthState> state;
  std::exception_ptr failure;
  QTimer settled;
};

// A failing token read is left to the caller, while failing reads of the last e-mail or the
// prior-login flag only fall back to none and false. A missing token means signed out; a token
// without an e-mail gives an empty e-mail.
QCoro::Task<AuthState> restore(std::shared_ptr<AuthService> service) {
  const std::optional<std::string> token = co_await service->getIdToken();
  std::optional<std::string> lastEmail;
  try {
    lastEmail = service->getLastEmail();
  } catch (...) {
    lastEmail = std::nullopt;
  }
  if (!token) {
    bool prior = false;
    try {
      prior = service->hasPriorLogin();
    } catch (...) {
      prior = false;
    }
    co_return AuthSignedOut{lastEmail, prior};
  }
  co_return AuthSignedIn{token, lastEmail.value_or("")};
}

}  // namespace

QCoro::Task<AuthState> AuthStateNotifier::build(reactive::Ref& ref) {
  const std::shared_ptr<AuthService> service = ref.watch(authServiceProvider);
  const std::chrono::milliseconds limit = ref.watch(authRestoreLimitProvider);
  // The restore runs on; whichever comes first, its answer or the limit, decides.
  auto outcome = std::make_shared<RestoreOutcome>();
  // Both callbacks share ownership of the record, so an answer arriving after the limit still has
  // somewhere to be written once build has ended.
  outcome->settled.setSingleShot(true);
  restore(service).then(
      [outcome](AuthState state) {
        outcome->state = std::move(state);
        // A zero timeout fires from the event loop, so build resumes there and not inside this
        // callback.
        outcome->settled.start(0);
      },
      [outcome](const std::exception& error) {
        outcome->failure = std::make_exception_ptr(engine::StateError(error.what()));
        outcome->settled.start(0);
      });
  // A restore that answered before this point is not waited for. When the wait times out, both
  // fields stay empty and the StateError below is thrown.
  if (!outcome->state && !outcome->failure) co_await qCoro(&outcome->settled, &QTimer::timeout, limit);
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  if (!outcome->state) throw engine::StateError("The account session was not restored in time");
  co_return *outcome->state;
}

// The lambdas passed in borrow the caller's parameters; the caller awaits this task, so its
// coroutine frame keeps them alive until the operation ends.
template <typename Operation>
QCoro::Task<void> AuthStateNotifier::run(Operation operation) {
  const std::shared_ptr<AuthService> service = ref().read(authServiceProvider);
  setState(reactive::AsyncValue<AuthState>::loadingAfter(state()));
  AuthState next = co_await operation(*service);
  if (isLive()) setState(reactive::AsyncValue<AuthState>::data(std::move(next)));
}

QCoro::Task<void> AuthStateNotifier::signIn(std::string email, std::string password) {
  co_await run([&](AuthService& service) { return service.signIn(email, password); });
}

QCoro::Task<void> AuthStateNotifier::signUp(std::string email, std::string password) {
  co_await run([&](AuthService& service) { return service.signUp(email, password); });
}

QCoro::Task<void> AuthStateNotifier::confirmSignUp(std::string email, std::string code) {
  co_await run([&](AuthService& service) { return service.confirmSignUp(email, code); });
}

QCoro::Task<void> AuthStateNotifier::requestPasswordReset(std::string email) {
  co_await run([&](AuthService& service) { return service.requestPasswordReset(email); });
}

QCoro::Task<void> AuthStateNotifier::confirmPasswordReset(std::string email, std::string code,
                                                          std::string newPassword) {
  co_await run([&](AuthService& service) { return service.confirmPasswordReset(email, code, newPassword); });
}

QCoro::Task<void> AuthStateNotifier::signOut() {
  const std::shared_ptr<AuthService> service = ref().read(authServiceProvider);
  setState(reactive::AsyncValue<AuthState>::loadingAfter(state()));
  try {
    co_await service->signOut();
  } catch (...) {
    // Signing out never fails towards the user: the state ends signed out regardless.
  }
  std::optional<std::string> lastEmail;
  bool prior = false;
  try {
    lastEmail = service->getLastEmail();
  } catch (...) {
    lastEmail = std::nullopt;
  }
  try {
    prior = service->hasPriorLogin();
  } catch (...) {
    prior = false;
  }
  if (isLive()) setState(reactive::AsyncValue<AuthState>::data(AuthSignedOut{lastEmail, prior}));
}

const reactive::Provider<std::chrono::milliseconds> authRestoreLimitProvider(
    "authRestoreLimitProvider", [](reactive::Ref&) { return std::chrono::milliseconds(std::chrono::seconds(10)); });

const reactive::AsyncNotifierProvider<AuthStateNotifier> authStateProvider("authStateProvider");

}  // namespace kestrova::app
