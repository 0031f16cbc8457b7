#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {

struct DataColumn {
  QString label;
  // The column's largest width; its cells then stay on one line, cut with an ellipsis.
  std::optional<int> width;
  // Money and rates, right-aligned so their digits line up.
  bool figures = false;

  bool operator==(const DataColumn&) const = default;
};

struct DataRow {
  std::vector<QString> cells;
  std::function<void()> onEdit;
  std::function<void()> onDelete;
  // What the row stands for, the same in every set of rows: its entry's id.
  std::string key;
};

}  // namespace kestrova::ui
