#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/backed_up_history_records.h"
#include "app/data/financial_snapshot_item_input.h"
#include "app/data/net_worth_history_point.h"
#include "app/store/financial_history_tables.h"
#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// The recorded net-worth history: at most one active snapshot per day, its items (one per
// account, asset or debt as it stood that day) and the entities they refer to. Days come from
// the callers as day texts. Nothing here soft-deletes a snapshot or an entity; items that leave
// a day's snapshot are soft-deleted. Each write is one write unit, on its own or nested in the
// caller's. Keeps no state between calls.
class FinancialHistoryRepository {
 public:
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database.
  explicit FinancialHistoryRepository(TavorinDatabase* database, Clock clock = engine::DateTime::now);

  // The active snapshot of `day`.
  std::optional<FinancialSnapshotRow> getSnapshotForDay(const std::string& day) const;

  // Records `inputs` as the snapshot of `day`: the day's active snapshot is rewritten in place
  // (or inserted), its items matched by entity id, the entities written, the totals recomputed.
  // Yields the snapshot row as written. Fails whole, for instance on two inputs of one entity
  // that the snapshot did not hold yet, or on unreadable asset metadata.
  QCoro::Task<FinancialSnapshotRow> writeSnapshot(std::vector<FinancialSnapshotItemInput> inputs, std::string day);
  FinancialSnapshotRow writeSnapshot(UserDataWriteContext& unit, const std::vector<FinancialSnapshotItemInput>& inputs,
                                     const std::string& day);

  // The active items of a snapshot, oldest first.
  std::vector<FinancialSnapshotItem> activeItems(const std::string& snapshotId) const;

  // One point per active snapshot, earliest day first.
  std::vector<NetWorthHistoryPoint> loadNetWorthHistory() const;

  // Every entity row, soft-deleted ones included, oldest created first.
  std::vector<BackedUpFinancialEntityRecord> loadBackedUpEntities() const;
  // Every snapshot row, soft-deleted ones included, earliest day first, each with all its item
  // rows oldest created first.
  std::vector<BackedUpFinancialSnapshotRecord> loadBackedUpSnapshotRecords() const;

  // Removes the whole history and the current-state pointer, then inserts the records with every
  // column as recorded (totals included).
  QCoro::Task<> replaceAllBackedUpHistory(std::vector<BackedUpFinancialEntityRecord> entities,
                                          std::vector<BackedUpFinancialSnapshotRecord> snapshots);
  void replaceAllBackedUpHistory(UserDataWriteContext& unit, const std::vector<BackedUpFinancialEntityRecord>& entities,
                                 const std::vector<BackedUpFinancialSnapshotRecord>& snapshots);

 private:
  std::optional<FinancialSnapshotRow> findSnapshot(const std::string& snapshotId) const;
  // The id of the day's snapshot, inserted or rewritten at `now`.
  std::string upsertSnapshot(const std::string& day, const std::string& now);
  void upsertEntities(const std::vector<FinancialSnapshotItemInput>& inputs, const std::string& now);
  void replaceItems(const std::string& snapshotId, const std::vector<FinancialSnapshotItemInput>& inputs,
                    const std::string& now);
  void recomputeTotals(const std::string& snapshotId, const std::string& now);

  TavorinDatabase& database_;
  Clock clock_;
};

}  // namespace kestrova::app
