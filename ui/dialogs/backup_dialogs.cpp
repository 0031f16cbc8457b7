/*
 * Builds the three modal questions of backup export and import and turns each into an awaitable
 * answer. Each function assembles its dialog from the shared helpers, connects the buttons, and
 * then waits in askDialog. The two password questions keep the answer in a local variable that the
 * button handlers fill before accepting; the confirmation uses the dialog's result code instead.
 * An unset answer means the user backed out, so callers must tell it apart from an answer without
 * a password.
 */
#include "ui/dialogs/backup_dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_answer.h"
#include "ui/dialogs/dialog_button_row.h"
#include "ui/text/backup_texts.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// The widest a text line may get, in pixels. The dialog's own limit adds both side margins to it.
constexpr int dialogWidth = 420;

// A dialog over `parent` with its title, deleted once its answer is read.
QDialog* makeDialog(QWidget* parent, const QString& key, const QString& title, QVBoxLayout*& column) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(key);
  dialog->setWindowTitle(title);
  dialog->setMaximumWidth(dialogWidth + 2 * Spacing::xl);
  column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::md);
  auto* heading = plainLabel(title, dialog);
  heading->setObjectName(QStringLiteral("dialog-title"));
  heading->setProperty("textRole", "title");
  heading->setWordWrap(true);
  column->addWidget(heading);
  return dialog;
}

QLabel* addText(QDialog* dialog, QVBoxLayout* column, const QString& key, const QString& text) {
  auto* label = plainLabel(text, dialog);
  label->setObjectName(key);
  label->setWordWrap(true);
  label->setMaximumWidth(dialogWidth);
  column->addWidget(label);
  return label;
}

QLineEdit* addPasswordField(QDialog* dialog, QVBoxLayout* column, const QString& key, const char* label) {
  auto* field = new QLineEdit(dialog);
  field->setObjectName(key);
  field->setPlaceholderText(QString::fromUtf8(label));
  field->setAccessibleName(QString::fromUtf8(label));
  field->setEchoMode(QLineEdit::Password);
  // 8226 is the Unicode bullet, U+2022; naming it keeps the mask character from depending on the
  // widget style.
  field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
  column->addWidget(field);
  return field;
}

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Cancelling gives a filled optional holding false, not an empty one.
std::optional<bool> accepted(int result) {
  return result == QDialog::Accepted;
}

}  // namespace

// Has three outcomes: nothing when cancelled, an ExportProtection without a password, and one with
// the password. The second is a real choice to export unprotected and must not be treated as
// cancelling.
QCoro::Task<std::optional<ExportProtection>> askExportProtection(QWidget* parent) {
  QVBoxLayout* column = nullptr;
  QPointer<QDialog> dialog =
      makeDialog(parent, QStringLiteral("export-protection"), text(BackupTexts::protectTitle), column);
  addText(dialog, column, QStringLiteral("export-protection-text"), text(BackupTexts::protectBody));
  QLineEdit* password = addPasswordField(dialog, column, QStringLiteral("export-password"), BackupTexts::password);
  QLineEdit* confirmation =
      addPasswordField(dialog, column, QStringLiteral("export-password-confirm"), BackupTexts::confirmPassword);
  QLabel* mismatch =
      addText(dialog, column, QStringLiteral("export-password-mismatch"), text(BackupTexts::passwordsDontMatch));
  mismatch->setProperty("textRole", "error");
  const DialogButtonRow buttons =
      addDialogButtonRow(dialog, column, QStringLiteral("export-cancel"),
                         {{QStringLiteral("export-without-password"), text(BackupTexts::exportWithoutPassword)},
                          {QStringLiteral("export-with-password"), text(BackupTexts::exportWithPassword)}},
                         DialogEnter::pressesNoButton);
  QPushButton* withPassword = buttons.confirm();

  // Captures the widget pointers by value. Two empty fields are equal but do not count as a match,
  // so the protected export needs some text. The mismatch line waits until the confirmation has
  // text: "secret" and "" show nothing, "secret" and "secre" show it.
  const auto evaluate = [=] {
    const bool matches = !password->text().isEmpty() && password->text() == confirmation->text();
    mismatch->setVisible(!confirmation->text().isEmpty() && password->text() != confirmation->text());
    withPassword->setEnabled(matches);
  };
  QObject::connect(password, &QLineEdit::textChanged, dialog, evaluate);
  QObject::connect(confirmation, &QLineEdit::textChanged, dialog, evaluate);
  // Sets the opening state before the dialog appears: the mismatch line hidden and the protected
  // export disabled.
  evaluate();

  // Lives in the coroutine frame, so the reference held by the handlers stays valid while the
  // function is suspended. It must be set before accept(), because the reader returns it when the
  // dialog ends.
  std::optional<ExportProtection> answer;
  QObject::connect(buttons.actions[0], &QPushButton::clicked, dialog, [&answer, d = dialog.data()] {
    answer = ExportProtection{};
    d->accept();
  });
  QObject::connect(withPassword, &QPushButton::clicked, dialog, [&answer, password, d = dialog.data()] {
    answer = ExportProtection{password->text()};
    d->accept();
  });
  password->setFocus();
  // The reader ignores the result code, since an answer is present only if one of the two export
  // buttons set it. The task is named before it is awaited, because GCC 12 destroys a temporary
  // with captures in a co_await expression twice.
  QCoro::Task<std::optional<ExportProtection>> asking =
      askDialog<ExportProtection>(dialog, [&answer](int) { return answer; });
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> askImportPassword(QWidget* parent, bool retry) {
  QVBoxLayout* column = nullptr;
  QPointer<QDialog> dialog =
      makeDialog(parent, QStringLiteral("import-password-dialog"), text(BackupTexts::unlockTitle), column);
  QLineEdit* password = addPasswordField(dialog, column, QStringLiteral("import-password"), BackupTexts::password);
  // The error line exists only on a retry, so the first question has no such label at all.
  if (retry) {
    addText(dialog, column, QStringLiteral("import-password-error"), text(BackupTexts::wrongPassword))
        ->setProperty("textRole", "error");
  }
  QPushButton* unlock =
      addDialogButtonRow(dialog, column, QStringLiteral("import-cancel"),
                         {{QStringLiteral("import-unlock"), text(BackupTexts::unlock)}}, DialogEnter::pressesNoButton)
          .confirm();
  QObject::connect(password, &QLineEdit::textChanged, dialog,
                   [unlock](const QString& entered) { unlock->setEnabled(!entered.isEmpty()); });
  // The field starts empty and textChanged has not fired yet, so the button has to be disabled by
  // hand.
  unlock->setEnabled(false);

  std::optional<QString> answer;
  const auto submit = [&answer, password, d = dialog.data()] {
    // The Return key reaches this handler without passing through the button, so its disabled
    // state does not stop an empty password; this check does.
    if (password->text().isEmpty()) return;
    answer = password->text();
    d->accept();
  };
  QObject::connect(unlock, &QPushButton::clicked, dialog, submit);
  QObject::connect(password, &QLineEdit::returnPressed, dialog, submit);
  password->setFocus();
  QCoro::Task<std::optional<QString>> asking = askDialog<QString>(dialog, [&answer](int) { return answer; });
  co_return co_await std::move(asking);
}

// Reads `selection` only while building the dialog, before it waits. Anything other than an
// explicit confirmation yields false.
QCoro::Task<bool> confirmImport(QWidget* parent, const app::ImportBackupSelection& selection, bool unsavedChanges) {
  QVBoxLayout* column = nullptr;
  QPointer<QDialog> dialog =
      makeDialog(parent, QStringLiteral("import-confirmation"), text(BackupTexts::importTitle), column);
  addText(dialog, column, QStringLiteral("import-replaces"),
          BackupTexts::importReplaces(QString::fromStdString(selection.fileName())));
  column->addSpacing(Spacing::sm);
  const app::AppBackupEnvelope& envelope = selection.envelope;
  // The first arg() call fills %1 and %2 together; each later call takes the lowest number left,
  // so the plan count goes to %3 and the user count to %4. Reordering the calls would swap the
  // figures.
  addText(dialog, column, QStringLiteral("import-details"),
          QStringLiteral("Exported at: %1\nApp version: %2\nPlans: %3\nUsers in shared context: %4")
              .arg(QString::fromStdString(envelope.exportedAt), QString::fromStdString(envelope.appVersion))
              .arg(selection.planCount())
              .arg(selection.userCount()));
  if (unsavedChanges) {
    column->addSpacing(Spacing::sm);
    addText(dialog, column, QStringLiteral("import-discards-edits"), text(BackupTexts::importDiscardsEdits))
        ->setProperty("textRole", "error");
  }
  QPushButton* import = addDialogButtonRow(dialog, column, QStringLiteral("import-confirm-cancel"),
                                           {{QStringLiteral("import-confirm-import"), text(BackupTexts::importButton)}},
                                           DialogEnter::pressesNoButton)
                            .confirm();
  QObject::connect(import, &QPushButton::clicked, dialog, &QDialog::accept);
  QCoro::Task<std::optional<bool>> asking = askDialog<bool>(dialog, accepted);
  const std::optional<bool> confirmed = co_await std::move(asking);
  // An empty optional compares unequal to true, so a dialog that ends without an answer counts as
  // a refusal, and nothing is replaced.
  co_return confirmed == true;
}

}  // namespace kestrova::ui
