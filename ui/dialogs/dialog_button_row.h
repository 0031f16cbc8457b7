#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QString>

namespace kestrova::ui {

// A button of a dialog's row after its cancel button: its key (`objectName`) and label.
struct DialogAction {
  QString key;
  QString label;
};

// What Enter presses in a dialog, when the focus is not on a button that takes it.
enum class DialogEnter {
  // The confirming button, from the start and wherever the focus is.
  confirms,
  // The confirming button once the dialog shows (Qt's auto-default), and a focused confirming
  // button.
  confirmsOnceShown,
  // No button: a field that confirms on Enter does so itself.
  pressesNoButton,
};

// The actions of a dialog's button row, left to right; the last is the confirming one.
struct DialogButtonRow {
  QList<QPushButton*> actions;

  QPushButton* confirm() const { return actions.back(); }
};

// Adds the row under `column`, right-aligned: a "Cancel" text button that rejects the dialog,
// then the actions (one at least) as text buttons, the last one filled. `cancelKey` may be
// empty: no key.
DialogButtonRow addDialogButtonRow(QDialog* dialog, QBoxLayout* column, const QString& cancelKey,
                                   const QList<DialogAction>& actions, DialogEnter enter);

}  // namespace kestrova::ui
