/*
 * Builds a modal dialog from a question and suspends the calling coroutine until it finishes,
 * giving back the index of the clicked button, or nothing when it was dismissed.
 */
#include "ui/shell/dialog_asker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "ui/controls/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

QCoro::Task<std::optional<int>> askWithDialog(QWidget* parent, const DialogQuestion& question) {
  QPointer<QDialog> dialog = new QDialog(parent);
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
  if (!question.text.isEmpty()) {
    auto* text = plainLabel(question.text, dialog);
    text->setObjectName(QStringLiteral("dialog-text"));
    text->setWordWrap(true);
    column->addWidget(text);
  }
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // Stays -1 unless a button is clicked, so Escape gives nullopt; with buttons {"Keep", "Delete"},
  // clicking "Delete" gives 1.
  int chosen = -1;
  for (int i = 0; i < question.buttons.size(); ++i) {
    auto* button = new QPushButton(question.buttons[i], dialog);
    button->setObjectName(QStringLiteral("dialog-button-") + QString::number(i));
    if (i == question.filledButton) {
      button->setProperty("variant", question.filledIsDanger ? "danger" : "filled");
      // Enter presses this button; a filledButton outside the list leaves every button in the text
      // style.
      button->setDefault(true);
    } else {
      button->setProperty("variant", "text");
    }
    QObject::connect(button, &QPushButton::clicked, dialog, [&chosen, i, d = dialog.data()] {
      // Must come before accept(), which emits finished and so lets the coroutine go on to read
      // the choice.
      chosen = i;
      d->accept();
    });
    row->addWidget(button);
  }
  column->addLayout(row);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  // open() returns at once, so the wait happens here. Afterwards only `chosen` is read, since the
  // closed dialog deletes itself.
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (chosen < 0) co_return std::nullopt;
  co_return chosen;
}

}  // namespace kestrova::ui
