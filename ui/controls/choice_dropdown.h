#pragma once

#include <QComboBox>
#include <functional>
#include <optional>
#include <vector>

#include "ui/controls/layout_blocks.h"

namespace kestrova::ui {

// A drop-down whose closed form cuts a long entry with an ellipsis and whose open list stays
// inside the window, within `menuMaxHeight` when one is set.
class ElidingComboBox : public QComboBox {
 public:
  explicit ElidingComboBox(const QString& label, QWidget* parent = nullptr);

  void setMenuMaxHeight(std::optional<int> height) { menuMaxHeight_ = height; }
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<int> menuMaxHeight_;
};

// A drop-down of values of T, built once: its entries and its value are set in place, setting
// what it already shows changes nothing, and only the user's choice calls `onChosen` (with none
// for an entry without a value). A value that no entry holds shows no entry.
template <typename T>
class ChoiceDropdown : public ElidingComboBox {
 public:
  using OnChosen = std::function<void(const std::optional<T>&)>;

  ChoiceDropdown(const QString& label, OnChosen onChosen, QWidget* parent = nullptr)
      : ElidingComboBox(label, parent), onChosen_(std::move(onChosen)) {
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
  }

  const std::vector<DropdownEntry<T>>& entries() const { return entries_; }
  const std::optional<T>& value() const { return value_; }

  void setEntries(std::vector<DropdownEntry<T>> entries) {
    if (sameEntries(entries)) return;
    entries_ = std::move(entries);
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& entry : entries_) addItem(entry.text);
    setMaxVisibleItems(std::max(1, static_cast<int>(entries_.size())));
    showValue();
  }

  void setValue(const std::optional<T>& value) {
    if (value == value_) return;
    value_ = value;
    showValue();
  }

  // What picking the entry at `index` does. The drop-down then shows its value again: a choice
  // shows only once the host hands it back.
  void choose(int index) {
    if (index >= 0 && static_cast<size_t>(index) < entries_.size() && onChosen_) onChosen_(entries_[index].value);
    showValue();
  }

 private:
  bool sameEntries(const std::vector<DropdownEntry<T>>& entries) const {
    return std::equal(entries.begin(), entries.end(), entries_.begin(), entries_.end(),
                      [](const auto& a, const auto& b) { return a.value == b.value && a.text == b.text; });
  }

  void showValue() {
    int index = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].value == value_) index = static_cast<int>(i);
    }
    if (index != currentIndex()) {
      const QSignalBlocker quiet(this);
      setCurrentIndex(index);
    }
  }

  OnChosen onChosen_;
  std::vector<DropdownEntry<T>> entries_;
  std::optional<T> value_;
};

// The field's label over it, as the text fields show theirs; the label is the field's buddy.
QWidget* labeledField(const QString& label, QWidget* field, QWidget* parent = nullptr);

}  // namespace kestrova::ui
