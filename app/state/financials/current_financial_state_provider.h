#pragma once

#include <memory>
#include <string>

#include "app/data/current_financial_state_service.h"
#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/store/tavorin_database.h"
#include "engine/base/ordered_map.h"
#include "engine/state/current_financial_state.h"

namespace kestrova::app {

using CurrentFinancialStatePtr = std::shared_ptr<const engine::CurrentFinancialState>;

// The household's current finances, shared by all plans, for the life of the process. An empty
// stored state is filled once from the first plan with a start snapshot. Every publication is a
// fresh read of storage, made after the enclosing write unit commits.
class CurrentFinancialStateNotifier : public reactive::AsyncNotifier<CurrentFinancialStatePtr>,
                                      public std::enable_shared_from_this<CurrentFinancialStateNotifier> {
 public:
  QCoro::Task<CurrentFinancialStatePtr> build(reactive::Ref& ref) override;

  // Stores the state dated today's local date, then publishes what storage holds, also when the
  // save failed (and then rethrows).
  QCoro::Task<> saveCurrentFinancialState(engine::CurrentFinancialState state);

  // Records the state as the history snapshot of its own day; publishes nothing.
  QCoro::Task<> recordSnapshot(engine::CurrentFinancialState state);

 private:
  CurrentFinancialStateService& service();
  TavorinDatabase& database();
  void show(CurrentFinancialStatePtr state);

  std::shared_ptr<CurrentFinancialStateService> service_;
  std::shared_ptr<TavorinDatabase> database_;
};

extern const reactive::AsyncNotifierProvider<CurrentFinancialStateNotifier> currentFinancialStateProvider;

// Every account id and holding id the database knows, to the account's name.
extern const reactive::FutureProvider<engine::OrderedMap<std::string, std::string>> knownAccountDisplayNamesProvider;

}  // namespace kestrova::app
