#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/financial_history_repository.h"
#include "app/store/financial_history_tables.h"
#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/investment_account.h"

namespace kestrova::app {

// Today's financial state, kept as the net-worth history's snapshot of the state's day, with the
// single row "current" pointing at that snapshot. A state's day is its date's own calendar day,
// not converted to UTC. Each write is one write unit, on its own or nested in the caller's.
// Keeps no state between calls.
class CurrentFinancialStateRepository {
 public:
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database.
  explicit CurrentFinancialStateRepository(TavorinDatabase* database, Clock clock = engine::DateTime::now);

  // The state of the snapshot "current" points to, dated UTC midnight of its day; an empty state
  // dated now (UTC) before the first save.
  engine::CurrentFinancialState load() const;
  // The state recorded for `day`, dated UTC midnight of that day.
  std::optional<engine::CurrentFinancialState> loadAsOfDay(const std::string& day) const;
  std::optional<FinancialSnapshotRow> getSnapshotForDay(const std::string& day) const;

  // Records the state as the snapshot of its day without moving "current". TypeError or
  // FormatError, with nothing written, when an entity lacks a text "id", "name" or "type" or a
  // numeric amount.
  QCoro::Task<FinancialSnapshotRow> recordSnapshot(engine::CurrentFinancialState state);
  FinancialSnapshotRow recordSnapshot(UserDataWriteContext& unit, const engine::CurrentFinancialState& state);

  // Records the state and points "current" at its snapshot.
  QCoro::Task<> save(engine::CurrentFinancialState state);
  void save(UserDataWriteContext& unit, const engine::CurrentFinancialState& state);

  // Every active cash and investment account entity ever recorded, also those the current state
  // no longer holds; cash accounts come as SavingAccount. Rows that cannot be read are left out.
  std::vector<engine::InvestmentAccountPtr> loadKnownAccounts() const;

 private:
  engine::CurrentFinancialState stateOfSnapshot(const std::string& snapshotId, const std::string& day) const;

  TavorinDatabase& database_;
  FinancialHistoryRepository history_;
  Clock clock_;
};

}  // namespace kestrova::app
