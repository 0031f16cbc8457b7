#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace kestrova::ui {

class TextController;

// A plain text field under its label, showing and writing the form's controller: the field
// holds no text of its own. `digitsOnly` takes nothing but the digits 0 to 9.
class FormTextField : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString key;
    QString label;
    bool digitsOnly = false;
  };

  FormTextField(TextController* controller, const Options& options, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }

 private:
  QPointer<TextController> controller_;
  QLineEdit* edit_;
};

}  // namespace kestrova::ui
