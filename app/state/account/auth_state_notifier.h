#pragma once

#include <chrono>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/account/auth_state.h"

namespace kestrova::app {

// The account state the account screens watch. Its build restores the stored session within
// the restore limit; a restore that takes longer leaves the state in error (no retry). Each
// action goes through loading to the AuthState its service operation answers.
class AuthStateNotifier : public reactive::AsyncNotifier<AuthState> {
 public:
  QCoro::Task<AuthState> build(reactive::Ref& ref) override;

  QCoro::Task<void> signIn(std::string email, std::string password);
  QCoro::Task<void> signUp(std::string email, std::string password);
  QCoro::Task<void> confirmSignUp(std::string email, std::string code);
  QCoro::Task<void> requestPasswordReset(std::string email);
  QCoro::Task<void> confirmPasswordReset(std::string email, std::string code, std::string newPassword);
  // Ends signed out with the last e-mail and the prior-login flag, whatever fails on the way.
  QCoro::Task<void> signOut();

 private:
  template <typename Operation>
  QCoro::Task<void> run(Operation operation);
};

// How long the restore at start may take: 10 seconds.
extern const reactive::Provider<std::chrono::milliseconds> authRestoreLimitProvider;
// Disposed when nothing watches it.
extern const reactive::AsyncNotifierProvider<AuthStateNotifier> authStateProvider;

}  // namespace kestrova::app
