/*
 * Renders a row's values as text or JSON and folds them into a hash. Both rendered forms pair each
 * value with the column at the same index, so the table must be set and have at least as many
 * columns as there are values.
 */
#include "app/store/sql/row_values.h"

#include <functional>

#include "engine/base/hash_combine.h"

namespace kestrova::app::sql {

namespace {

// JSON has no type for bytes, so a blob becomes its x'..' text; the other values keep their own
// kind.
engine::Json jsonValue(const SqlValue& value) {
  struct Visitor {
    engine::Json operator()(std::monostate) const { return nullptr; }
    engine::Json operator()(int64_t number) const { return number; }
    engine::Json operator()(double number) const { return number; }
    engine::Json operator()(const std::string& text) const { return text; }
    engine::Json operator()(const SqlBlob& blob) const { return displayText(blob); }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

std::string RowValues::textForm() const {
  std::string text = table->rowName + "(";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += table->columns[i].field + ": " + displayText(values[i]);
  }
  return text + ")";
}

engine::Json RowValues::toJson() const {
  engine::Json json = engine::Json::object();
  for (size_t i = 0; i < values.size(); ++i) json[table->columns[i].field] = jsonValue(values[i]);
  return json;
}

size_t RowValues::hash() const {
  size_t seed = 0;
  // The table takes no part, so equal values in rows of two tables hash alike.
  for (const SqlValue& value : values) seed = engine::hashCombine(seed, std::hash<SqlValue>{}(value));
  return seed;
}

}  // namespace kestrova::app::sql
