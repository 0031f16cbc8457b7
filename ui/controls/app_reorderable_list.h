#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/reorder_items.h"
#include "ui/controls/reorderable_list_view.h"

namespace kestrova::ui {

// A short list of T whose order the user changes by dragging rows or with Alt+Up and Alt+Down.
// A finished move goes to `onReorder` as the whole list in its new order; the host stores it and
// hands it back with setItems. Each item's row is made once, by its key, and kept while the key
// stays, so a move or an update keeps its widgets and their focus.
template <typename T>
class AppReorderableList : public ReorderableListView {
 public:
  struct Options {
    std::function<std::string(const T&)> keyOf;
    // The row's main content, made once per key.
    std::function<QWidget*(const T&)> itemBuilder;
    // Content between the handle and the main content, or null.
    std::function<QWidget*(const T&)> leadingBuilder;
    // Shows a kept row's item anew; a row made by itemBuilder is left as made when none is given.
    std::function<void(QWidget* content, const T&)> itemUpdater;
    std::function<void(std::vector<T>)> onReorder;
    bool handleOnly = false;
    bool alignTop = false;
    QMargins rowMargin;
    bool rowDivider = true;
    std::function<void(int finalIndex)> onReorderEnd;
    std::function<void(int index)> onDragPrepare;
    std::function<void()> onDragCancel;
  };

  AppReorderableList(std::vector<T> items, Options options, QWidget* parent = nullptr)
      : ReorderableListView({.handleOnly = options.handleOnly,
                             .alignTop = options.alignTop,
                             .rowMargin = options.rowMargin,
                             .rowDivider = options.rowDivider,
                             .onMoved = [this](int from, int to) { moved(from, to); },
                             .onReorderEnd = options.onReorderEnd,
                             .onDragPrepare = options.onDragPrepare,
                             .onDragCancel = options.onDragCancel},
                            parent),
        options_(std::move(options)) {
    setItems(std::move(items));
  }

  void setItems(std::vector<T> items) {
    items_ = std::move(items);
    std::vector<std::string> keys;
    keys.reserve(items_.size());
    for (const T& item : items_) keys.push_back(options_.keyOf(item));
    std::vector<bool> made(items_.size(), false);
    setRows(keys, [this, &made](size_t index) {
      made[index] = true;
      const T& item = items_[index];
      return RowParts{.content = options_.itemBuilder(item),
                      .leading = options_.leadingBuilder ? options_.leadingBuilder(item) : nullptr};
    });
    if (!options_.itemUpdater) return;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (made[i]) continue;
      if (QWidget* shown = content(static_cast<int>(i))) options_.itemUpdater(shown, items_[i]);
    }
  }

  const std::vector<T>& items() const { return items_; }

 private:
  // The view reports the final position; reorderItems takes an insert-before position.
  void moved(int from, int to) {
    if (!options_.onReorder) return;
    const size_t insertBefore = static_cast<size_t>(from < to ? to + 1 : to);
    options_.onReorder(reorderItems(items_, static_cast<size_t>(from), insertBefore));
  }

  Options options_;
  std::vector<T> items_;
};

}  // namespace kestrova::ui
