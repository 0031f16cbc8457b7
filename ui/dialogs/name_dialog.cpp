/*
 * Asks for one name in a dialog. buildNameDialog lays out the title, the optional text, the field
 * and a hidden error line, then wires the check that decides whether confirming may accept;
 * askForName passes the dialog to askDialog with a reader for the field. The question's check,
 * when there is one, sees trimmed text both while typing and on confirming.
 */
#include "ui/dialogs/name_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/plan/document_limits.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/dialogs/dialog_button_row.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

struct NameDialog {
  QDialog* dialog;
  QLineEdit* field;
};

// Confirming accepts the dialog only with a name the question's check lets through.
NameDialog buildNameDialog(QWidget* parent, const NameQuestion& question) {
  auto* dialog = new QDialog(parent);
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
  // The initial text goes in before the length limit is set, and setMaxLength then cuts off what
  // is too long: with a limit of 200, an initial text of 250 characters is left with its first
  // 200.
  auto* field = new QLineEdit(question.initialText, dialog);
  field->setObjectName(question.fieldKey.isEmpty() ? question.key + QStringLiteral("-name") : question.fieldKey);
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

  QPushButton* confirm =
      addDialogButtonRow(
          dialog, column, QString(),
          {{question.confirmKey.isEmpty() ? question.key + QStringLiteral("-confirm") : question.confirmKey,
            question.confirmButton}},
          DialogEnter::confirms)
          .confirm();

  // Copies the question, because the slots run after the caller's reference may have ended. Shows
  // or hides the error line and answers whether the name may be used; without a check the message
  // stays empty and any name passes, a blank one too.
  const auto showError = [question, error](const QString& name) {
    const QString message = question.validate ? question.validate(name) : QString();
    error->setText(message);
    error->setVisible(!message.isEmpty());
    return message.isEmpty();
  };
  // Connected after the initial text is set, so a name that starts out invalid shows no error
  // until it is edited or confirmed.
  if (question.validate) {
    QObject::connect(field, &QLineEdit::textChanged, dialog,
                     [showError](const QString& text) { showError(text.trimmed()); });
  }
  // Checks again instead of relying on the error line, since an unedited initial text has not been
  // checked yet. A refused name leaves the dialog open with its error showing.
  const auto submit = [showError, field, dialog] {
    if (showError(field->text().trimmed())) dialog->accept();
  };
  QObject::connect(confirm, &QPushButton::clicked, dialog, submit);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
  field->selectAll();
  field->setFocus();
  return {dialog, field};
}

}  // namespace

QCoro::Task<std::optional<QString>> askForName(QWidget* parent, const NameQuestion& question) {
  // Not a coroutine itself: the dialog is complete before this returns its task, and the slots
  // hold a copy of the question, so the caller's question need not outlive the call.
  const NameDialog built = buildNameDialog(parent, question);
  return askDialog<QString>(built.dialog, acceptedTrimmedText(built.field));
}

}  // namespace kestrova::ui
