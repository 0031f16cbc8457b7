#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "ui/controls/affixed_line_edit.h"
#include "ui/controls/text_controller.h"

namespace kestrova::ui {

// An amount after a "$": grouped as the user types, the form's controller holding only the plain
// number ("1234.5"). Without focus it shows the resting form ("1,234.50"). It never rejects
// input; what is not part of a number is dropped with the caret kept after the same digit.
class MoneyTextField : public AffixedLineEdit {
  Q_OBJECT

 public:
  struct Options {
    QString label;
    QString helpText;
    bool enabled = true;
    // Called with the new plain text after each edit that changes it.
    std::function<void(const QString&)> onChanged;
    // Called with the controller's plain text on Enter.
    std::function<void(const QString&)> onSubmitted;
    // Called with the focus state after the field has reformatted itself.
    std::function<void(bool)> onFocusChange;
    // The help line computed from the plain text; none keeps the given help text.
    std::function<std::optional<QString>(const QString&)> helpTextBuilder;
  };

  MoneyTextField(TextController* controller, Options options, QWidget* parent = nullptr);

  // Listens to another controller instead; its text is cleaned and shown.
  void setController(TextController* controller);
  TextController* controller() const { return controller_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onUserEdit();
  void onControllerChanged();
  void cleanControllerText();
  void deriveDisplay();
  void setDisplayText(const QString& text, std::optional<int> caret = std::nullopt);
  void refreshHelpText();

  QPointer<TextController> controller_;
  Options options_;
  bool writingController_ = false;
};

}  // namespace kestrova::ui
