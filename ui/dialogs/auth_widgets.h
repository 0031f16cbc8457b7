#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>
#include <vector>

class QProgressBar;

namespace kestrova::ui {

class IconGlyph;

// The three password rules for the text of `field`, re-evaluated on every change of it: a
// filled check circle for a rule met, an empty circle otherwise. Each line is named by its label
// and carries the property "met".
class PasswordRequirementsChecklist : public QWidget {
  Q_OBJECT

 public:
  explicit PasswordRequirementsChecklist(QLineEdit* field, QWidget* parent = nullptr);

 private:
  void refresh();

  QLineEdit* field_;
  std::vector<IconGlyph*> icons_;
};

// One failure message in the error-container colours; the message may wrap.
class AuthErrorBanner : public QFrame {
  Q_OBJECT

 public:
  explicit AuthErrorBanner(QWidget* parent = nullptr);
  void setMessage(const QString& message);
  QString message() const { return text_->text(); }

 private:
  QLabel* text_;
};

// A labelled text field with its validation message under it. The message shows once the user
// has edited the field or the form was submitted.
class FormField : public QWidget {
  Q_OBJECT

 public:
  using Validator = std::function<std::optional<QString>(const QString&)>;

  // `key` names the field's line edit; its message is named key + "-error". A password field
  // is obscured and has an eye button at its end (key + "-visibility").
  FormField(const QString& label, const QString& key, bool password, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QString text() const { return edit_->text(); }
  void setValidator(Validator validator) { validator_ = std::move(validator); }
  // Shows the validator's message now; true when there is none.
  bool validate();
  // Forgets the message and the interaction, as for a cleared field.
  void reset();
  QString errorText() const { return error_->isVisible() ? error_->text() : QString(); }

 signals:
  void edited();
  void submitted();

 private:
  void setObscured(bool obscured);

  QLineEdit* edit_;
  QLabel* error_;
  QAction* eye_ = nullptr;
  Validator validator_;
  bool touched_ = false;
};

// The filled button of a form, which shows a busy bar instead of its label while `busy`.
class PrimaryButton : public QPushButton {
  Q_OBJECT

 public:
  PrimaryButton(const QString& label, const QString& key, QWidget* parent = nullptr);
  void setLabel(const QString& label);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 private:
  QString label_;
  QProgressBar* bar_;
  bool busy_ = false;
};

// A heading in the small headline style.
QLabel* makeHeading(const QString& text);

}  // namespace kestrova::ui
