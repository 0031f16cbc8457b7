#pragma once

#include <QPointer>
#include <functional>

#include "ui/controls/affixed_line_edit.h"
#include "ui/controls/text_controller.h"

namespace kestrova::ui {

// A percentage before a "%": the form's controller holds the shown text, kept to a number with
// at most two decimals (a third typed decimal rounds), negative only when allowed.
class PercentageTextField : public AffixedLineEdit {
  Q_OBJECT

 public:
  struct Options {
    QString label;
    QString helpText;
    bool allowNegative = false;
    bool enabled = true;
    std::function<void(const QString&)> onChanged;
    std::function<void(const QString&)> onSubmitted;
    std::function<void(bool)> onFocusChange;
  };

  PercentageTextField(TextController* controller, Options options, QWidget* parent = nullptr);

  void setController(TextController* controller);
  void setAllowNegative(bool allowNegative);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString normalized(const QString& text) const;
  void onUserEdit();
  void normalizeController();

  QPointer<TextController> controller_;
  Options options_;
  bool writingController_ = false;
};

}  // namespace kestrova::ui
