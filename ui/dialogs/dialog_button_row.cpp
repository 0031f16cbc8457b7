/*
 * Lays out a dialog's cancel and action buttons and settles which of them Enter may press. Only
 * cancel is connected here; the returned actions are left for the caller to connect.
 */
#include "ui/dialogs/dialog_button_row.h"

#include <QHBoxLayout>

#include "ui/text/texts.h"

namespace kestrova::ui {

DialogButtonRow addDialogButtonRow(QDialog* dialog, QBoxLayout* column, const QString& cancelKey,
                                   const QList<DialogAction>& actions, DialogEnter enter) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const auto addButton = [dialog, row](const QString& key, const QString& label, const char* variant) {
    auto* button = new QPushButton(label, dialog);
    button->setObjectName(key);
    button->setProperty("variant", variant);
    // A QPushButton is auto-default inside a QDialog, so without this Enter could press Cancel,
    // the first button in the row.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
  };
  QPushButton* cancel = addButton(cancelKey, QString::fromUtf8(Texts::cancel), "text");
  DialogButtonRow buttons;
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const bool last = i + 1 == actions.size();
    buttons.actions.push_back(addButton(actions[i].key, actions[i].label, last ? "filled" : "text"));
  }
  // Takes the last action, which is why the list must hold at least one; with two actions it is
  // index 1, the filled one.
  QPushButton* confirm = buttons.confirm();
  switch (enter) {
    case DialogEnter::confirms:
      confirm->setAutoDefault(true);
      confirm->setDefault(true);
      break;
    case DialogEnter::confirmsOnceShown: confirm->setAutoDefault(true); break;
    case DialogEnter::pressesNoButton: break;
  }
  column->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace kestrova::ui
