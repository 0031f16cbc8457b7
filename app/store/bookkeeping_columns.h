#pragma once

#include <vector>

#include "app/store/bookkeeping_slots.h"
#include "app/store/row_bookkeeping.h"
#include "app/store/sql/record_table.h"

namespace kestrova::app {

// The eight bookkeeping columns, bound to RowBookkeeping and BookkeepingSlots.
const std::vector<sql::RecordColumn<RowBookkeeping, BookkeepingSlots>>& bookkeepingColumns();

// The columns of a table of user records whose row holds its bookkeeping in `bookkeeping` and
// whose companion holds the slots in `bookkeeping`: `local_id` and `remote_id`, the table's own
// columns, then the other six.
template <typename Row, typename RowCompanion>
std::vector<sql::RecordColumn<Row, RowCompanion>> withBookkeeping(
    std::vector<sql::RecordColumn<Row, RowCompanion>> own) {
  constexpr size_t leading = 2;
  const auto& shared = bookkeepingColumns();
  std::vector<sql::RecordColumn<Row, RowCompanion>> all;
  all.reserve(shared.size() + own.size());
  const auto lifted = [](const auto& column) { return column.within(&Row::bookkeeping, &RowCompanion::bookkeeping); };
  for (size_t i = 0; i < leading; ++i) all.push_back(lifted(shared[i]));
  for (auto& column : own) all.push_back(std::move(column));
  for (size_t i = leading; i < shared.size(); ++i) all.push_back(lifted(shared[i]));
  return all;
}

}  // namespace kestrova::app
