/*
 * Opens the sign-in, account and change-password dialogs. Each show function returns at once with
 * a dialog that deletes itself on closing, so callbacks that may run later hold guarded pointers
 * or hang on another widget. The first two read the sign-in state once, when they open, and do not
 * follow it afterwards. The account dialog closes itself before it starts a password change or a
 * sign-out. ChangePasswordDialog keeps its progress in submitting_ and error_, which render turns
 * into what the user sees.
 */
#include "ui/dialogs/account_dialogs.h"

#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/services/account/account_validators.h"
#include "app/state/account/auth_service.h"
#include "app/state/account/auth_state_notifier.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/auth_form.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int accountDialogMaxWidth = 460;
constexpr int changePasswordWidth = 360;

// The dialog is deleted once closed, so a caller that keeps the pointer beyond that needs a
// QPointer.
QDialog* makeDialog(QWidget* context, const QString& key) {
  auto* dialog = new QDialog(context);
  dialog->setObjectName(key);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  return dialog;
}

// The dialog's body in a scroll area, so a short window can still reach every control.
void setScrollableBody(QDialog* dialog, QWidget* body) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(body);
  // The body follows the width of the scroll area. With no horizontal scroll bar, content wider
  // than that would be cut off, so only the height may overflow.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
  layout->addWidget(scroll);
}

// Made without a parent: the layout it is added to gives it one. The variant is a dynamic
// property, which a Qt style sheet can select on.
QPushButton* button(const QString& label, const QString& key, const char* variant) {
  auto* pushButton = new QPushButton(label);
  pushButton->setObjectName(key);
  pushButton->setProperty("variant", variant);
  return pushButton;
}

}  // namespace

// Fills in the address of the signed-in account, or else the last one used before signing out.
// While the state has no value yet, or the signed-in address is empty, the form gets none.
QDialog* showAuthDialog(QWidget* context, app::reactive::ProviderContainer& container) {
  std::optional<QString> initialEmail;
  const auto state = container.read(app::authStateProvider);
  if (const app::AuthState* value = state.valueOrNull()) {
    if (const auto* in = std::get_if<app::AuthSignedIn>(value); in && !in->email.empty()) {
      initialEmail = QString::fromStdString(in->email);
    } else if (const auto* out = std::get_if<app::AuthSignedOut>(value); out && out->lastEmail) {
      initialEmail = QString::fromStdString(*out->lastEmail);
    }
  }
  QDialog* dialog = makeDialog(context, QStringLiteral("auth-dialog"));
  // The form's callback may run after the user has closed the dialog; the guard is null by then
  // and the call does nothing.
  QPointer<QDialog> guard(dialog);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new AuthForm(container, initialEmail,
                                 [guard] {
                                   if (guard) guard->accept();
                                 }),
                    0, Qt::AlignHCenter | Qt::AlignTop);
  setScrollableBody(dialog, body);
  // The width includes the left and right margins that setScrollableBody adds.
  dialog->resize(360 + 2 * Spacing::xl + 20, 560);
  dialog->open();
  return dialog;
}

QDialog* showAccountDialog(QWidget* context, app::reactive::ProviderContainer& container) {
  // Stands in for the address when the state has no value, is not signed in or carries an empty
  // email.
  QString email = QStringLiteral("Signed in");
  const auto state = container.read(app::authStateProvider);
  if (const app::AuthState* value = state.valueOrNull()) {
    if (const auto* in = std::get_if<app::AuthSignedIn>(value); in && !in->email.empty()) {
      email = QString::fromStdString(in->email);
    }
  }
  QDialog* dialog = makeDialog(context, QStringLiteral("account-dialog"));
  dialog->setMaximumWidth(accountDialogMaxWidth);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  column->addWidget(makeHeading(QStringLiteral("Account")));
  auto* emailLine = plainLabel(email);
  emailLine->setObjectName(QStringLiteral("account-email"));
  column->addWidget(emailLine);
  auto* change = button(QStringLiteral("Change password"), QStringLiteral("account-change-password"), "text");
  column->addWidget(change, 0, Qt::AlignLeft);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* close = button(QStringLiteral("Close"), QStringLiteral("account-close"), "text");
  auto* signOut = button(QStringLiteral("Sign out"), QStringLiteral("account-sign-out"), "filled");
  row->addWidget(close);
  row->addWidget(signOut);
  column->addLayout(row);
  setScrollableBody(dialog, body);

  // The widget this dialog was opened from, which may itself be gone by the time a button is
  // clicked. The container is captured by reference and must outlive the dialog.
  QPointer<QWidget> origin(context);
  QObject::connect(change, &QPushButton::clicked, dialog, [dialog, origin, &container] {
    // Closing only schedules the deletion, so the captures can still be used below. The next
    // dialog gets the origin as its parent, not this closing one.
    dialog->close();
    if (origin) showChangePasswordDialog(origin, container);
  });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  // The task is tied to the origin widget, since this dialog is about to be deleted.
  QObject::connect(signOut, &QPushButton::clicked, dialog, [dialog, origin, &container] {
    dialog->close();
    // The sign-out ends signed out whatever fails; nothing waits for it here.
    QCoro::connect(container.notifier(app::authStateProvider)->signOut(), origin ? origin.data() : nullptr, [] {});
  });
  dialog->open();
  return dialog;
}

// `context` becomes the parent, which is also where the success message appears after the dialog
// has closed.
QDialog* showChangePasswordDialog(QWidget* context, app::reactive::ProviderContainer& container) {
  auto* dialog = new ChangePasswordDialog(container, context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

ChangePasswordDialog::ChangePasswordDialog(app::reactive::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("change-password-dialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
  column->setSpacing(Spacing::md);
  setFixedWidth(changePasswordWidth + 2 * Spacing::xl);
  column->addWidget(makeHeading(QStringLiteral("Change password")));
  current_ = new FormField(QStringLiteral("Current password"), QStringLiteral("current-password-field"), true);
  current_->setValidator([](const QString& text) -> std::optional<QString> {
    if (text.isEmpty()) return QStringLiteral("Current password is required");
    return std::nullopt;
  });
  next_ = new FormField(QStringLiteral("New password"), QStringLiteral("new-password-field"), true);
  next_->setValidator([](const QString& text) -> std::optional<QString> {
    // The validator returns a message for a password it rejects and nothing for one it accepts,
    // which is also what the field expects.
    const auto message = app::passwordValidator(text.toStdString());
    if (!message) return std::nullopt;
    return QString::fromStdString(*message);
  });
  confirm_ = new FormField(QStringLiteral("Confirm new password"), QStringLiteral("confirm-new-password-field"), true);
  // Reads the new password when validation runs, so submit compares the two texts as they stand
  // then.
  confirm_->setValidator([this](const QString& text) -> std::optional<QString> {
    if (text != next_->text()) return QStringLiteral("Passwords do not match");
    return std::nullopt;
  });
  column->addWidget(current_);
  column->addWidget(next_);
  column->addWidget(new PasswordRequirementsChecklist(next_->edit()));
  column->addWidget(confirm_);
  for (FormField* field : {current_, next_, confirm_}) {
    connect(field, &FormField::edited, this, [this] {
      // An edit clears the failure of the last attempt. Without one there is nothing to redraw, so
      // ordinary typing stops here.
      if (!error_) return;
      error_.reset();
      render();
    });
  }
  // Submitting from the last field takes the same route as the button.
  connect(confirm_, &FormField::submitted, this, &ChangePasswordDialog::submit);
  banner_ = new AuthErrorBanner;
  column->addWidget(banner_);
  submit_ = new PrimaryButton(QStringLiteral("Change password"), QStringLiteral("change-password-submit"));
  connect(submit_, &QPushButton::clicked, this, &ChangePasswordDialog::submit);
  column->addWidget(submit_);
  cancel_ = button(QStringLiteral("Cancel"), QStringLiteral("change-password-cancel"), "text");
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(cancel_, 0, Qt::AlignHCenter);
  render();
}

// Brings the widgets in line with error_ and submitting_, so it must run after every change to
// either. While a request is running, the fields and both buttons are disabled.
void ChangePasswordDialog::render() {
  banner_->setVisible(error_.has_value());
  banner_->setMessage(error_.value_or(QString()));
  for (QWidget* input : std::initializer_list<QWidget*>{current_, next_, confirm_, submit_, cancel_}) {
    input->setEnabled(!submitting_);
  }
  submit_->setBusy(submitting_);
}

void ChangePasswordDialog::submit() {
  // Keeps a second submit from sending another request while one is running.
  if (submitting_) return;
  error_.reset();
  bool valid = true;
  // validate() stands on the left so that it runs for every field and each can show its own
  // message; with `valid` first, the fields after a failing one would be skipped.
  for (FormField* field : {current_, next_, confirm_}) valid = field->validate() && valid;
  if (!valid) {
    render();
    return;
  }
  submitting_ = true;
  render();
  const std::shared_ptr<app::AuthService> service = container_.read(app::authServiceProvider);
  // The dialog is the context, so the handler does not run if it has been destroyed by then.
  // Capturing `service` keeps it alive until the answer arrives.
  QCoro::connect(service->changePassword(current_->text().toStdString(), next_->text().toStdString()), this,
                 [this, service](const app::AuthState& result) {
                   // On failure the dialog stays open with the typed text and can be submitted
                   // again. Any other state counts as success.
                   if (const auto* failure = std::get_if<app::AuthError>(&result)) {
                     submitting_ = false;
                     error_ = QString::fromStdString(failure->message);
                     render();
                     return;
                   }
                   // The parent is fetched before the dialog closes, and the message goes there
                   // because the dialog is on its way out. Without a parent no message is shown.
                   QWidget* host = parentWidget();
                   accept();
                   if (host) showSnackBar(host, QStringLiteral("Password changed."), 4000);
                 });
}

}  // namespace kestrova::ui
