#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "ui/controls/choice_dropdown.h"
#include "ui/controls/layout_blocks.h"

namespace kestrova::ui {

// A drop-down of the form under its label, keyed, its entries set; a choice without a value
// does nothing. Returns the drop-down and, through `field`, the labelled block to place.
template <typename T>
ChoiceDropdown<T>* formChoice(const QString& key, const QString& label, std::vector<DropdownEntry<T>> entries,
                              std::function<void(const T&)> onChosen, QWidget** field, QWidget* parent) {
  auto* dropdown = new ChoiceDropdown<T>(
      label,
      [onChosen = std::move(onChosen)](const std::optional<T>& value) {
        if (value && onChosen) onChosen(*value);
      },
      parent);
  if (!key.isEmpty()) dropdown->setObjectName(key);
  dropdown->setEntries(std::move(entries));
  *field = labeledField(label, dropdown, parent);
  return dropdown;
}

// One entry per value, shown by `label`.
template <typename T, typename Values, typename Label>
std::vector<DropdownEntry<T>> entriesOf(const Values& values, Label label) {
  std::vector<DropdownEntry<T>> entries;
  for (const T value : values) entries.push_back({value, label(value)});
  return entries;
}

}  // namespace kestrova::ui
