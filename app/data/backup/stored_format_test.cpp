/*
 * Fills an in-memory store through its repositories, then compares the raw columns, the backup
 * text and a second, restored store with fixture texts. Fixed dates and a clock that advances by a
 * set step make every run alike, and withNumberedIds evens out the generated ids. The tests share
 * the writes made in SetUp, so adding, dropping or reordering one, or reading the clock once more,
 * shifts later times and can change several fixtures together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/data/backup/app_backup_service.h"
#include "app/data/backup/backed_up_record_json.h"
#include "app/data/current_financial_state_repository.h"
#include "app/data/debug_plan_load_diagnostic_sink.h"
#include "app/data/financial_settings_repository.h"
#include "app/data/local_preferences_repository.h"
#include "app/data/plans_repository.h"
#include "app/data/simulation_settings_repository.h"
#include "app/store/write_unit_test_support.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/saving_account.h"
#include "source_paths.h"

// What the writers put into the stored tables and into a backup, held to fixture files that an
// earlier build wrote: a change of the code behind the rows must leave both unchanged.
namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::CurrentFinancialState;
using engine::DateTime;
using engine::FinancialPlan;
using engine::Json;

// A missing file yields a text that names it, so the comparison fails with the cause in its
// output.
std::string fixture(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_APP_TESTDATA) + "/" + name);
  if (!file) return "missing fixture " + name;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Generated ids differ from run to run: each becomes "<id N>", numbered by first appearance.
std::string withNumberedIds(const std::string& text) {
  // The word boundaries demand exactly 16 lower-case hex digits, so a longer run of digits is left
  // alone rather than cut into pieces.
  static const std::regex generatedId("\\b[0-9a-f]{16}\\b");
  std::map<std::string, int> numbers;
  std::string numbered;
  auto rest = text.cbegin();
  for (std::sregex_iterator match(text.cbegin(), text.cend(), generatedId), end; match != end; ++match) {
    numbered.append(rest, (*match)[0].first);
    // An id seen before keeps its number, and a new one gets the count so far plus one: ids a, b,
    // a become 1, 2, 1. References between rows therefore stay visible in the fixtures.
    const auto [entry, added] = numbers.try_emplace(match->str(), static_cast<int>(numbers.size()) + 1);
    numbered += "<id " + std::to_string(entry->second) + ">";
    rest = (*match)[0].second;
  }
  // Copies what follows the last match, or the whole text when nothing matched.
  numbered.append(rest, text.cend());
  return numbered;
}

// A stored value with its SQL type; texts in JSON quotes, so that every character shows.
std::string storedValueText(const sql::SqlValue& value) {
  // The type is part of the text, so a column that turns from an integer into a real fails the
  // comparison even when its number is the same.
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int64_t number) const { return "integer " + std::to_string(number); }
    std::string operator()(double number) const { return "real " + sql::displayText(number); }
    std::string operator()(const std::string& text) const { return "text " + Json(text).dump(); }
    std::string operator()(const sql::SqlBlob& blob) const { return "blob " + sql::displayText(blob); }
  };
  return std::visit(Visitor{}, value);
}

// Every column of every row of every table, in the order the rows went in.
std::string storedColumns(TavorinDatabase& db) {
  std::string text;
  for (const sql::TableDefinition* table : TavorinDatabase::allSchemaEntities()) {
    // Without an ORDER BY, SQLite promises no row order, and the fixture comparison depends on
    // one.
    sql::Statement rows = db.connection().prepare("SELECT * FROM " + sql::quoted(table->name) + " ORDER BY rowid");
    for (int row = 1; rows.step(); ++row) {
      text += table->name + " row " + std::to_string(row) + "\n";
      for (int column = 0; column < rows.columnCount(); ++column) {
        text += "  " + rows.columnName(column) + " " + storedValueText(rows.value(column)) + "\n";
      }
    }
  }
  // Numbered once over the text of all tables, so an id has the same number in each table that
  // mentions it.
  return withNumberedIds(text);
}

engine::SavingAccountPtr checking(const std::string& id, double balance) {
  return std::make_shared<const engine::SavingAccount>(id, "Checking " + id, balance, std::vector<std::string>{"u1"});
}

// Each call builds an equal house, so the saves in SetUp differ only in their accounts, debts and
// dates. The value and the loan balance have fractions that a double holds exactly.
engine::AssetPtr house() {
  return std::make_shared<const engine::Asset>(
      engine::AssetParams{.id = "house",
                          .name = "House",
                          .assetType = engine::AssetType::house,
                          .purchaseDate = DateTime::utc(2015, 6, 1),
                          .purchasePrice = 250'000,
                          .currentValue = 410'000.5,
                          .loan = engine::AssetLoanTerms{.principal = 200'000,
                                                         .currentBalance = 120'000.25,
                                                         .annualInterestRate = 0.04,
                                                         .termMonths = 360,
                                                         .startDate = DateTime::utc(2015, 6, 1)}});
}

// The balance also serves as the original principal, so cards of 300 and 250 differ in both
// fields.
engine::DebtPtr card(double balance) {
  return std::make_shared<const engine::Debt>(engine::DebtParams{.id = "card",
                                                                 .name = "Card",
                                                                 .debtType = engine::DebtType::creditCard,
                                                                 .originalPrincipal = balance,
                                                                 .currentBalance = balance,
                                                                 .interestRate = 0.2,
                                                                 .originationDate = DateTime::utc(2024, 1, 1)});
}

FinancialPlan plan(const std::string& id, const std::string& name) {
  return FinancialPlan::empty(id, name, DateTime::utc(2031, 1, 1), DateTime::utc(2060, 12, 31));
}

// Fields not set here keep their defaults, so changing a default that is stored can change the
// fixtures.
SimulationSettings simulationSettings(const std::string& planId, int64_t runCount) {
  SimulationSettings settings;
  settings.planId = planId;
  settings.runCount = runCount;
  return settings;
}

// One session's store, written through every writer with a clock that moves on by a second and a
// few microseconds at each reading, so that every stored time tells which write made it.
class StoredFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plans: created, renamed, soft-deleted, and one deleted and written again.
    waitForTask(plans.create(plan("alpha", "Alpha")));
    waitForTask(plans.create(plan("beta", "Beta")));
    waitForTask(plans.create(plan("gamma", "Gamma")));
    waitForTask(plans.update(plan("alpha", "Alpha renamed")));
    waitForTask(plans.deletePlan("beta"));
    waitForTask(plans.deletePlan("gamma"));
    waitForTask(plans.update(plan("gamma", "Gamma again")));
    // Settings rows, each inserted and then changed.
    waitForTask(simulation.upsert(simulationSettings("alpha", 500)));
    waitForTask(simulation.upsert(simulationSettings("gamma", 300)));
    // Written after gamma's row on purpose of order: rows are listed by rowid, so an upsert that
    // deleted and inserted again could move alpha behind gamma.
    waitForTask(simulation.upsert(simulationSettings("alpha", 750)));
    waitForTask(financialSettings.saveSettings(GlobalSettings{}.copyWith({.successRateTarget = 0.8})));
    // Starts from default settings again, not from those saved before, so just the target differs,
    // 0.85 after 0.8.
    waitForTask(financialSettings.saveSettings(GlobalSettings{}.copyWith({.successRateTarget = 0.85})));
    waitForTask(preferences.setJson("window_state", Json{{"width", 800}, {"height", 600}}));
    // Two days of history; the second day is recorded twice, so that one item is rewritten, one
    // soft-deleted and one added.
    waitForTask(currentState.save(
        CurrentFinancialState{DateTime::utc(2031, 3, 30, 9), {checking("c1", 900)}, {}, {house()}, {card(300)}}));
    waitForTask(currentState.save(
        CurrentFinancialState{DateTime::utc(2031, 3, 31, 9), {checking("c1", 1000)}, {}, {house()}, {card(250)}}));
    // Same day as the save before, nine hours later: c1 goes from 1000 to 1100.75, c2 is new, the
    // card is gone and the house is unchanged.
    waitForTask(currentState.save(CurrentFinancialState{
        DateTime::utc(2031, 3, 31, 18), {checking("c1", 1100.75), checking("c2", 50)}, {}, {house()}, {}}));
  }

  // Moves on before it answers, so the first reading is already one step past the start value.
  DateTime tick() {
    now = now.add(DateTime::Duration(1'000'017));
    return now;
  }

  // Members are built in the order of declaration and destroyed in reverse, so the time, the clock
  // and the database exist before the repositories that are given them and outlast them.
  DateTime now = DateTime::utc(2031, 3, 1, 8, 15, 30, 125);
  // Captures this fixture, so all repositories given the clock draw on one advancing time, and
  // their writes can be put in order by it.
  AppBackupService::Clock clock = [this] { return tick(); };
  TavorinDatabase db = TavorinDatabase::inMemory();
  PlansRepository plans{&db, nullptr, clock};
  SimulationSettingsRepository simulation{&db, clock};
  FinancialSettingsRepository financialSettings{&db, clock};
  LocalPreferencesRepository preferences{&db, clock};
  CurrentFinancialStateRepository currentState{&db, clock};
  std::shared_ptr<FinancialHistoryRepository> history = std::make_shared<FinancialHistoryRepository>(&db, clock);
  // The service has a fixed clock of its own, so its readings give the same time in each run and
  // leave the advancing one alone.
  AppBackupService backups{
      &db,
      {.plans = std::make_shared<PlansService>(&db, std::make_shared<DebugPlanLoadDiagnosticSink>(false, nullptr)),
       .globalSettings = std::make_shared<GlobalSettingsService>(&db),
       .history = history},
      [] { return DateTime::utc(2031, 4, 1, 9, 5, 3, 7); }};
};

TEST_F(StoredFormatTest, WrittenRowsKeepTheirStoredColumns) {
  EXPECT_EQ(storedColumns(db), fixture("written_rows.txt"));
}

TEST_F(StoredFormatTest, TheBackupOfWrittenRowsKeepsItsText) {
  std::string text = AppBackupService::encodeBackupEnvelope(backups.createBackupEnvelope());
  // The version is the build's: the fixture names it by a mark.
  const std::string version = std::string("\"appVersion\": \"") + AppBackupService::appVersion + "\"";
  const size_t at = text.find(version);
  // Must stop the test here: replacing at npos would throw std::out_of_range.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, version.size(), "\"appVersion\": \"<app version>\"");
  EXPECT_EQ(withNumberedIds(text) + "\n", fixture("written_backup.json"));
}

// A backup's rows go back as they were, the synchronisation columns and deletion marks included,
// and come out of the store into a backup again unchanged.
TEST_F(StoredFormatTest, RestoredRowsKeepEveryBackedUpColumn) {
  // The changes are made in the JSON text's tree, so they reach the restored store only by way of
  // decodeBackupEnvelope, as the values of a real backup would.
  Json document = Json::parse(AppBackupService::encodeBackupEnvelope(backups.createBackupEnvelope()));
  // A reference, as are the snapshot and item below: a copy would leave the document unchanged.
  Json& entity = document["financial_entities"][0];
  entity["remote_id"] = "remote-entity";
  entity["owner_ids_json"] = R"(["u1","u2"])";
  entity["last_synced_at"] = "2031-02-01T00:00:00.000Z";
  Json& snapshot = document["financial_snapshots"][0];
  snapshot["remote_id"] = "remote-snapshot";
  snapshot["note"] = "year end";
  snapshot["deleted_at"] = "2031-02-02T00:00:00.000Z";
  snapshot["last_synced_at"] = "2031-02-03T00:00:00.000Z";
  // No sum of the cash balances saved in SetUp makes 7, so a restore that recalculated the total
  // instead of keeping it would show.
  snapshot["total_cash"] = 7;
  Json& item = snapshot["items"][0];
  item["remote_id"] = "remote-item";
  item["last_synced_at"] = "2031-02-04T00:00:00.000Z";
  // Likewise 12 matches no balance or value saved in SetUp.
  item["value"] = 12;
  const AppBackupEnvelope envelope = AppBackupService::decodeBackupEnvelope(document.dump());

  // A separate, empty store: what it holds after the restore came from the envelope or was made by
  // the restore itself.
  TavorinDatabase restored = TavorinDatabase::inMemory();
  // Uses the clock that has already moved on through SetUp, so a row stamped during the restore
  // would carry a later time than the one in its record.
  PlansRepository restoredPlans{&restored, nullptr, clock};
  FinancialHistoryRepository restoredHistory{&restored, clock};
  waitForTask(restoredPlans.replaceAllBackedUpPlanRecords(envelope.plans));
  waitForTask(restoredHistory.replaceAllBackedUpHistory(envelope.financialEntities, envelope.financialSnapshots));
  EXPECT_EQ(storedColumns(restored), fixture("restored_rows.txt"));

  Json records = Json::object();
  // Set before the loop, so a store without entities gives an empty list rather than a missing
  // key.
  records["financial_entities"] = Json::array();
  for (const auto& record : restoredHistory.loadBackedUpEntities()) {
    records["financial_entities"].push_back(backupJson(record));
  }
  records["financial_snapshots"] = Json::array();
  for (const auto& record : restoredHistory.loadBackedUpSnapshotRecords()) {
    records["financial_snapshots"].push_back(backupJson(record));
  }
  // Numbering starts afresh for this text, so an id's number here need not match its number in
  // restored_rows.txt.
  EXPECT_EQ(withNumberedIds(records.dump(2)) + "\n", fixture("restored_records.json"));
}

}  // namespace
}  // namespace kestrova::app
