#pragma once

#include <QVBoxLayout>
#include <cstddef>
#include <vector>

#include "ui/controls/widget_discard.h"

namespace kestrova::ui {

// Keeps one row of widgets per household member, in the rows' order: the shown rows stay while
// they are of the same members in the same order (so typing and focus survive), otherwise all are
// built again by `build(index, widgets)`. `Widgets` holds the member's `userId` and its `row`.
template <typename Widgets, typename Row, typename Build>
void keepRowsPerMember(std::vector<Widgets>& shown, const std::vector<Row>& rows, QVBoxLayout& layout, Build build) {
  bool same = shown.size() == rows.size();
  for (size_t i = 0; same && i < rows.size(); ++i) same = shown[i].userId == rows[i].userId && shown[i].row;
  if (same) return;
  for (Widgets& widgets : shown) discardWidget(widgets.row);
  shown.assign(rows.size(), {});
  for (size_t i = 0; i < rows.size(); ++i) layout.addWidget(build(i, shown[i]));
}

}  // namespace kestrova::ui
