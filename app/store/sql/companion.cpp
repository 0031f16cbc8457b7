/*
 * Turns a partial row into the columns to write or into readable text, pairing each slot with the
 * table column at the same index.
 */
#include "app/store/sql/companion.h"

namespace kestrova::app::sql {

namespace {

std::string slotText(const std::optional<SqlValue>& slot) {
  return slot ? "Value(" + displayText(*slot) + ")" : "Value.absent()";
}

}  // namespace

engine::OrderedMap<std::string, SqlValue> Companion::toColumns() const {
  engine::OrderedMap<std::string, SqlValue> columns;
  for (size_t i = 0; i < columnSlots.size(); ++i) {
    // A slot present with NULL is kept as a column; just absent ones drop out. There must be no
    // more slots than table columns.
    if (columnSlots[i]) columns.insertOrAssign(table->columns[i].name, *columnSlots[i]);
  }
  return columns;
}

std::string Companion::textForm() const {
  std::string text = table->companionName + "(";
  for (size_t i = 0; i < columnSlots.size(); ++i) {
    text += table->columns[i].field + ": " + slotText(columnSlots[i]) + ", ";
  }
  const std::optional<SqlValue> rowidSlot = rowid ? std::optional<SqlValue>(*rowid) : std::nullopt;
  return text + "rowid: " + slotText(rowidSlot) + ")";
}

}  // namespace kestrova::app::sql
