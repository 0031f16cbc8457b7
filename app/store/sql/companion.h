#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/sql/sql_value.h"
#include "app/store/sql/table_definition.h"
#include "engine/base/ordered_map.h"

namespace kestrova::app::sql {

// One column slot of a companion: absent, or present with a value. For a nullable column T is
// std::optional<...>, so a slot can be present with NULL (`= std::nullopt`), which writes NULL.
template <typename T>
class Slot {
 public:
  Slot() = default;
  template <typename U>
  requires std::constructible_from<T, U&&> Slot(U&& value)
      : value_(T(std::forward<U>(value))) {}  // NOLINT: implicit, for designated initializers

  bool present() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  const std::optional<T>& asOptional() const { return value_; }
  std::optional<SqlValue> sqlSlot() const {
    if (!value_) return std::nullopt;
    return sqlValue(*value_);
  }

 private:
  std::optional<T> value_;
};

// A partial row of one table: one slot per column in declaration order, then the row id.
// Only present slots are ever written.
struct Companion {
  const TableDefinition* table = nullptr;
  std::vector<std::optional<SqlValue>> columnSlots;
  std::optional<int64_t> rowid;

  // SQL column name to value, for the present slots in declaration order.
  engine::OrderedMap<std::string, SqlValue> toColumns() const;
  // "PlanRowsCompanion(localId: Value(p1), remoteId: Value.absent(), ..., rowid: Value.absent())".
  std::string textForm() const;
};

}  // namespace kestrova::app::sql
