/*
 * Asks the user for a name in a window-modal dialog and hands the trimmed result to a waiting
 * coroutine. askForName creates an empty shared answer, has buildNameDialog wire up the widgets,
 * then suspends until the dialog finishes. A name is written to the answer only once it has passed
 * the check, just before the dialog closes, so cancelling leaves the answer empty.
 */
#include "ui/shell/name_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <qcoro/qcorosignal.h>

#include "app/plan/document_limits.h"
#include "ui/controls/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

// Built outside the coroutine (GCC 12 miscompiles string literals in coroutines); the dialog
// writes the confirmed name into `answer`.
QDialog* buildNameDialog(QWidget* parent, const NameQuestion& question,
                         const std::shared_ptr<std::optional<QString>>& answer) {
  auto* dialog = new QDialog(parent);
  // The key is the stem of the object names: "rename" gives "rename-name" for the field, then
  // "rename-error" and "rename-confirm".
  dialog->setObjectName(question.key);
  dialog->setWindowTitle(question.title);
  dialog->setMinimumWidth(360);
  dialog->setMaximumWidth(560);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::md);
  auto* title = plainLabel(question.title, dialog);
  title->setProperty("textRole", "title");
  title->setWordWrap(true);
  column->addWidget(title);
  if (!question.text.isEmpty()) {
    auto* text = plainLabel(question.text, dialog);
    text->setWordWrap(true);
    column->addWidget(text);
  }
  auto* label = plainLabel(question.fieldLabel, dialog);
  label->setProperty("textRole", "muted");
  column->addWidget(label);
  auto* field = new QLineEdit(question.initialText, dialog);
  field->setObjectName(question.key + QStringLiteral("-name"));
  field->setAccessibleName(question.fieldLabel);
  // Within what a backup of the plan may hold.
  field->setMaxLength(static_cast<int>(app::documentlimits::maxNameCharacters));
  label->setBuddy(field);
  column->addWidget(field);
  auto* error = plainLabel(dialog);
  error->setObjectName(question.key + QStringLiteral("-error"));
  error->setProperty("textRole", "error");
  error->setWordWrap(true);
  error->hide();
  column->addWidget(error);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(QString::fromUtf8(Texts::cancel), dialog);
  cancel->setProperty("variant", "text");
  // Push buttons in a dialog are auto-default unless told otherwise; with focus on it, Cancel
  // would take Enter over from the confirm button.
  cancel->setAutoDefault(false);
  auto* confirm = new QPushButton(question.confirmButton, dialog);
  confirm->setObjectName(question.key + QStringLiteral("-confirm"));
  confirm->setProperty("variant", "filled");
  confirm->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(confirm);
  column->addLayout(row);

  // The question is copied because these handlers run after the builder has returned. The result
  // is true when there is nothing to complain about; without a validator the message stays empty,
  // so even an empty name passes.
  const auto showError = [question, error](const QString& name) {
    const QString message = question.validate ? question.validate(name) : QString();
    error->setText(message);
    error->setVisible(!message.isEmpty());
    return message.isEmpty();
  };
  // Connected after the initial text was set, so no error shows before the first edit.
  if (question.validate) {
    QObject::connect(field, &QLineEdit::textChanged, dialog, [showError](const QString& text) { showError(text.trimmed()); });
  }
  const auto submit = [answer, showError, field, dialog] {
    const QString name = field->text().trimmed();
    if (!showError(name)) return;
    *answer = name;
    // This emits finished, on which askForName goes on to read the answer, so the name has to be
    // stored before it.
    dialog->accept();
  };
  QObject::connect(confirm, &QPushButton::clicked, dialog, submit);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  field->selectAll();
  field->setFocus();
  return dialog;
}

}  // namespace

QCoro::Task<std::optional<QString>> askForName(QWidget* parent, const NameQuestion& question) {
  const auto answer = std::make_shared<std::optional<QString>>();
  QPointer<QDialog> dialog = buildNameDialog(parent, question, answer);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  co_return *answer;
}

}  // namespace kestrova::ui
