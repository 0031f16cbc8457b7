/*
 * Keeps the button in step with the sign-in state: each change calls render(), which rereads the
 * state and stores the outcome in signedIn_. A click chooses its dialog by that flag, so the
 * dialog matches the icon on show. The container is held by reference and must outlive the button.
 */
#include "ui/shell/account_button.h"

#include "app/state/account/auth_state_notifier.h"
#include "ui/dialogs/account_dialogs.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

AccountButton::AccountButton(app::reactive::ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), container_(container) {
  setObjectName(QStringLiteral("account-button"));
  setIconSize(QSize(18, 18));
  setMinimumSize(46, 44);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  subscription_ = container_.listen(app::authStateProvider, [this](const auto&, const auto&) { render(); });
  connect(this, &QToolButton::clicked, this, [this] {
    if (signedIn_) {
      showAccountDialog(this, container_);
    } else {
      showAuthDialog(this, container_);
    }
  });
  // The first render is made by hand, without waiting for a change.
  render();
}

void AccountButton::render() {
  const auto state = container_.read(app::authStateProvider);
  const app::AuthState* value = state.valueOrNull();
  // With no value yet, the button counts as signed out.
  signedIn_ = value && std::holds_alternative<app::AuthSignedIn>(*value);
  setIcon(ui::icon(signedIn_ ? IconName::accountFilled : IconName::account, QPalette::WindowText, 18));
  setToolTip(signedIn_ ? QStringLiteral("Account") : QStringLiteral("Sign in"));
  setAccessibleName(toolTip());
}

}  // namespace kestrova::ui
