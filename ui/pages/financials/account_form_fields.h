#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ui/controls/choice_dropdown.h"

class QWidget;

namespace kestrova::ui {

class MoneyTextField;
class TextController;

// The fields of the account and debt forms and how they show stored amounts and read typed ones.

// A money field under its label, keyed on its line edit, which carries the label as its name.
MoneyTextField* formMoneyField(TextController* controller, const QString& key, const QString& label, QWidget* parent);
// A plain text field under its label that shows and writes the form's controller.
QWidget* formTextField(TextController* controller, const QString& key, const QString& label, QWidget* parent);

// A drop-down of the form's choices under its label; only a choice of the user calls `onChosen`.
template <typename T>
ChoiceDropdown<T>* formChoiceField(const QString& key, const QString& label, std::vector<DropdownEntry<T>> entries,
                                   std::function<void(const T&)> onChosen, int width, QWidget** block,
                                   QWidget* parent) {
  auto* dropdown = new ChoiceDropdown<T>(
      label,
      [onChosen = std::move(onChosen)](const std::optional<T>& value) {
        if (value && onChosen) onChosen(*value);
      },
      parent);
  dropdown->setObjectName(key);
  dropdown->setAccessibleName(label);
  dropdown->setFixedWidth(width);
  dropdown->setEntries(std::move(entries));
  *block = labeledField(label, dropdown, parent);
  return dropdown;
}

// A stored amount as the forms show it: to the nearest whole number, halves away from zero.
QString wholeAmountText(double value);
// The typed number, none when the trimmed text is empty or no finite number.
std::optional<double> typedNumber(const QString& text);
double typedNumberOr(const QString& text, double fallback);

}  // namespace kestrova::ui
