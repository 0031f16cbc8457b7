#include "ui/dialogs/backup_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_answer.h"
#include "ui/text/backup_texts.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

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
  field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
  column->addWidget(field);
  return field;
}

// The buttons from left to right, right-aligned; the last one filled.
QList<QPushButton*> addButtons(QDialog* dialog, QVBoxLayout* column, const QStringList& keys,
                               const QStringList& labels) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QList<QPushButton*> buttons;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    auto* button = new QPushButton(labels[i], dialog);
    button->setObjectName(keys[i]);
    button->setAutoDefault(false);
    button->setProperty("variant", i + 1 == labels.size() ? "filled" : "text");
    row->addWidget(button);
    buttons.push_back(button);
  }
  column->addLayout(row);
  return buttons;
}

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

std::optional<bool> accepted(int result) {
  return result == QDialog::Accepted;
}

}  // namespace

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
  const QList<QPushButton*> buttons = addButtons(
      dialog, column,
      {QStringLiteral("export-cancel"), QStringLiteral("export-without-password"),
       QStringLiteral("export-with-password")},
      {text(Texts::cancel), text(BackupTexts::exportWithoutPassword), text(BackupTexts::exportWithPassword)});

  const auto evaluate = [=] {
    const bool matches = !password->text().isEmpty() && password->text() == confirmation->text();
    mismatch->setVisible(!confirmation->text().isEmpty() && password->text() != confirmation->text());
    buttons[2]->setEnabled(matches);
  };
  QObject::connect(password, &QLineEdit::textChanged, dialog, evaluate);
  QObject::connect(confirmation, &QLineEdit::textChanged, dialog, evaluate);
  evaluate();

  std::optional<ExportProtection> answer;
  QObject::connect(buttons[0], &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(buttons[1], &QPushButton::clicked, dialog, [&answer, d = dialog.data()] {
    answer = ExportProtection{};
    d->accept();
  });
  QObject::connect(buttons[2], &QPushButton::clicked, dialog, [&answer, password, d = dialog.data()] {
    answer = ExportProtection{password->text()};
    d->accept();
  });
  password->setFocus();
  QCoro::Task<std::optional<ExportProtection>> asking =
      askDialog<ExportProtection>(dialog, [&answer](int) { return answer; });
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> askImportPassword(QWidget* parent, bool retry) {
  QVBoxLayout* column = nullptr;
  QPointer<QDialog> dialog =
      makeDialog(parent, QStringLiteral("import-password-dialog"), text(BackupTexts::unlockTitle), column);
  QLineEdit* password = addPasswordField(dialog, column, QStringLiteral("import-password"), BackupTexts::password);
  if (retry) {
    addText(dialog, column, QStringLiteral("import-password-error"), text(BackupTexts::wrongPassword))
        ->setProperty("textRole", "error");
  }
  const QList<QPushButton*> buttons =
      addButtons(dialog, column, {QStringLiteral("import-cancel"), QStringLiteral("import-unlock")},
                 {text(Texts::cancel), text(BackupTexts::unlock)});
  QObject::connect(password, &QLineEdit::textChanged, dialog,
                   [unlock = buttons[1]](const QString& entered) { unlock->setEnabled(!entered.isEmpty()); });
  buttons[1]->setEnabled(false);

  std::optional<QString> answer;
  const auto submit = [&answer, password, d = dialog.data()] {
    if (password->text().isEmpty()) return;
    answer = password->text();
    d->accept();
  };
  QObject::connect(buttons[0], &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(buttons[1], &QPushButton::clicked, dialog, submit);
  QObject::connect(password, &QLineEdit::returnPressed, dialog, submit);
  password->setFocus();
  QCoro::Task<std::optional<QString>> asking = askDialog<QString>(dialog, [&answer](int) { return answer; });
  co_return co_await std::move(asking);
}

QCoro::Task<bool> confirmImport(QWidget* parent, const app::ImportBackupSelection& selection, bool unsavedChanges) {
  QVBoxLayout* column = nullptr;
  QPointer<QDialog> dialog =
      makeDialog(parent, QStringLiteral("import-confirmation"), text(BackupTexts::importTitle), column);
  addText(dialog, column, QStringLiteral("import-replaces"),
          BackupTexts::importReplaces(QString::fromStdString(selection.fileName())));
  column->addSpacing(Spacing::sm);
  const app::AppBackupEnvelope& envelope = selection.envelope;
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
  const QList<QPushButton*> buttons =
      addButtons(dialog, column, {QStringLiteral("import-confirm-cancel"), QStringLiteral("import-confirm-import")},
                 {text(Texts::cancel), text(BackupTexts::importButton)});
  QObject::connect(buttons[0], &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(buttons[1], &QPushButton::clicked, dialog, &QDialog::accept);
  QCoro::Task<std::optional<bool>> asking = askDialog<bool>(dialog, accepted);
  const std::optional<bool> confirmed = co_await std::move(asking);
  co_return confirmed == true;
}

}  // namespace kestrova::ui
