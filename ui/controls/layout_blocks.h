#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/controls/dropdown_list_placement.h"
#include "ui/controls/text_controller.h"

class QVBoxLayout;

// The small layout blocks of pages and editors: a titled section without a card, headline
// figures, a hint with its explanation, and the save bar of item forms.
namespace kestrova::ui {

// A page's scrolling column, at most 1040 wide and centred, with the page's margins; `column`
// receives its layout.
QWidget* centredPageColumn(const QString& key, QVBoxLayout*& column, QWidget* parent = nullptr);

// The centred progress indicator of a page that waits for its data.
QWidget* pageLoadingIndicator(const QString& key, QWidget* parent = nullptr);

// A title, an optional muted description under it, then the content.
QWidget* inlineSection(const QString& title, const std::optional<QString>& description, QWidget* child,
                       QWidget* parent = nullptr);

// A label over a figure the user can select and copy, and an optional caption; at least
// `minWidth` wide and as wide as its figure needs.
class MetricTile : public QWidget {
  Q_OBJECT

 public:
  MetricTile(const QString& label, const QString& value, const std::optional<QString>& caption = std::nullopt,
             int minWidth = 160, QWidget* parent = nullptr);
  QLabel* value() const { return value_; }

 private:
  QLabel* value_;
};

// Tiles side by side, 48 apart, wrapping 24 apart.
QWidget* metricRow(const std::vector<MetricTile*>& tiles, QWidget* parent = nullptr);

// Short muted text and an info icon whose tooltip explains it; clicking the icon shows it too.
class InfoHint : public QWidget {
  Q_OBJECT

 public:
  InfoHint(const QString& text, const QString& explanation, QWidget* parent = nullptr);
  QPushButton* infoButton() const { return info_; }

 private:
  QPushButton* info_;
};

// "Save" (filled, enabled only while dirty and savable) and "Cancel" (always enabled).
class DirtyFormActions : public QWidget {
  Q_OBJECT

 public:
  DirtyFormActions(std::function<void()> onSave, std::function<void()> onCancel, QWidget* parent = nullptr);
  void setState(bool isDirty, bool canSave);
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QPushButton* save_;
  QPushButton* cancel_;
};

// One listener on every controller's text changes, in list order; and off again.
void attachDirtyFormListeners(const std::vector<TextController*>& controllers, QObject* owner,
                              const std::function<void()>& listener);
void detachDirtyFormListeners(const std::vector<TextController*>& controllers, QObject* owner);

// A drop-down of values of T under a floating label, exactly `width` wide; its open list stays
// inside the window and, when given, within `menuMaxHeight`. Entries without a value can be
// shown but choosing one calls nothing.
template <typename T>
struct DropdownEntry {
  std::optional<T> value;
  QString text;
};

template <typename T>
class LabeledDropdown : public QComboBox {
 public:
  LabeledDropdown(const QString& label, std::vector<DropdownEntry<T>> items, const std::optional<T>& value,
                  std::function<void(const T&)> onChanged, int width, std::optional<int> menuMaxHeight = std::nullopt,
                  QWidget* parent = nullptr)
      : QComboBox(parent), items_(std::move(items)), onChanged_(std::move(onChanged)), menuMaxHeight_(menuMaxHeight) {
    setFixedWidth(width);
    setToolTip(label);
    setAccessibleName(label);
    setPlaceholderText(label);
    // A scrolling list under the field rather than a menu over it, which may run off the window.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(std::max(1, static_cast<int>(items_.size())));
    for (const auto& item : items_) addItem(item.text);
    setValue(value);
    connect(this, &QComboBox::activated, this, [this](int index) { choose(index); });
  }

  void showPopup() override {
    QComboBox::showPopup();
    fitOpenDropdownList(*this, menuMaxHeight_);
  }

  // Shows the entry of the value, or none when no entry has it; calls nothing.
  void setValue(const std::optional<T>& value) {
    int index = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (value && items_[i].value == value) index = static_cast<int>(i);
    }
    if (index != currentIndex()) setCurrentIndex(index);
  }

  // What picking the entry at `index` does.
  void choose(int index) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size() || !items_[index].value) return;
    if (onChanged_) onChanged_(*items_[index].value);
  }

 private:
  std::vector<DropdownEntry<T>> items_;
  std::function<void(const T&)> onChanged_;
  std::optional<int> menuMaxHeight_;
};

}  // namespace kestrova::ui
