#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrova::ui {

// A modal question: its buttons from left to right, one of them emphasised.
struct DialogQuestion {
  QString key;
  QString title;
  // A line in bold above the text; none when empty.
  QString headline;
  QString text;
  QStringList buttons;
  // The keys of the buttons, in their order; a button without one is "dialog-button-" and its index.
  QStringList buttonKeys;
  int filledButton = -1;
  bool filledIsDanger = false;
  int maximumWidth = 560;
};

// Shows a question and answers the index of the button pressed, or none when it was dismissed
// (Escape, closed). Tests put a scripted answerer in its place.
using DialogAsker = std::function<QCoro::Task<std::optional<int>>(QWidget* parent, const DialogQuestion& question)>;

// The real one: a dialog opened over the parent, answered when it finishes.
QCoro::Task<std::optional<int>> askWithDialog(QWidget* parent, const DialogQuestion& question);

}  // namespace kestrova::ui
