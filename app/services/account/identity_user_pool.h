#pragma once

#include <qcoro/qcorotask.h>

#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

#include "app/services/account/identity_session.h"
#include "app/services/account/secure_cognito_storage.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The client of the identity service's user pool: JSON requests posted to one endpoint, the
// operation named by the "X-Amz-Target" header. A refusal throws IdentityServiceError with the
// service's code; no usable answer throws IdentityConnectionError. Lives on the main thread.
class IdentityUserPool {
 public:
  // The region is the part of the pool id before "_". Refuses an endpoint that is neither https
  // nor http to 127.0.0.1 with an ArgumentError.
  IdentityUserPool(std::string userPoolId, std::string clientId, std::shared_ptr<SecureCognitoStorage> storage,
                   QUrl endpoint);

  // The service's address for a pool: https://cognito-idp.REGION.amazonaws.com/.
  static QUrl endpointFor(const std::string& userPoolId);

  const std::string& clientId() const { return clientId_; }
  SecureCognitoStorage& storage() const { return *storage_; }
  // The storage key naming the last user who signed in.
  std::string lastAuthUserKey() const;

  // Registers a user with the one attribute "email".
  QCoro::Task<void> signUp(std::string username, std::string password, std::string email);

  // Posts `body` to the operation and returns the answer's JSON object.
  QCoro::Task<engine::Json> call(std::string operation, engine::Json body);

 private:
  std::string userPoolId_;
  std::string clientId_;
  std::shared_ptr<SecureCognitoStorage> storage_;
  QUrl endpoint_;
  QNetworkAccessManager network_;
};

// One user of the pool, named by the e-mail. Its tokens live in the pool's storage under
// keyPrefix() + ".idToken", ".accessToken", ".refreshToken" and ".clockDrift".
class IdentityUser {
 public:
  IdentityUser(std::string username, std::shared_ptr<IdentityUserPool> pool)
      : username_(std::move(username)), pool_(std::move(pool)) {}

  const std::string& username() const { return username_; }
  std::string keyPrefix() const;

  // The secure remote password exchange; the session is not stored.
  QCoro::Task<IdentitySession> authenticate(std::string password);
  QCoro::Task<void> confirmRegistration(std::string code);
  QCoro::Task<void> forgotPassword();
  QCoro::Task<void> confirmPassword(std::string code, std::string newPassword);
  // Fresh identity and access tokens; the refresh token stays.
  QCoro::Task<IdentitySession> refreshSession(std::string refreshToken);
  // The stored session, refreshed and stored again when it has expired.
  QCoro::Task<IdentitySession> getSession();
  QCoro::Task<void> changePassword(const IdentitySession& session, std::string currentPassword,
                                   std::string newPassword);

  // The stored tokens; the clock drift reads as 0 when missing or unreadable.
  IdentitySession cachedSession() const;
  // Stores the session's tokens and names this user as the last one.
  void cacheSession(const IdentitySession& session) const;
  // Forgets this user's tokens and the last-user key.
  void clearCachedTokens() const;
  // Sign-out on this device only; no token is revoked at the service.
  void signOut() const { clearCachedTokens(); }

 private:
  std::string username_;
  std::shared_ptr<IdentityUserPool> pool_;
};

}  // namespace kestrova::app
