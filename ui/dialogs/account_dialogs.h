#pragma once

#include <QDialog>

#include "app/reactive/provider_container.h"
#include "ui/dialogs/auth_widgets.h"

namespace kestrova::ui {

// The sign-in dialog: the sign-in form, started with the signed-in or the last e-mail, closed by
// a successful sign-in, by Escape or by a click outside. Opened with open(); returned so a
// caller can wait for finished().
QDialog* showAuthDialog(QWidget* context, app::reactive::ProviderContainer& container);

// The signed-in account: its e-mail, "Change password", "Close" and "Sign out".
QDialog* showAccountDialog(QWidget* context, app::reactive::ProviderContainer& container);

QDialog* showChangePasswordDialog(QWidget* context, app::reactive::ProviderContainer& container);

// Changes the password straight through the account service; the account state is untouched.
// A failure stays in the dialog's banner; success closes it with "Password changed.".
class ChangePasswordDialog : public QDialog {
  Q_OBJECT

 public:
  ChangePasswordDialog(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void submit();
  void render();

  app::reactive::ProviderContainer& container_;
  FormField* current_;
  FormField* next_;
  FormField* confirm_;
  AuthErrorBanner* banner_;
  PrimaryButton* submit_;
  QPushButton* cancel_;
  bool submitting_ = false;
  std::optional<QString> error_;
};

}  // namespace kestrova::ui
