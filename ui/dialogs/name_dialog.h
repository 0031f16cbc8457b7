#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrova::ui {

// A modal question that asks for a name: a text field under an optional text, a cancel and a
// confirm button.
struct NameQuestion {
  QString key;
  QString title;
  QString text;
  QString fieldLabel;
  QString initialText;
  QString confirmButton;
  // The keys of the field and of the confirm button; by default the key followed by "-name" and
  // "-confirm".
  QString fieldKey;
  QString confirmKey;
  // The error shown under the field for a trimmed name, empty when the name may be used; none
  // accepts every name.
  std::function<QString(const QString& trimmedName)> validate;
};

// Answers the trimmed name on confirm (Enter in the field confirms too), or none when the
// dialog was cancelled or dismissed. Tests put a scripted answerer in its place.
using NameAsker = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, const NameQuestion& question)>;

QCoro::Task<std::optional<QString>> askForName(QWidget* parent, const NameQuestion& question);

}  // namespace kestrova::ui
