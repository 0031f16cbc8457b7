#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/reactive/provider_container.h"
#include "app/reactive/subscription.h"
#include "ui/dialogs/auth_widgets.h"

namespace kestrova::ui {

// Where a new user heard of the app, as the optional question after sign-up asks it.
enum class HeardAboutChannel { search, reddit, forum, video, article, aiAssistant, friend_, other };

// The one form for signing in, creating an account, confirming it and resetting a forgotten
// password. Every request goes through the account state container, whose state it watches:
// disabled while loading, a failure in the banner, a sign-in reported to `onSignedIn`. In a
// build without account services the banner says so from the start.
class AuthForm : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { signIn, signUp, signUpConfirm, resetRequest, resetConfirm };

  AuthForm(app::reactive::ProviderContainer& container, std::optional<QString> initialEmail,
           std::function<void()> onSignedIn, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }

 private:
  void build();
  void render();
  void onStateChanged();
  void hideServerError();
  void setMode(Mode mode);
  bool validateVisible();
  bool isLoading() const;

  void submitCredentials();
  void submitConfirmation();
  void submitResetRequest();
  void submitResetConfirmation();
  void backToSignInFromReset();

  app::reactive::ProviderContainer& container_;
  std::function<void()> onSignedIn_;
  // False in a build without account services.
  bool servicesAvailable_;
  app::reactive::Subscription subscription_;
  Mode mode_ = Mode::signIn;
  bool serverErrorHidden_ = false;
  std::optional<QString> pendingEmail_;
  std::optional<QString> resetEmail_;
  std::optional<HeardAboutChannel> heardAbout_;

  QLabel* heading_ = nullptr;
  QLabel* prompt_ = nullptr;
  FormField* email_ = nullptr;
  FormField* password_ = nullptr;
  PasswordRequirementsChecklist* passwordChecklist_ = nullptr;
  FormField* confirmPassword_ = nullptr;
  FormField* code_ = nullptr;
  QWidget* heardAboutBox_ = nullptr;
  QComboBox* heardAboutField_ = nullptr;
  FormField* resetCode_ = nullptr;
  FormField* newPassword_ = nullptr;
  PasswordRequirementsChecklist* newPasswordChecklist_ = nullptr;
  FormField* confirmNewPassword_ = nullptr;
  AuthErrorBanner* banner_ = nullptr;
  PrimaryButton* primary_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QWidget* agreement_ = nullptr;
  QPushButton* forgot_ = nullptr;
  QPushButton* switchMode_ = nullptr;
  QPushButton* back_ = nullptr;
};

}  // namespace kestrova::ui
