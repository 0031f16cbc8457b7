#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/controls/choice_dropdown.h"

namespace kestrova::ui {

// The whole numbers from `minValue` to `maxValue`, ascending or descending, with `value` among
// them when it lies outside and is to be kept.
std::vector<int64_t> boundedIntegerChoices(int64_t minValue, int64_t maxValue, std::optional<int64_t> value,
                                           bool keepValueOutsideRange, bool descending);

// A drop-down of whole numbers between bounds under its label, updated in place. The drop-down
// takes the focus and carries `key` as its object name.
class BoundedIntegerDropdownField : public QWidget {
 public:
  struct Options {
    QString key;
    std::optional<int64_t> value;
    int64_t minValue = 0;
    int64_t maxValue = 0;
    QString labelText;
    bool descending = false;
    bool enabled = true;
    // An entry with `hintText` and no value first; choosing it reports none.
    bool includeEmptyOption = false;
    bool keepValueOutsideRange = false;
    QString hintText = QStringLiteral("Select");
    std::optional<int> width;
    std::optional<int> menuMaxHeight;
    // The number's text when none is given.
    std::function<QString(int64_t)> itemLabel;
    std::function<void(std::optional<int64_t>)> onChanged;
  };

  explicit BoundedIntegerDropdownField(Options options, QWidget* parent = nullptr);

  void setValue(std::optional<int64_t> value);
  void setBounds(int64_t minValue, int64_t maxValue);
  ChoiceDropdown<int64_t>* dropdown() const { return dropdown_; }

 private:
  void refreshEntries();

  Options options_;
  ChoiceDropdown<int64_t>* dropdown_;
};

// Years: each entry the year's text unless the options give a label, and no height limit for
// the open list.
BoundedIntegerDropdownField* yearDropdownField(BoundedIntegerDropdownField::Options options, QWidget* parent = nullptr);

// Ages: these options listed ascending, without an empty entry, keeping a current age outside
// the bounds, the open list at most 360 high.
BoundedIntegerDropdownField* ageDropdownField(BoundedIntegerDropdownField::Options options, QWidget* parent = nullptr);

}  // namespace kestrova::ui
