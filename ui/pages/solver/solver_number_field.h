#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/reactive/provider_container.h"

class QLabel;

namespace kestrova::app {
class SolverNotifier;
}

namespace kestrova::ui {

class AffixedLineEdit;
class BoundedIntegerDropdownField;
class TextController;

// The one number input of Find Answers. It shows a stored value times its display scale and
// hands back what the user types divided by it; text that is not a number is reported to the
// session under the field's key, which blocks runs until it is corrected, and is not written.
// While the field has focus its text is never replaced; without focus it follows the stored
// value. A field that goes away while invalid clears its mark.
class SolverNumberField : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { money, percentage, age };
  struct Options {
    QString key;
    Kind kind = Kind::money;
    QString label;
    double displayScale = 1;
    int width = 220;
    int64_t minAge = 18;
    int64_t maxAge = 120;
    // An empty field is valid and reports no value.
    bool allowEmpty = false;
    std::function<void(std::optional<double>)> onChanged;
  };
  SolverNumberField(app::reactive::ProviderContainer& container, Options options, QWidget* parent = nullptr);
  ~SolverNumberField() override;

  void setValue(std::optional<double> value);
  void setLabel(const QString& label);
  // The word after the label ("assumed", "estimated"); none for no word.
  void setSource(const std::optional<QString>& source);
  // An error worked out from the stored value; the field's own text error comes first.
  void setErrorText(const std::optional<QString>& error);
  void setAgeBounds(int64_t minAge, int64_t maxAge);
  bool hasTextError() const { return hasTextError_; }
  QString errorShown() const;
  // The field the user types in or picks from.
  QWidget* input() const;

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void dropTextError();
  void refreshWidth();
  QString rawText(std::optional<double> value) const;
  void handleChanged(const QString& text);
  void setTextValidity(bool valid);
  void refreshLabel();
  void refreshError();

  Options options_;
  std::weak_ptr<app::SolverNotifier> solver_;
  TextController* controller_ = nullptr;
  AffixedLineEdit* edit_ = nullptr;
  BoundedIntegerDropdownField* age_ = nullptr;
  QLabel* error_;
  std::optional<double> value_;
  std::optional<QString> source_;
  std::optional<QString> hostError_;
  bool hasTextError_ = false;
};

}  // namespace kestrova::ui
