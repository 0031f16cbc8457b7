#include "ui/shell/dialog_asker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {

QCoro::Task<std::optional<int>> askWithDialog(QWidget* parent, const DialogSpec& spec) {
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(spec.key.isEmpty() ? QStringLiteral("dialog") : spec.key);
  dialog->setWindowTitle(spec.title);
  dialog->setMinimumWidth(280);
  dialog->setMaximumWidth(spec.maximumWidth);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::md);
  auto* title = new QLabel(spec.title, dialog);
  title->setObjectName(QStringLiteral("dialog-title"));
  title->setProperty("textRole", "title");
  title->setWordWrap(true);
  column->addWidget(title);
  if (!spec.text.isEmpty()) {
    auto* text = new QLabel(spec.text, dialog);
    text->setObjectName(QStringLiteral("dialog-text"));
    text->setWordWrap(true);
    column->addWidget(text);
  }
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  int chosen = -1;
  for (int i = 0; i < spec.buttons.size(); ++i) {
    auto* button = new QPushButton(spec.buttons[i], dialog);
    button->setObjectName(QStringLiteral("dialog-button-") + QString::number(i));
    if (i == spec.filledButton) {
      button->setProperty("variant", spec.filledIsDanger ? "danger" : "filled");
      button->setDefault(true);
    } else {
      button->setProperty("variant", "text");
    }
    QObject::connect(button, &QPushButton::clicked, dialog, [&chosen, i, d = dialog.data()] {
      chosen = i;
      d->accept();
    });
    row->addWidget(button);
  }
  column->addLayout(row);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (chosen < 0) co_return std::nullopt;
  co_return chosen;
}

}  // namespace kestrova::ui
