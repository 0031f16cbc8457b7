#include "ui/controls/bounded_integer_dropdown_field.h"

#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

std::vector<int64_t> boundedIntegerChoices(int64_t minValue, int64_t maxValue, std::optional<int64_t> value,
                                           bool keepValueOutsideRange, bool descending) {
  std::vector<int64_t> choices;
  for (int64_t number = minValue; number <= maxValue; ++number) choices.push_back(number);
  if (keepValueOutsideRange && value && (*value < minValue || *value > maxValue)) choices.push_back(*value);
  if (descending) {
    std::sort(choices.rbegin(), choices.rend());
  } else {
    std::sort(choices.begin(), choices.end());
  }
  return choices;
}

BoundedIntegerDropdownField::BoundedIntegerDropdownField(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  if (!options_.itemLabel) options_.itemLabel = [](int64_t number) { return QString::number(number); };
  dropdown_ = new ChoiceDropdown<int64_t>(options_.labelText, [this](const std::optional<int64_t>& choice) {
    if (options_.onChanged) options_.onChanged(choice);
  });
  dropdown_->setObjectName(options_.key);
  dropdown_->setEnabled(options_.enabled);
  dropdown_->setMenuMaxHeight(options_.menuMaxHeight);
  if (options_.width) setFixedWidth(*options_.width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(options_.labelText.isEmpty() ? dropdown_ : labeledField(options_.labelText, dropdown_, this));
  refreshEntries();
  dropdown_->setValue(options_.value);
}

void BoundedIntegerDropdownField::setValue(std::optional<int64_t> value) {
  options_.value = value;
  refreshEntries();
  dropdown_->setValue(value);
}

void BoundedIntegerDropdownField::setBounds(int64_t minValue, int64_t maxValue) {
  options_.minValue = minValue;
  options_.maxValue = maxValue;
  refreshEntries();
}

void BoundedIntegerDropdownField::refreshEntries() {
  std::vector<DropdownEntry<int64_t>> entries;
  if (options_.includeEmptyOption) entries.push_back({std::nullopt, options_.hintText});
  for (int64_t number : boundedIntegerChoices(options_.minValue, options_.maxValue, options_.value,
                                              options_.keepValueOutsideRange, options_.descending)) {
    entries.push_back({number, options_.itemLabel(number)});
  }
  dropdown_->setEntries(std::move(entries));
}

BoundedIntegerDropdownField* yearDropdownField(BoundedIntegerDropdownField::Options options, QWidget* parent) {
  options.menuMaxHeight = std::nullopt;
  return new BoundedIntegerDropdownField(std::move(options), parent);
}

BoundedIntegerDropdownField* ageDropdownField(BoundedIntegerDropdownField::Options options, QWidget* parent) {
  options.descending = false;
  options.includeEmptyOption = false;
  options.keepValueOutsideRange = true;
  options.menuMaxHeight = 360;
  options.itemLabel = {};
  return new BoundedIntegerDropdownField(std::move(options), parent);
}

}  // namespace kestrova::ui
