#pragma once

#include <qcoro/qcorotask.h>

#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/providers.h"
#include "app/services/account/identity_user_pool.h"
#include "app/services/account/secure_item_store.h"
#include "app/state/account/auth_state.h"

namespace kestrova::app {

// The account operations on top of the identity client: every outcome becomes an AuthState
// with the user's message, and nothing throws. The session lives in the pool's storage and is
// restored from there. Without a pool (no valid backend settings) every operation answers
// "Account services are unavailable in this build. …". Lives on the main thread.
class AuthService : public std::enable_shared_from_this<AuthService> {
 public:
  // `secureStore` is the app's secure storage, where the older "auth.idToken" item lives.
  AuthService(std::shared_ptr<IdentityUserPool> pool, std::shared_ptr<SecureItemStore> secureStore)
      : pool_(std::move(pool)), secureStore_(std::move(secureStore)) {}

  bool isAvailable() const { return pool_ != nullptr; }

  QCoro::Task<AuthState> signIn(std::string email, std::string password);
  QCoro::Task<AuthState> signUp(std::string email, std::string password);
  QCoro::Task<AuthState> confirmSignUp(std::string email, std::string code);
  QCoro::Task<AuthState> requestPasswordReset(std::string email);
  QCoro::Task<AuthState> confirmPasswordReset(std::string email, std::string code, std::string newPassword);
  QCoro::Task<AuthState> changePassword(std::string currentPassword, std::string newPassword);
  // Local only: forgets the user's tokens; the last e-mail and the prior-login flag stay.
  QCoro::Task<void> signOut();

  // The identity token of the restored session, else an unexpired stored "auth.idToken".
  QCoro::Task<std::optional<std::string>> getIdToken();
  // "auth.email" when not blank.
  std::optional<std::string> getLastEmail();
  bool hasPriorLogin();

 private:
  std::shared_ptr<IdentityUser> makeUser(const std::string& email) const;
  std::shared_ptr<IdentityUser> currentUserFromStorage();
  QCoro::Task<std::optional<IdentitySession>> restoreSession();
  void rememberSignIn(const std::string& email);
  void rememberRestored(const IdentityUser& user, const IdentitySession& session);

  std::shared_ptr<IdentityUserPool> pool_;
  std::shared_ptr<SecureItemStore> secureStore_;
  std::shared_ptr<IdentityUser> pendingUser_;
};

// The build's backend settings (BackendConfig::settings()); tests put their own.
extern const reactive::Provider<std::map<std::string, std::string>> backendSettingsProvider;
// Where the identity service is reached; absent means the pool's own region's address.
extern const reactive::Provider<std::optional<QUrl>> identityServiceEndpointProvider;
// The secure credential store: the system keyring.
extern const reactive::Provider<std::shared_ptr<SecureItemStore>> secureItemStoreProvider;
// Disposed when nothing watches it.
extern const reactive::Provider<std::shared_ptr<AuthService>> authServiceProvider;

}  // namespace kestrova::app
