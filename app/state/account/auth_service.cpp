/*
 * Runs the account operations against the identity service and turns their outcomes into AuthState
 * values. An operation first checks for a pool, then works through an IdentityUser made for the
 * e-mail; service errors are mapped by their code, and other exceptions mostly become the
 * connection message. Sign-in stores the session and the last e-mail in the pool's storage, from
 * which restoring a session, changing a password after a restart and signing out find the user
 * again. The providers at the end build the service from the backend settings and the secure
 * store.
 */
#include "app/state/account/auth_service.h"

#include "app/services/account/account_messages.h"
#include "app/services/account/identity_errors.h"
#include "app/services/account/json_web_token.h"
#include "app/services/account/keychain_item_store.h"
#include "app/services/backend_config.h"
#include "engine/base/text.h"

namespace kestrova::app {
namespace {

constexpr const char* lastEmailKey = "auth.email";
constexpr const char* priorLoginKey = "auth.hasPriorLogin";
// Read by getIdToken as a last resort and removed by signOut; nothing here writes it.
constexpr const char* legacyIdTokenItem = "auth.idToken";

AuthState unavailable() {
  return AuthError{accountUnavailableMessage};
}
AuthState connectionFailure() {
  return AuthError{accountConnectionMessage};
}

}  // namespace

std::shared_ptr<IdentityUser> AuthService::makeUser(const std::string& email) const {
  return std::make_shared<IdentityUser>(email, pool_);
}

QCoro::Task<AuthState> AuthService::signIn(std::string email, std::string password) {
  if (!pool_) co_return unavailable();
  // Keeps the service alive while the coroutine is suspended, even if its other owners let go. The
  // service must therefore be owned by a shared_ptr, otherwise this call throws.
  const auto self = shared_from_this();
  const std::string trimmed = engine::trim(email);
  try {
    const auto user = makeUser(trimmed);
    // Later calls to changePassword and signOut use this object before they look in storage.
    pendingUser_ = user;
    const IdentitySession session = co_await user->authenticate(std::move(password));
    // Storing happens inside the try, so a session that can't be written is answered as an error
    // and not as signed in.
    user->cacheSession(session);
    rememberSignIn(trimmed);
    co_return AuthSignedIn{session.idToken, trimmed};
  } catch (const IdentityServiceError& error) {
    // An unknown e-mail answers like a wrong password, so a sign-in never tells whether an
    // account exists.
    co_return AuthError{
        generalAccountErrorMessage(error.code() == "UserNotFoundException" ? "NotAuthorizedException" : error.code())};
  } catch (...) {
    co_return connectionFailure();
  }
}

// Success leaves nobody signed in and stores nothing: the answer only carries the trimmed e-mail
// for the confirmation step.
QCoro::Task<AuthState> AuthService::signUp(std::string email, std::string password) {
  if (!pool_) co_return unavailable();
  const auto self = shared_from_this();
  const std::string trimmed = engine::trim(email);
  try {
    co_await pool_->signUp(trimmed, std::move(password), trimmed);
    co_return AuthConfirmationRequired{trimmed};
  } catch (const IdentityServiceError& error) {
    co_return AuthError{generalAccountErrorMessage(error.code())};
  } catch (...) {
    co_return connectionFailure();
  }
}

QCoro::Task<AuthState> AuthService::confirmSignUp(std::string email, std::string code) {
  if (!pool_) co_return unavailable();
  const auto self = shared_from_this();
  try {
    co_await makeUser(engine::trim(email))->confirmRegistration(std::move(code));
    // Answers with no last e-mail and no prior login, without asking the storage; signing in is a
    // separate step.
    co_return AuthSignedOut{std::nullopt, false};
  } catch (const IdentityServiceError& error) {
    co_return AuthError{generalAccountErrorMessage(error.code())};
  } catch (...) {
    co_return connectionFailure();
  }
}

QCoro::Task<AuthState> AuthService::requestPasswordReset(std::string email) {
  if (!pool_) co_return unavailable();
  const auto self = shared_from_this();
  const std::string trimmed = engine::trim(email);
  // The failure is kept outside the try so that an unknown e-mail and a real success go on to the
  // very same answer below.
  std::optional<std::string> failure;
  try {
    co_await makeUser(trimmed)->forgotPassword();
  } catch (const IdentityServiceError& error) {
    // An unknown e-mail answers like a success, so the answer never tells whether an account exists.
    if (error.code() != "UserNotFoundException") failure = passwordResetErrorMessage(error.code());
  } catch (...) {
    failure = accountConnectionMessage;
  }
  if (failure) co_return AuthError{*failure};
  // hasPriorLogin reads the storage, which can throw, so it needs its own try after the service
  // call.
  try {
    co_return AuthSignedOut{trimmed, hasPriorLogin()};
  } catch (...) {
    co_return connectionFailure();
  }
}

QCoro::Task<AuthState> AuthService::confirmPasswordReset(std::string email, std::string code, std::string newPassword) {
  if (!pool_) co_return unavailable();
  const auto self = shared_from_this();
  const std::string trimmed = engine::trim(email);
  try {
    // The code is trimmed because it may be pasted with spaces; the password goes on unchanged,
    // since spaces may belong to it.
    co_await makeUser(trimmed)->confirmPassword(engine::trim(code), std::move(newPassword));
    co_return AuthSignedOut{trimmed, hasPriorLogin()};
  } catch (const IdentityServiceError& error) {
    co_return AuthError{passwordResetErrorMessage(error.code())};
  } catch (...) {
    co_return connectionFailure();
  }
}

QCoro::Task<AuthState> AuthService::changePassword(std::string currentPassword, std::string newPassword) {
  if (!pool_) co_return unavailable();
  const auto self = shared_from_this();
  // After a sign-in in this process the kept user serves; after a restart there is none, and the
  // user is rebuilt from storage.
  std::shared_ptr<IdentityUser> user = pendingUser_;
  if (!user) {
    try {
      user = currentUserFromStorage();
    } catch (...) {
      co_return connectionFailure();
    }
  }
  if (!user) co_return AuthError{notSignedInMessage};
  try {
    // The change needs a session, so it is fetched first; a failure here is answered through the
    // same handlers as a failed change.
    const IdentitySession session = co_await user->getSession();
    co_await user->changePassword(session, std::move(currentPassword), std::move(newPassword));
    co_return AuthPasswordChanged{};
  } catch (const IdentityServiceError& error) {
    co_return AuthError{changePasswordErrorMessage(error.code())};
  } catch (...) {
    co_return connectionFailure();
  }
}

QCoro::Task<void> AuthService::signOut() {
  if (!pool_) {
    secureStore_->remove(legacyIdTokenItem);
    co_return;
  }
  // Nothing is awaited from here on, so unlike the other operations this one needs no reference to
  // itself.
  std::shared_ptr<IdentityUser> user = pendingUser_;
  if (!user) {
    try {
      user = currentUserFromStorage();
    } catch (...) {
      user = nullptr;
    }
  }
  if (user) {
    try {
      user->signOut();
    } catch (...) {
      // If the full sign-out fails, at least the cached tokens are dropped, so that a restart
      // doesn't restore the session.
      try {
        user->clearCachedTokens();
      } catch (...) {
        // The keyring is gone; nothing more can be forgotten.
      }
    }
  }
  // Without this changePassword would still find the signed-out user.
  pendingUser_.reset();
  try {
    secureStore_->remove(legacyIdTokenItem);
  } catch (...) {
    // Only older versions wrote this item.
  }
}

// Tries two sources in separate blocks, so a failing restore still leaves the older stored token a
// chance.
QCoro::Task<std::optional<std::string>> AuthService::getIdToken() {
  if (!pool_) co_return std::nullopt;
  const auto self = shared_from_this();
  try {
    const std::optional<IdentitySession> session = co_await restoreSession();
    // A cached session was already checked by restoreSession, but a refreshed one is checked for
    // expiry only here.
    if (session && session->isValid(engine::DateTime::now())) co_return session->idToken;
  } catch (...) {
    // An unreadable keyring restores no session.
  }
  try {
    const std::optional<std::string> stored = pool_->storage().getItem(legacyIdTokenItem);
    if (stored && !isJsonWebTokenExpired(*stored, engine::DateTime::now())) co_return stored;
  } catch (...) {
    // As above.
  }
  co_return std::nullopt;
}

std::optional<std::string> AuthService::getLastEmail() {
  if (!pool_) return std::nullopt;
  std::optional<std::string> email = pool_->storage().getItem(lastEmailKey);
  if (!email || engine::trim(*email).empty()) return std::nullopt;
  // Returned as stored; the trim above only tests for blank text, so callers that need a clean
  // address trim it themselves.
  return email;
}

bool AuthService::hasPriorLogin() {
  if (!pool_) return false;
  // A stored e-mail counts as a prior login even when the flag is absent.
  return pool_->storage().getItem(priorLoginKey) == "true" || getLastEmail().has_value();
}

// Prefers the identity client's own record of the last user and falls back to the remembered
// e-mail. Null means nobody is known; storage errors pass to the caller.
std::shared_ptr<IdentityUser> AuthService::currentUserFromStorage() {
  if (!pool_) return nullptr;
  if (const auto last = pool_->storage().getItem(pool_->lastAuthUserKey()); last && !engine::trim(*last).empty()) {
    return makeUser(engine::trim(*last));
  }
  if (const auto email = getLastEmail()) return makeUser(engine::trim(*email));
  return nullptr;
}

// Uses the cached session while it is valid, otherwise trades its refresh token for a new one. It
// holds no reference to the service itself and relies on the one taken by getIdToken.
QCoro::Task<std::optional<IdentitySession>> AuthService::restoreSession() {
  const std::shared_ptr<IdentityUser> user = currentUserFromStorage();
  if (!user) co_return std::nullopt;
  const IdentitySession cached = user->cachedSession();
  if (!cached.idToken.empty() && !cached.accessToken.empty()) {
    try {
      if (cached.isValid(engine::DateTime::now())) {
        rememberRestored(*user, cached);
        co_return cached;
      }
    } catch (...) {
      // Falls through to the refresh.
    }
  }
  if (cached.refreshToken.empty()) co_return std::nullopt;
  std::optional<std::string> rejectedCode;
  try {
    const IdentitySession fresh = co_await user->refreshSession(cached.refreshToken);
    user->cacheSession(fresh);
    rememberRestored(*user, fresh);
    co_return fresh;
  } catch (const IdentityServiceError& error) {
    rejectedCode = error.code();
  } catch (...) {
    // A failure without a service code, such as a lost connection, proves nothing about the
    // refresh token, so the tokens stay for a later attempt.
    co_return std::nullopt;
  }
  // Only these two codes discard the tokens; after another service error they stay stored.
  if (rejectedCode == "NotAuthorizedException" || rejectedCode == "RefreshTokenReuseException") {
    try {
      user->clearCachedTokens();
    } catch (...) {
      // The tokens stay; the next restore asks again.
    }
  }
  co_return std::nullopt;
}

// Needs a pool; callers reach it only after having one.
void AuthService::rememberSignIn(const std::string& email) {
  pool_->storage().setItem(lastEmailKey, email);
  pool_->storage().setItem(priorLoginKey, "true");
}

// The token's e-mail claim wins over the user name; a token that can't be read, or a claim that is
// missing, blank or not text, leaves the user name. If that is blank too, the remembered e-mail
// isn't overwritten.
void AuthService::rememberRestored(const IdentityUser& user, const IdentitySession& session) {
  std::string email = user.username();
  if (const auto claims = jsonWebTokenClaims(session.idToken)) {
    const auto claim = claims->find("email");
    if (claim != claims->end() && claim->is_string() && !engine::trim(claim->get<std::string>()).empty()) {
      email = engine::trim(claim->get<std::string>());
    }
  }
  if (!engine::trim(email).empty()) rememberSignIn(email);
}

const reactive::Provider<std::map<std::string, std::string>> backendSettingsProvider("backendSettingsProvider",
                                                                                     [](reactive::Ref&) {
                                                                                       return BackendConfig::settings();
                                                                                     });

const reactive::Provider<std::optional<QUrl>> identityServiceEndpointProvider(
    "identityServiceEndpointProvider", [](reactive::Ref&) -> std::optional<QUrl> { return std::nullopt; });

const reactive::Provider<std::shared_ptr<SecureItemStore>> secureItemStoreProvider(
    "secureItemStoreProvider",
    [](reactive::Ref&) -> std::shared_ptr<SecureItemStore> { return std::make_shared<KeychainItemStore>(); });

const reactive::Provider<std::shared_ptr<AuthService>> authServiceProvider(
    "authServiceProvider", [](reactive::Ref& ref) {
      const std::map<std::string, std::string> settings = ref.watch(backendSettingsProvider);
      const std::shared_ptr<SecureItemStore> store = ref.watch(secureItemStoreProvider);
      std::shared_ptr<IdentityUserPool> pool;
      // The lookups below throw on a missing key, so they rely on the validation to report one.
      if (BackendConfigValidation::validate(settings).errors.empty()) {
        const std::string poolId = settings.at("TAVORIN_COGNITO_USER_POOL_ID");
        const QUrl endpoint =
            ref.watch(identityServiceEndpointProvider).value_or(IdentityUserPool::endpointFor(poolId));
        try {
          pool = std::make_shared<IdentityUserPool>(poolId, settings.at("TAVORIN_COGNITO_CLIENT_ID"),
                                                    std::make_shared<SecureCognitoStorage>(store), endpoint);
        } catch (const engine::ArgumentError&) {
          // An address that is neither https nor local leaves the account services off.
        }
      }
      // The service is built even without a pool, so users of the provider get an object that
      // answers "unavailable" and not a null pointer.
      return std::make_shared<AuthService>(pool, store);
    });

}  // namespace kestrova::app
