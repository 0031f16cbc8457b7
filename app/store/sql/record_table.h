#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/sql/column_source.h"
#include "app/store/sql/companion.h"
#include "app/store/sql/row_values.h"
#include "app/store/sql/sql_value.h"
#include "app/store/sql/table_definition.h"

namespace kestrova::app::sql {

// What a column declares besides its name, type and nullability, which its member gives.
struct ColumnConstraint {
  std::optional<std::string> defaultValue;
  std::optional<std::string> references;
  std::optional<std::string> customConstraint;
};

// A REAL column that holds 0.0 until a writer gives it a value.
inline ColumnConstraint zeroed() {
  return {.defaultValue = "0.0"};
}

inline ColumnConstraint referencing(std::string target) {
  return {.references = std::move(target)};
}

// The field name of a column in a row record's text and JSON forms: its SQL name in lower camel case.
std::string fieldName(const std::string& column);

// The SQL form of each member type a row record may have.
template <typename T>
struct ColumnMember;

template <>
struct ColumnMember<std::string> {
  static constexpr SqlType type = SqlType::text;
  static constexpr bool nullable = false;
  static std::string read(const ColumnSource& source, const std::string& column) { return source.text(column); }
};

template <>
struct ColumnMember<std::optional<std::string>> {
  static constexpr SqlType type = SqlType::text;
  static constexpr bool nullable = true;
  static std::optional<std::string> read(const ColumnSource& source, const std::string& column) {
    return source.nullableText(column);
  }
};

template <>
struct ColumnMember<int64_t> {
  static constexpr SqlType type = SqlType::integer;
  static constexpr bool nullable = false;
  static int64_t read(const ColumnSource& source, const std::string& column) { return source.integer(column); }
};

template <>
struct ColumnMember<double> {
  static constexpr SqlType type = SqlType::real;
  static constexpr bool nullable = false;
  static double read(const ColumnSource& source, const std::string& column) { return source.real(column); }
};

// One column of a table, bound to its member in the row record and its slot in the companion.
template <typename Row, typename RowCompanion>
struct RecordColumn {
  using Reader = std::function<void(const ColumnSource&, const std::string& column, Row&)>;
  using ValueGetter = std::function<SqlValue(const Row&)>;
  using SlotGetter = std::function<std::optional<SqlValue>(const RowCompanion&)>;

  ColumnDefinition definition;
  Reader read;
  ValueGetter value;
  SlotGetter slot;

  RecordColumn(ColumnDefinition definition, Reader read, ValueGetter value, SlotGetter slot)
      : definition(std::move(definition)), read(std::move(read)), value(std::move(value)), slot(std::move(slot)) {}

  template <typename T>
  RecordColumn(std::string name, T Row::*member, Slot<T> RowCompanion::*slotMember, ColumnConstraint constraint = {})
      : definition{.name = name,
                   .field = fieldName(name),
                   .type = ColumnMember<T>::type,
                   .nullable = ColumnMember<T>::nullable,
                   .defaultValue = std::move(constraint.defaultValue),
                   .references = std::move(constraint.references),
                   .customConstraint = std::move(constraint.customConstraint)},
        read([member](const ColumnSource& source, const std::string& column, Row& row) {
          row.*member = ColumnMember<T>::read(source, column);
        }),
        value([member](const Row& row) { return sqlValue(row.*member); }),
        slot([slotMember](const RowCompanion& companion) { return (companion.*slotMember).sqlSlot(); }) {}

  // This column of a part that `Outer` holds in `part`, whose companion holds the part's slots in `slotPart`.
  template <typename Outer, typename OuterCompanion>
  RecordColumn<Outer, OuterCompanion> within(Row Outer::*part, RowCompanion OuterCompanion::*slotPart) const {
    return {definition,
            [read = read, part](const ColumnSource& source, const std::string& column, Outer& row) {
              read(source, column, row.*part);
            },
            [value = value, part](const Outer& row) { return value(row.*part); },
            [slot = slot, slotPart](const OuterCompanion& companion) { return slot(companion.*slotPart); }};
  }
};

// A table whose columns are each declared once, with their members: its definition, the reading
// of its row record, the record's values and its companion's slots all follow the one list.
template <typename Row, typename RowCompanion>
class RecordTable {
 public:
  using Column = RecordColumn<Row, RowCompanion>;

  // `shape` gives the table's names and key; its columns come from `columns`.
  RecordTable(TableDefinition shape, std::vector<Column> columns)
      : definition_(std::move(shape)), columns_(std::move(columns)) {
    definition_.columns.clear();
    for (const Column& column : columns_) definition_.columns.push_back(column.definition);
  }
  // Held by address in every row's values and companion.
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  const TableDefinition& definition() const { return definition_; }

  // Reads every column in table order, so a source that stops at the first bad column names the
  // first in that order.
  Row read(const ColumnSource& source) const {
    Row row{};
    for (const Column& column : columns_) column.read(source, column.definition.name, row);
    return row;
  }

  RowValues values(const Row& row) const {
    RowValues values{.table = &definition_, .values = {}};
    values.values.reserve(columns_.size());
    for (const Column& column : columns_) values.values.push_back(column.value(row));
    return values;
  }

  Companion companion(const RowCompanion& slots) const {
    Companion companion{.table = &definition_, .columnSlots = {}, .rowid = slots.rowid.asOptional()};
    companion.columnSlots.reserve(columns_.size());
    for (const Column& column : columns_) companion.columnSlots.push_back(column.slot(slots));
    return companion;
  }

 private:
  TableDefinition definition_;
  std::vector<Column> columns_;
};

}  // namespace kestrova::app::sql
