/*
 * Runs sign-in, sign-up, e-mail confirmation and password reset as modes of one form. All widgets
 * are built once, and render() works out from the mode and the account state which of them show,
 * what they say and whether they are enabled. A submit method starts a request on the account
 * notifier and, when it ends, reads the state again to choose the next mode. Results also arrive
 * through the subscription, which reports a sign-in and brings up failures. The address being
 * confirmed or reset is kept apart from the e-mail field between steps.
 */
#include "ui/dialogs/auth_form.h"

#include <qcoro/qcorotask.h>

#include <QVBoxLayout>

#include <array>

#include "app/services/account/account_messages.h"
#include "app/services/account/account_validators.h"
#include "app/state/account/auth_service.h"
#include "app/state/account/auth_state_notifier.h"
#include "app/state/core/analytics_event_sink.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/policy_links.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int formWidth = 360;

// The channel is the word sent with the analytics event; the label is what the list shows.
struct HeardAboutEntry {
  HeardAboutChannel value;
  const char* channel;
  const char* label;
};

// The order must match HeardAboutChannel, because the list's row picks an entry here and
// submitConfirmation() later uses the enum value as an index. For example friend_ is 6 in the enum
// and entry 6 here.
constexpr std::array<HeardAboutEntry, 8> heardAboutEntries = {{
    {HeardAboutChannel::search, "search", "Web search"},
    {HeardAboutChannel::reddit, "reddit", "Reddit"},
    {HeardAboutChannel::forum, "forum", "Bogleheads or another forum"},
    {HeardAboutChannel::video, "video", "YouTube or a podcast"},
    {HeardAboutChannel::article, "article", "Blog, article or newsletter"},
    {HeardAboutChannel::aiAssistant, "ai_assistant", "AI assistant"},
    {HeardAboutChannel::friend_, "friend", "Friend, family or colleague"},
    {HeardAboutChannel::other, "other", "Somewhere else"},
}};

// Turns a validator's result into the form field's type; no text stays no text, which means the
// input is valid.
std::optional<QString> message(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return QString::fromStdString(*text);
}

QPushButton* textButton(const QString& label, const QString& key) {
  auto* button = new QPushButton(label);
  button->setObjectName(key);
  button->setProperty("variant", "text");
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// False as well when the state carries no value at all, so callers need no separate null check.
template <typename T>
bool holds(const app::reactive::AsyncValue<app::AuthState>& state) {
  const app::AuthState* value = state.valueOrNull();
  return value && std::holds_alternative<T>(*value);
}

}  // namespace

AuthForm::AuthForm(app::reactive::ProviderContainer& container, std::optional<QString> initialEmail,
                   std::function<void()> onSignedIn, QWidget* parent)
    : QWidget(parent),
      container_(container),
      onSignedIn_(std::move(onSignedIn)),
      servicesAvailable_(container.read(app::authServiceProvider)->isAvailable()) {
  setObjectName(QStringLiteral("auth-form"));
  setFixedWidth(formWidth);
  // The widgets must exist before the subscription and the first render(), since both lead to code
  // that uses them without a null check.
  build();
  if (initialEmail && !initialEmail->isEmpty()) email_->edit()->setText(*initialEmail);
  subscription_ = container_.listen(app::authStateProvider, [this](const auto&, const auto&) { onStateChanged(); });
  // Shows the state as it is when the form opens, without waiting for a change.
  render();
}

// Widgets are added in the order they appear on screen, including those that belong to other
// modes; render() hides what the current mode does not use.
void AuthForm::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  heading_ = makeHeading(QString());
  column->addWidget(heading_);
  prompt_ = plainLabel();
  prompt_->setObjectName(QStringLiteral("auth-prompt"));
  prompt_->setWordWrap(true);
  column->addWidget(prompt_);

  email_ = new FormField(QStringLiteral("Email"), QStringLiteral("email-field"), false);
  email_->setValidator([](const QString& text) { return message(app::emailValidator(text.toStdString())); });
  password_ = new FormField(QStringLiteral("Password"), QStringLiteral("password-field"), true);
  // Reads the mode at the time of checking. Sign-up applies the full password rules; sign-in asks
  // only for some text and leaves the judgement to the account service.
  password_->setValidator([this](const QString& text) -> std::optional<QString> {
    if (mode_ == Mode::signUp) return message(app::passwordValidator(text.toStdString()));
    if (text.isEmpty()) return QStringLiteral("Password is required");
    return std::nullopt;
  });
  passwordChecklist_ = new PasswordRequirementsChecklist(password_->edit());
  confirmPassword_ = new FormField(QStringLiteral("Confirm password"), QStringLiteral("confirm-password-field"), true);
  // Compares with the password as it stands when checked. Two empty fields match, so emptiness is
  // left to the password field's own validator.
  confirmPassword_->setValidator([this](const QString& text) -> std::optional<QString> {
    if (text != password_->text()) return QStringLiteral("Passwords do not match");
    return std::nullopt;
  });
  // Has no validator and is not part of validateVisible(): the code is judged by the account
  // service.
  code_ = new FormField(QStringLiteral("Confirmation code"), QStringLiteral("code-field"), false);

  heardAboutBox_ = new QWidget;
  auto* heardAboutColumn = new QVBoxLayout(heardAboutBox_);
  heardAboutColumn->setContentsMargins(0, 0, 0, 0);
  heardAboutColumn->setSpacing(Spacing::xs);
  heardAboutColumn->addWidget(plainLabel(QStringLiteral("How did you hear about us?")));
  heardAboutField_ = new QComboBox;
  heardAboutField_->setObjectName(QStringLiteral("heard-about-field"));
  for (const HeardAboutEntry& entry : heardAboutEntries) heardAboutField_->addItem(QString::fromUtf8(entry.label));
  // Starts with no row chosen, so an unanswered question stays apart from the first answer.
  heardAboutField_->setCurrentIndex(-1);
  // activated comes only from a choice by the user. Setting the row to -1 in code does not emit
  // it, so the lookup never gets -1, for which at() would throw.
  connect(heardAboutField_, &QComboBox::activated, this,
          [this](int index) { heardAbout_ = heardAboutEntries.at(static_cast<std::size_t>(index)).value; });
  heardAboutColumn->addWidget(heardAboutField_);
  auto* optional = plainLabel(QStringLiteral("Optional"));
  optional->setProperty("textRole", "small");
  heardAboutColumn->addWidget(optional);

  resetCode_ = new FormField(QStringLiteral("Verification code"), QStringLiteral("reset-code-field"), false);
  resetCode_->setValidator([](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return QStringLiteral("Verification code is required");
    return std::nullopt;
  });
  newPassword_ = new FormField(QStringLiteral("New password"), QStringLiteral("reset-password-field"), true);
  newPassword_->setValidator([](const QString& text) { return message(app::passwordValidator(text.toStdString())); });
  newPasswordChecklist_ = new PasswordRequirementsChecklist(newPassword_->edit());
  confirmNewPassword_ =
      new FormField(QStringLiteral("Confirm new password"), QStringLiteral("reset-confirm-password-field"), true);
  confirmNewPassword_->setValidator([this](const QString& text) -> std::optional<QString> {
    if (text != newPassword_->text()) return QStringLiteral("Passwords do not match");
    return std::nullopt;
  });

  // The order of this list is the order on screen, and the checklists and the optional question go
  // directly below the field they belong to. An edit in any of these fields hides the last server
  // error, which no longer fits the input.
  for (FormField* field : {email_, password_, confirmPassword_, code_, resetCode_, newPassword_, confirmNewPassword_}) {
    connect(field, &FormField::edited, this, &AuthForm::hideServerError);
    column->addWidget(field);
    if (field == password_) column->addWidget(passwordChecklist_);
    if (field == code_) column->addWidget(heardAboutBox_);
    if (field == newPassword_) column->addWidget(newPasswordChecklist_);
  }
  // Submitting from a field starts the request only where that field is the last one of the mode.
  // In sign-up the password is followed by its confirmation, so only the latter submits.
  connect(password_, &FormField::submitted, this, [this] {
    if (mode_ == Mode::signIn) submitCredentials();
  });
  connect(confirmPassword_, &FormField::submitted, this, [this] {
    if (mode_ == Mode::signUp) submitCredentials();
  });
  connect(code_, &FormField::submitted, this, &AuthForm::submitConfirmation);
  connect(email_, &FormField::submitted, this, [this] {
    if (mode_ == Mode::resetRequest) submitResetRequest();
  });
  connect(confirmNewPassword_, &FormField::submitted, this, &AuthForm::submitResetConfirmation);

  banner_ = new AuthErrorBanner;
  column->addWidget(banner_);
  primary_ = new PrimaryButton(QString(), QStringLiteral("auth-primary-button"));
  connect(primary_, &QPushButton::clicked, this, [this] {
    if (mode_ == Mode::signIn || mode_ == Mode::signUp) submitCredentials();
    if (mode_ == Mode::resetRequest) submitResetRequest();
    if (mode_ == Mode::resetConfirm) submitResetConfirmation();
  });
  column->addWidget(primary_);
  confirm_ = new QPushButton(QStringLiteral("Confirm"));
  confirm_->setObjectName(QStringLiteral("auth-confirm-button"));
  confirm_->setProperty("variant", "filled");
  connect(confirm_, &QPushButton::clicked, this, &AuthForm::submitConfirmation);
  column->addWidget(confirm_);
  agreement_ = new PolicyAgreement(QStringLiteral("By creating an account"));
  agreement_->setObjectName(QStringLiteral("auth-sign-up-agreement"));
  column->addWidget(agreement_);

  forgot_ = textButton(QStringLiteral("Forgot password?"), QStringLiteral("auth-forgot-password"));
  // Drops the address of an earlier reset but leaves the e-mail field alone, so an address typed
  // for sign-in is already there for the reset request.
  connect(forgot_, &QPushButton::clicked, this, [this] {
    resetEmail_.reset();
    setMode(Mode::resetRequest);
    hideServerError();
  });
  column->addWidget(forgot_, 0, Qt::AlignHCenter);
  switchMode_ = textButton(QString(), QStringLiteral("auth-switch-mode"));
  connect(switchMode_, &QPushButton::clicked, this, [this] {
    setMode(mode_ == Mode::signIn ? Mode::signUp : Mode::signIn);
    hideServerError();
  });
  column->addWidget(switchMode_, 0, Qt::AlignHCenter);
  back_ = textButton(QStringLiteral("Back to sign in"), QStringLiteral("auth-back-to-sign-in"));
  connect(back_, &QPushButton::clicked, this, [this] {
    // One button leaves three modes. The two reset modes share a method that clears their fields;
    // leaving the confirmation clears the code and the waiting address.
    if (mode_ != Mode::signUpConfirm) {
      backToSignInFromReset();
      return;
    }
    code_->reset();
    pendingEmail_.reset();
    setMode(Mode::signIn);
    hideServerError();
  });
  column->addWidget(back_, 0, Qt::AlignHCenter);
}

// Asks the shared state instead of keeping a flag, so a request begun elsewhere on the same state
// blocks this form too.
bool AuthForm::isLoading() const {
  return container_.read(app::authStateProvider).isLoading();
}

// Sets everything from the mode, the stored addresses and the account state, so it can run at any
// time after build() and in any number. A new mode or widget needs its visibility decided here.
void AuthForm::render() {
  const bool credentials = mode_ == Mode::signIn || mode_ == Mode::signUp;
  const bool resetConfirm = mode_ == Mode::resetConfirm;
  switch (mode_) {
    case Mode::signIn: heading_->setText(QStringLiteral("Sign in")); break;
    case Mode::signUp: heading_->setText(QStringLiteral("Create account")); break;
    case Mode::signUpConfirm: heading_->setText(QStringLiteral("Confirm your email")); break;
    case Mode::resetRequest:
    case Mode::resetConfirm: heading_->setText(QStringLiteral("Reset password")); break;
  }
  // The text is set only in the two modes that show the prompt; elsewhere it is hidden, so an old
  // address does not appear.
  if (mode_ == Mode::signUpConfirm) {
    prompt_->setText(QStringLiteral("Enter the confirmation code we emailed to ") + pendingEmail_.value_or(QString()) +
                     QStringLiteral("."));
  } else if (resetConfirm) {
    prompt_->setText(QStringLiteral("Enter the verification code sent to ") + resetEmail_.value_or(QString()) +
                     QStringLiteral("."));
  }
  prompt_->setVisible(mode_ == Mode::signUpConfirm || resetConfirm);
  email_->setVisible(credentials || mode_ == Mode::resetRequest);
  // The reset request shows the same address under its own key.
  email_->edit()->setObjectName(mode_ == Mode::resetRequest ? QStringLiteral("reset-email-field")
                                                            : QStringLiteral("email-field"));
  password_->setVisible(credentials);
  passwordChecklist_->setVisible(mode_ == Mode::signUp);
  confirmPassword_->setVisible(mode_ == Mode::signUp);
  code_->setVisible(mode_ == Mode::signUpConfirm);
  heardAboutBox_->setVisible(mode_ == Mode::signUpConfirm);
  resetCode_->setVisible(resetConfirm);
  newPassword_->setVisible(resetConfirm);
  newPasswordChecklist_->setVisible(resetConfirm);
  confirmNewPassword_->setVisible(resetConfirm);

  // Kept in a local for the whole method, because value and error are pointers obtained from it.
  const auto state = container_.read(app::authStateProvider);
  const app::AuthState* value = state.valueOrNull();
  const auto* error = value ? std::get_if<app::AuthError>(value) : nullptr;
  // Without account services every request fails alike: the form says so before anything is typed.
  std::optional<QString> notice;
  // Comes before the server error and ignores serverErrorHidden_, so typing does not remove this
  // notice.
  if (!servicesAvailable_) {
    notice = QString::fromUtf8(app::accountUnavailableMessage);
  } else if (error && !serverErrorHidden_) {
    notice = QString::fromStdString(error->message);
  }
  banner_->setVisible(notice.has_value());
  if (notice) banner_->setMessage(*notice);

  switch (mode_) {
    case Mode::signIn: primary_->setLabel(QStringLiteral("Sign in")); break;
    case Mode::signUp: primary_->setLabel(QStringLiteral("Create account")); break;
    case Mode::resetRequest: primary_->setLabel(QStringLiteral("Send verification code")); break;
    case Mode::resetConfirm: primary_->setLabel(QStringLiteral("Reset password")); break;
    // The primary button is hidden in this mode, where the confirm button takes its place, so its
    // label can stay as it was.
    case Mode::signUpConfirm: break;
  }
  primary_->setVisible(mode_ != Mode::signUpConfirm);
  confirm_->setVisible(mode_ == Mode::signUpConfirm);
  agreement_->setVisible(mode_ == Mode::signUp);
  forgot_->setVisible(mode_ == Mode::signIn);
  switchMode_->setVisible(credentials);
  switchMode_->setText(mode_ == Mode::signIn ? QStringLiteral("New here? Create account")
                                             : QStringLiteral("Already have an account? Sign in"));
  back_->setVisible(!credentials);

  // Inputs are disabled during a request but keep their text, which the continuations still read
  // afterwards.
  const bool loading = state.isLoading();
  for (QWidget* input : std::initializer_list<QWidget*>{email_, password_, confirmPassword_, code_, heardAboutField_,
                                                        resetCode_, newPassword_, confirmNewPassword_, primary_,
                                                        confirm_, forgot_, switchMode_, back_}) {
    input->setEnabled(!loading);
  }
  primary_->setBusy(loading);
}

// Loading states only lead to a new render; sign-ins and failures count once loading is over.
void AuthForm::onStateChanged() {
  const auto state = container_.read(app::authStateProvider);
  // The callback may be empty. render() still runs after it, so the callback must not delete the
  // form at once; closing a dialog or deleteLater() is fine.
  if (!state.isLoading() && holds<app::AuthSignedIn>(state) && onSignedIn_) onSignedIn_();
  // A submit hides the previous error, so a new failure has to lift that again or the banner would
  // stay empty.
  if (!state.isLoading() && holds<app::AuthError>(state)) serverErrorHidden_ = false;
  render();
}

// Hides the error in this form only; the account state still holds it. The early return spares a
// render on further edits, since after the first one there is nothing left to hide.
void AuthForm::hideServerError() {
  if (serverErrorHidden_) return;
  serverErrorHidden_ = true;
  render();
}

void AuthForm::setMode(Mode mode) {
  mode_ = mode;
  render();
}

// Goes through all visible fields without stopping at the first bad one, so their messages appear
// together. Visibility is asked relative to the form, which gives the right answer even while the
// window itself is not shown. In sign-in mode this checks the e-mail and the password.
bool AuthForm::validateVisible() {
  bool valid = true;
  for (FormField* field : {email_, password_, confirmPassword_, resetCode_, newPassword_, confirmNewPassword_}) {
    if (field->isVisibleTo(this) && !field->validate()) valid = false;
  }
  return valid;
}

// The old error goes before validation, so it does not stand beside new field messages when
// validation fails. The e-mail is sent without surrounding spaces, the password exactly as typed.
void AuthForm::submitCredentials() {
  if (isLoading()) return;
  hideServerError();
  if (!validateVisible()) return;
  const QString email = email_->text().trimmed();
  const std::string password = password_->text().toStdString();
  const auto notifier = container_.notifier(app::authStateProvider);
  if (mode_ == Mode::signUp) {
    // With the form as context, the continuation does not run once the form is gone. Only a state
    // that asks for confirmation moves the form on; other results are left to onStateChanged().
    QCoro::connect(notifier->signUp(email.toStdString(), password), this, [this] {
      const auto state = container_.read(app::authStateProvider);
      if (!holds<app::AuthConfirmationRequired>(state)) return;
      // Takes the address from the state, so the confirmation goes to the account the service
      // named and not to whatever the field holds.
      pendingEmail_ = QString::fromStdString(std::get<app::AuthConfirmationRequired>(*state.valueOrNull()).email);
      setMode(Mode::signUpConfirm);
    });
    return;
  }
  // Nothing is left to do on completion, as success and failure both arrive through the
  // subscription.
  QCoro::connect(notifier->signIn(email.toStdString(), password), this, [] {});
}

// Needs the address stored by a finished sign-up and does nothing without it. The code is trimmed,
// since a pasted one often brings spaces along.
void AuthForm::submitConfirmation() {
  if (isLoading() || !pendingEmail_) return;
  hideServerError();
  const auto notifier = container_.notifier(app::authStateProvider);
  QCoro::connect(notifier->confirmSignUp(pendingEmail_->toStdString(), code_->text().trimmed().toStdString()), this,
                 [this] {
                   // On a failure the form stays in this mode with the code and the answer kept,
                   // ready for another try.
                   if (holds<app::AuthError>(container_.read(app::authStateProvider))) return;
                   // The answer is sent only after a confirmed sign-up, then cleared so that a
                   // later confirmation does not send it again.
                   if (heardAbout_) {
                     const auto& entry = heardAboutEntries.at(static_cast<std::size_t>(*heardAbout_));
                     container_.read(app::analyticsEventSinkProvider)("heard_about", {{"channel", entry.channel}});
                     heardAbout_.reset();
                     heardAboutField_->setCurrentIndex(-1);
                   }
                   code_->reset();
                   // Clearing the address is put off to this step because the sign-in below still
                   // reads it. The second continuation takes a copy, as this lambda has ended by
                   // the time that sign-in completes.
                   const auto finish = [this] {
                     pendingEmail_.reset();
                     setMode(Mode::signIn);
                     showSnackBar(this, QStringLiteral("Email confirmed. Please sign in."), 4000);
                   };
                   // The password typed at sign-up is still in its hidden field, so the sign-in
                   // can follow straight away. With an empty field the user is sent to the sign-in
                   // mode instead.
                   if (password_->text().isEmpty()) {
                     finish();
                     return;
                   }
                   QCoro::connect(container_.notifier(app::authStateProvider)
                                      ->signIn(pendingEmail_->toStdString(), password_->text().toStdString()),
                                  this, [this, finish] {
                                    // A sign-in that worked has been reported by onStateChanged().
                                    // Otherwise the e-mail is confirmed all the same, so the form
                                    // returns to sign-in and says so.
                                    if (holds<app::AuthSignedIn>(container_.read(app::authStateProvider))) return;
                                    finish();
                                  });
                 });
}

void AuthForm::submitResetRequest() {
  if (isLoading()) return;
  hideServerError();
  if (!validateVisible()) return;
  const QString email = email_->text().trimmed();
  // The address is copied into the continuation, so the next step uses the one the code was
  // requested for, whatever the field holds later.
  QCoro::connect(container_.notifier(app::authStateProvider)->requestPasswordReset(email.toStdString()), this,
                 [this, email] {
                   if (holds<app::AuthError>(container_.read(app::authStateProvider))) return;
                   resetEmail_ = email;
                   setMode(Mode::resetConfirm);
                 });
}

// Needs the address kept by submitResetRequest(). A failure leaves the mode and the typed values
// as they are, so the user can correct the code and send it again.
void AuthForm::submitResetConfirmation() {
  if (isLoading() || !resetEmail_) return;
  hideServerError();
  if (!validateVisible()) return;
  QCoro::connect(container_.notifier(app::authStateProvider)
                     ->confirmPasswordReset(resetEmail_->toStdString(), resetCode_->text().toStdString(),
                                            newPassword_->text().toStdString()),
                 this, [this] {
                   if (holds<app::AuthError>(container_.read(app::authStateProvider))) return;
                   // Prepares the sign-in with the address just reset. This has to come before
                   // resetEmail_ is cleared, because it reads the value without a check.
                   email_->edit()->setText(*resetEmail_);
                   for (FormField* field : {resetCode_, newPassword_, confirmNewPassword_}) field->reset();
                   resetEmail_.reset();
                   setMode(Mode::signIn);
                   showSnackBar(this, QStringLiteral("Password reset. Please sign in."), 4000);
                 });
}

// Serves both reset modes; in the request mode the fields and the address may already be empty,
// which does no harm. The e-mail field keeps its text for the sign-in.
void AuthForm::backToSignInFromReset() {
  for (FormField* field : {resetCode_, newPassword_, confirmNewPassword_}) field->reset();
  resetEmail_.reset();
  setMode(Mode::signIn);
  hideServerError();
}

}  // namespace kestrova::ui
