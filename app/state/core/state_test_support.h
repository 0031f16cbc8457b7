#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data/global_settings_service.h"
#include "app/data/plans_repository.h"
#include "app/plan/plan_test_support.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/store/tavorin_database.h"
#include "app/store/write_unit_test_support.h"

// A container over an in-memory session database, with helpers to store rows behind the
// containers' backs and to make the database refuse writes.
namespace kestrova::app::testing {

using reactive::testing::runQueuedTurns;
using reactive::testing::waitForOutcome;

class StateTest : public ::testing::Test {
 protected:
  // Overrides that a fixture adds to the database's.
  explicit StateTest(std::vector<reactive::Override> overrides = {}) : container(makeContainer(std::move(overrides))) {}

  std::shared_ptr<TavorinDatabase> database = std::make_shared<TavorinDatabase>(TavorinDatabase::inMemory());
  std::unique_ptr<reactive::ProviderContainer> container;

  std::unique_ptr<reactive::ProviderContainer> makeContainer(std::vector<reactive::Override> overrides) {
    overrides.push_back(tavorinDatabaseProvider.overrideWithValue(database));
    return std::make_unique<reactive::ProviderContainer>(std::move(overrides));
  }

  // The settled value of an async provider; fails the test on an error.
  template <typename P>
  typename P::ValueType settled(const P& provider) {
    return waitForOutcome(container->readFuture(provider)).value();
  }

  // Runs an operation's task to its end; its error, if any, is in the outcome.
  template <typename T>
  reactive::AsyncValue<T> run(QCoro::Task<T> task) {
    return waitForOutcome(std::move(task));
  }
  reactive::AsyncValue<bool> run(QCoro::Task<> task) { return waitForOutcome(std::move(task)); }

  engine::FinancialPlanPtr storePlan(engine::FinancialPlan plan) {
    waitForTask(PlansRepository(database.get()).create(plan));
    return share(std::move(plan));
  }

  void storeSettings(const GlobalSettings& settings) {
    waitForTask(GlobalSettingsService(database.get()).saveSettings(settings));
  }

  // Every later write of `table` fails inside the database, before anything commits.
  void refuseWritesTo(const std::string& table) {
    for (const char* event : {"INSERT", "UPDATE"}) {
      database->connection().exec("CREATE TEMP TRIGGER refuse_" + std::string(event) + "_" + table + " BEFORE " +
                                  event + " ON main." + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
  }
  void allowWritesTo(const std::string& table) {
    for (const char* event : {"INSERT", "UPDATE"}) {
      database->connection().exec("DROP TRIGGER refuse_" + std::string(event) + "_" + table);
    }
  }
};

}  // namespace kestrova::app::testing
