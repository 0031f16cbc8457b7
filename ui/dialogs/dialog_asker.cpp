/*
 * Builds a question dialog from its data and turns the way it ends into a button index. Each
 * button finishes the dialog with a result of its own, and the same offset is taken off again when
 * the answer is read, so both sides must keep using one constant. Results below that offset count
 * as no answer.
 */
#include "ui/dialogs/dialog_asker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_answer.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// A button finishes the dialog with its own result code, above those of accept and reject.
constexpr int firstButtonResult = QDialog::Accepted + 1;

QDialog* buildQuestionDialog(QWidget* parent, const DialogQuestion& question) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(question.key.isEmpty() ? QStringLiteral("dialog") : question.key);
  dialog->setWindowTitle(question.title);
  dialog->setMinimumWidth(280);
  dialog->setMaximumWidth(question.maximumWidth);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::md);
  auto* title = plainLabel(question.title, dialog);
  title->setObjectName(QStringLiteral("dialog-title"));
  title->setProperty("textRole", "title");
  title->setWordWrap(true);
  column->addWidget(title);
  if (!question.headline.isEmpty()) {
    auto* headline = plainLabel(question.headline, dialog);
    headline->setObjectName(QStringLiteral("dialog-headline"));
    headline->setProperty("weight", "bold");
    headline->setWordWrap(true);
    column->addWidget(headline);
  }
  if (!question.text.isEmpty()) {
    auto* text = plainLabel(question.text, dialog);
    text->setObjectName(QStringLiteral("dialog-text"));
    text->setWordWrap(true);
    column->addWidget(text);
  }
  // Made without a parent; adding it to the column below hands it to the dialog.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int i = 0; i < question.buttons.size(); ++i) {
    auto* button = new QPushButton(question.buttons[i], dialog);
    button->setObjectName(i < question.buttonKeys.size() ? question.buttonKeys[i]
                                                         : QStringLiteral("dialog-button-") + QString::number(i));
    // The default of -1 matches no index, which leaves each button a plain text one.
    if (i == question.filledButton) {
      button->setProperty("variant", question.filledIsDanger ? "danger" : "filled");
      button->setDefault(true);
    } else {
      button->setProperty("variant", "text");
    }
    // Accepted is 1, so the third button (index 2) finishes with 2 + 2 = 4, and pressedButton(4)
    // gives 2 back. The index is captured by value because the handler outlives the loop.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(firstButtonResult + i); });
    row->addWidget(button);
  }
  column->addLayout(row);
  return dialog;
}

// Escape and closing end with Rejected, 0, which is below 2 and so gives none rather than index
// -2.
std::optional<int> pressedButton(int result) {
  if (result < firstButtonResult) return std::nullopt;
  return result - firstButtonResult;
}

}  // namespace

QCoro::Task<std::optional<int>> askWithDialog(QWidget* parent, const DialogQuestion& question) {
  return askDialog<int>(buildQuestionDialog(parent, question), pressedButton);
}

}  // namespace kestrova::ui
