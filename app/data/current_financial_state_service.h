#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/data/current_financial_state_repository.h"

namespace kestrova::app {

// Today's financial state and its recorded days, as the state containers reach them.
class CurrentFinancialStateService {
 public:
  explicit CurrentFinancialStateService(TavorinDatabase* database) : repository_(database) {}

  engine::CurrentFinancialState load() const { return repository_.load(); }
  // Each write is a unit of its own, awaited by the caller; the service must outlive it.
  QCoro::Task<> save(engine::CurrentFinancialState state) { return repository_.save(std::move(state)); }
  QCoro::Task<FinancialSnapshotRow> recordSnapshot(engine::CurrentFinancialState state) {
    return repository_.recordSnapshot(std::move(state));
  }
  std::optional<engine::CurrentFinancialState> loadAsOfDay(const std::string& day) const {
    return repository_.loadAsOfDay(day);
  }
  std::vector<engine::InvestmentAccountPtr> loadKnownAccounts() const { return repository_.loadKnownAccounts(); }
  // Whether an active snapshot holds the date's own calendar day (no time-zone conversion).
  bool snapshotExistsForDay(const engine::DateTime& date) const;

  // For writes that join a caller's write unit.
  CurrentFinancialStateRepository& repository() { return repository_; }

 private:
  CurrentFinancialStateRepository repository_;
};

}  // namespace kestrova::app
