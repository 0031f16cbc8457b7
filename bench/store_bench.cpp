// The encrypted store: saving one plan through a write unit, with the copy of its rows to the
// encrypted file, and the start-up load of a household's file (100 plans, 3,000 rows of history)
// into the session database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/data/plans_repository.h"
#include "app/store/database_cipher.h"
#include "app/store/session_persistence.h"
#include "app/store/stored_rows.h"
#include "app/store/write_unit_test_support.h"
#include "bench/example_document.h"
#include "engine/plan/financial_plan.h"
#include "source_paths.h"

namespace {

using namespace kestrova;
using namespace kestrova::app;
using kestrova::app::testing::waitForTask;
using kestrova::bench::referencePlanWithId;

// A scratch folder holding one encrypted file, removed when done.
struct EncryptedFile {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrova-store-bench-" + std::to_string(::getpid()));
  std::filesystem::path path = folder / "tavorin_domain.sqlite";
  std::string key = generateDatabaseKey();

  EncryptedFile() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~EncryptedFile() { std::filesystem::remove_all(folder); }

  std::unique_ptr<SessionPersistence> persist(TavorinDatabase& session) const {
    return std::make_unique<SessionPersistence>(
        session, [this] { return loadLocalRows(key, path); },
        [this] { return std::make_unique<TavorinDatabase>(path.string(), key); });
  }
};

// One save of an existing plan: the in-memory unit and the copy of the plan row (with the rows it
// carries along) to the encrypted file, which the caller awaits.
void BM_PlanSaveWithEncryptedCopy(benchmark::State& state) {
  EncryptedFile file;
  TavorinDatabase session = TavorinDatabase::inMemory();
  auto persistence = file.persist(session);
  PlansRepository repository(&session);
  engine::FinancialPlan plan = waitForTask(repository.create(referencePlanWithId("p1")));
  int64_t saves = 0;
  for (auto _ : state) {
    plan = plan.copyWith({.name = "Retire at " + std::to_string(60 + ++saves % 5)});
    waitForTask(repository.update(plan));
  }
  if (session.lastPersistenceOutcome() != PersistenceOutcome::persisted) state.SkipWithError("the copy failed");
  persistence->close();
}
BENCHMARK(BM_PlanSaveWithEncryptedCopy)->Unit(benchmark::kMillisecond);

// Start-up: a new session database loads a file of 100 plans and 3,000 rows of financial history.
void BM_StartUpLoad(benchmark::State& state) {
  EncryptedFile file;
  {
    TavorinDatabase session = TavorinDatabase::inMemory();
    auto persistence = file.persist(session);
    PlansRepository repository(&session);
    waitForTask(session.writeUserData([&](UserDataWriteContext& unit) {
      for (int i = 0; i < 100; ++i) repository.create(unit, referencePlanWithId("p" + std::to_string(i)));
      sql::Connection& db = session.connection();
      // 100 accounts, 29 snapshots of 100 items each, and the 29 snapshots themselves: 3,029 rows.
      for (int e = 0; e < 100; ++e) {
        db.exec("INSERT INTO financial_entities VALUES ('e" + std::to_string(e) +
                "', NULL, 'account', 'Account', 'brokerage', NULL, '{\"institution\":\"Bank\"}', 't', 't', NULL, "
                "'dirty', 1, NULL)");
      }
      for (int s = 0; s < 29; ++s) {
        const std::string snapshot = "s" + std::to_string(s);
        db.exec("INSERT INTO financial_snapshots VALUES ('" + snapshot + "', NULL, '2026-" +
                std::to_string(10 + s / 28) + "-" + std::to_string(1 + s % 28) +
                "', 'manual', NULL, 1.0, 2.0, 3.0, 6.0, 1.0, 5.0, 't', 't', NULL, 'dirty', 1, NULL)");
        for (int e = 0; e < 100; ++e) {
          db.exec("INSERT INTO financial_snapshot_items VALUES ('" + snapshot + "-" + std::to_string(e) + "', NULL, '" +
                  snapshot + "', 'e" + std::to_string(e) +
                  "', 'account', 'Account', 'brokerage', 1234.5, '{}', 't', 't', NULL, 'dirty', 1, NULL)");
        }
      }
    }));
    persistence->close();
  }
  for (auto _ : state) {
    TavorinDatabase session = TavorinDatabase::inMemory();
    auto persistence = file.persist(session);
    session.open();
    benchmark::DoNotOptimize(session.connection());
  }
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond);

}  // namespace
