/*
 * Runs the repository against an in-memory database with a clock the tests set by hand. Small
 * builders make one entity of each kind, and stateOn joins them into a state for a given date. The
 * tests save or record such states, then compare what the repository loads with the rows read
 * directly from the tables. Some also edit rows with plain SQL, to show which stored fields a load
 * depends on and how it treats damaged ones. Waiting on each write task before reading keeps the
 * steps in order.
 */
#include "app/data/current_financial_state_repository.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/data/row_queries.h"
#include "app/store/plan_tables.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"
#include "engine/state/asset.h"
#include "engine/state/casting.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::CurrentFinancialState;
using engine::DateTime;
using engine::Json;

// The name is derived from the id, and the single owner "u1" lets a test see that owners survive
// storage.
engine::SavingAccountPtr checking(const std::string& id, double balance) {
  return std::make_shared<const engine::SavingAccount>(id, "Checking " + id, balance, std::vector<std::string>{"u1"});
}

// The cost basis is half the balance, so 20,000 comes with a basis of 10,000 and the two cannot be
// mixed up unnoticed.
engine::InvestmentAccountPtr brokerage(const std::string& id, double balance) {
  return std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
      .allocation =
          engine::EntityAllocation::fromLists({engine::EntityType::stock, engine::EntityType::bond}, {0.6, 0.4}),
      .id = id,
      .name = "Brokerage " + id,
      .totalBalance = balance,
      .costBasis = balance / 2});
}

// Value and loan balance are separate arguments because they end up on opposite sides of the
// totals: the value in the assets, the loan in the debts.
engine::AssetPtr house(double value, double loanBalance) {
  return std::make_shared<const engine::Asset>(
      engine::AssetParams{.id = "house",
                          .name = "House",
                          .assetType = engine::AssetType::house,
                          .purchaseDate = DateTime::utc(2015, 6, 1),
                          .purchasePrice = 250'000,
                          .currentValue = value,
                          .loan = engine::AssetLoanTerms{.principal = 200'000,
                                                         .currentBalance = loanBalance,
                                                         .annualInterestRate = 0.04,
                                                         .termMonths = 360,
                                                         .startDate = DateTime::utc(2015, 6, 1)}});
}

// The original principal equals the current balance, so a card of 900 has 900 in both fields.
engine::DebtPtr card(double balance) {
  return std::make_shared<const engine::Debt>(engine::DebtParams{.id = "card",
                                                                 .name = "Card",
                                                                 .debtType = engine::DebtType::creditCard,
                                                                 .originalPrincipal = balance,
                                                                 .currentBalance = balance,
                                                                 .interestRate = 0.2,
                                                                 .originationDate = DateTime::utc(2024, 1, 1)});
}

// An account whose state JSON is whatever a test gives it, for states the editors never make.
class AccountWithJson : public engine::InvestmentAccount {
 public:
  // The base class gets a fixed account kind, whatever "type" the JSON names.
  explicit AccountWithJson(Json json)
      : InvestmentAccount(engine::AccountKind::investmentSummary), json_(std::move(json)) {}
  // Stays 0 whatever "balance" the JSON holds, so an error about the amount has to come from the
  // JSON.
  double totalBalance() const override { return 0; }
  std::optional<double> costBasis() const override { return std::nullopt; }
  Json toJson() const override { return json_; }

 private:
  Json json_;
};

// One entity of each kind. With the default balance the assets are 1,500 + 20,000 + 400,000 =
// 421,500, the debts 150,000 + 900 = 150,900, and the net worth 270,600.
CurrentFinancialState stateOn(const DateTime& date, double checkingBalance = 1'500) {
  return {date, {checking("chk", checkingBalance)}, {brokerage("brk", 20'000)}, {house(400'000, 150'000)}, {card(900)}};
}

// Each test gets its own fixture object and thus a fresh database. The members depend on their
// order: the repository is built from the address of db, so db must be declared before it.
class CurrentFinancialStateRepositoryTest : public ::testing::Test {
 protected:
  // The 125 milliseconds show that stored timestamps keep that precision.
  DateTime now = DateTime::utc(2025, 3, 1, 8, 15, 30, 125);
  TavorinDatabase db = TavorinDatabase::inMemory();
  // The clock reads the member at each call, so assigning to now moves the repository's time in
  // the middle of a test.
  CurrentFinancialStateRepository repository{&db, [this] { return now; }};

  // Reads the pointer row without going through the repository, so what a save stored is checked
  // apart from how load interprets it.
  std::optional<CurrentFinancialStateRow> currentRow() {
    return selectFirstRow<CurrentFinancialStateRow>(db.connection(), currentFinancialStatesTable(), "");
  }
  // The table name is joined into the SQL text unquoted, so it has to be a plain identifier.
  int64_t count(const std::string& table) {
    return sql::testing::countRows(db.connection(), "SELECT count(*) FROM " + table);
  }
};

TEST_F(CurrentFinancialStateRepositoryTest, ASavedStateLoadsBackAtUtcMidnightOfItsOwnCalendarDay) {
  // Late on 1 March where the user is: the day of the state whatever the machine's zone.
  CurrentFinancialState state = stateOn(DateTime::local(2025, 3, 1, 23, 30));
  // Lists keep their order, also against the order of the ids.
  state.cashAccounts.insert(state.cashAccounts.begin(), checking("savings", 300));
  waitForTask(repository.save(state));

  const CurrentFinancialState loaded = repository.load();
  // The dates differ, 23:30 local time against UTC midnight, while the JSON below is equal. The
  // date therefore needs this check of its own.
  EXPECT_EQ(loaded.currentDate, DateTime::utc(2025, 3, 1));
  EXPECT_EQ(loaded.toJson(), state.toJson());
  // Stops the test before the indexing below could run past the end of a list that came back too
  // short.
  ASSERT_EQ(loaded.cashAccounts.size(), 2u);
  EXPECT_EQ(loaded.cashAccounts[0]->ownerIds, std::vector<std::string>{"u1"});
  ASSERT_EQ(loaded.assets.size(), 1u);
  EXPECT_EQ(loaded.assets[0]->loanBalance, 150'000);

  const std::optional<FinancialSnapshotRow> snapshot = repository.getSnapshotForDay("2025-03-01");
  ASSERT_TRUE(snapshot);
  // The day comes from the state and the two times from the clock, here 08:15:30.125 on the same
  // day.
  EXPECT_EQ(currentRow(), (CurrentFinancialStateRow{"current", snapshot->bookkeeping.localId, "2025-03-01",
                                                    "2025-03-01T08:15:30.125Z", "2025-03-01T08:15:30.125Z"}));
  // 300 + 1,500 + 20,000 + 400,000 of assets; 150,000 + 900 of debts.
  EXPECT_EQ(snapshot->totalAssets, 421'800);
  EXPECT_EQ(snapshot->totalDebts, 150'900);
  // 421,800 - 150,900 = 270,900.
  EXPECT_EQ(snapshot->netWorth, 270'900);
}

TEST_F(CurrentFinancialStateRepositoryTest, TheStatesItemsFollowItsListsWithTheirAmounts) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  // Ordering by rowid returns the items in the order they were inserted: cash accounts, investment
  // accounts, assets, then debts.
  const std::vector<FinancialSnapshotItem> items =
      selectRows<FinancialSnapshotItem>(db.connection(), financialSnapshotItemsTable(), "ORDER BY rowid");
  // Each line holds the entity's id, kind, name and type, in the order the loop below collects
  // them.
  const std::vector<std::vector<std::string>> expected = {
      {"chk", "cash_account", "Checking chk", "cash"},
      {"brk", "investment_account", "Brokerage brk", "taxableInvestment"},
      {"house", "asset", "House", "house"},
      {"card", "debt", "Card", "creditCard"},
  };
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ((std::vector<std::string>{items[i].entityId, items[i].entityKind, items[i].nameAtSnapshot,
                                        items[i].typeAtSnapshot}),
              expected[i]);
  }
  EXPECT_EQ(items[0].value, 1'500);
  EXPECT_EQ(items[1].value, 20'000);
  // The full value of the house, not the 250,000 left after its loan. The loan counts in the
  // snapshot's debt total instead.
  EXPECT_EQ(items[2].value, 400'000);
  // A debt is stored as a positive amount; it is the net worth that subtracts it.
  EXPECT_EQ(items[3].value, 900);
  // The texts are compared, not parsed values, so the stored metadata must match the entity's JSON
  // dump character for character.
  EXPECT_EQ(items[2].metadataJson, house(400'000, 150'000)->toJson().dump());
}

TEST_F(CurrentFinancialStateRepositoryTest, BeforeTheFirstSaveTheStateIsEmptyAndDatedNow) {
  // The fixture's clock is in UTC by default; a local time makes the conversion in load visible.
  now = DateTime::local(2025, 3, 1, 8);
  const CurrentFinancialState loaded = repository.load();
  EXPECT_EQ(loaded.currentDate, now.toUtc());
  EXPECT_TRUE(loaded.currentDate.isUtc());
  EXPECT_EQ(loaded.toJson(), CurrentFinancialState::empty(now).toJson());
}

TEST_F(CurrentFinancialStateRepositoryTest, SavingTheSameDayTwiceKeepsOneSnapshotAndRaisesItsVersion) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  now = DateTime::utc(2025, 3, 1, 18);
  // Nine hours after the default clock time, but still 1 March, so this save meets the snapshot of
  // the first one.
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1, 17), 2'000)));

  EXPECT_EQ(count("financial_snapshots"), 1);
  const FinancialSnapshotRow snapshot = *repository.getSnapshotForDay("2025-03-01");
  // The first save leaves version 1 and the second raises it to 2.
  EXPECT_EQ(snapshot.bookkeeping.version, 2);
  EXPECT_EQ(currentRow()->snapshotId, snapshot.bookkeeping.localId);
  // The pointer row is replaced whole, so its creation time moves to the second save at 18:00.
  EXPECT_EQ(currentRow()->createdAt, "2025-03-01T18:00:00.000Z");
  // Four items, not eight: those of the first save do not pile up beside the new ones.
  EXPECT_EQ(count("financial_snapshot_items"), 4);
  EXPECT_EQ(repository.load().toJson(), stateOn(DateTime::utc(2025, 3, 1), 2'000).toJson());
}

TEST_F(CurrentFinancialStateRepositoryTest, ALaterDayMovesCurrentAndKeepsTheEarlierDayInTheHistory) {
  const CurrentFinancialState march = stateOn(DateTime::utc(2025, 3, 1));
  waitForTask(repository.save(march));
  // Kept as a copy, because the next save overwrites the row it is read from.
  const std::string marchSnapshot = currentRow()->snapshotId;
  CurrentFinancialState april = stateOn(DateTime::utc(2025, 4, 1), 3'000);
  // Without the card, April differs from March in its items as well as in a balance, so the March
  // check below would notice a lost debt.
  april.debts.clear();
  waitForTask(repository.save(april));

  EXPECT_EQ(currentRow()->currentDay, "2025-04-01");
  EXPECT_NE(currentRow()->snapshotId, marchSnapshot);
  EXPECT_EQ(repository.load().toJson(), april.toJson());
  const std::optional<CurrentFinancialState> earlier = repository.loadAsOfDay("2025-03-01");
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->currentDate, DateTime::utc(2025, 3, 1));
  EXPECT_EQ(earlier->toJson(), march.toJson());
  // 2 March lies between the two recorded days and still gives nothing: there is no fallback to
  // the nearest earlier day.
  EXPECT_EQ(repository.loadAsOfDay("2025-03-02"), std::nullopt);
}

TEST_F(CurrentFinancialStateRepositoryTest, RecordingASnapshotLeavesCurrentWhereItIs) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  const CurrentFinancialStateRow before = *currentRow();

  // An earlier day gets a snapshot of its own, so its balance of 10 must not show up in load.
  waitForTask(repository.recordSnapshot(stateOn(DateTime::utc(2025, 2, 1), 10)));
  EXPECT_EQ(*currentRow(), before);
  EXPECT_EQ(repository.load().cashAccounts[0]->totalBalance(), 1'500);

  // The same day as "current": both share the snapshot, so what load returns changes.
  waitForTask(repository.recordSnapshot(stateOn(DateTime::utc(2025, 3, 1), 20)));
  // The pointer row is unchanged because recording a day again keeps the snapshot's id; the new
  // balance of 20 is reached through that same id.
  EXPECT_EQ(*currentRow(), before);
  EXPECT_EQ(repository.load().cashAccounts[0]->totalBalance(), 20);
}

TEST_F(CurrentFinancialStateRepositoryTest, AnEntityWithoutItsFieldsFailsTheWriteAndNothingIsWritten) {
  // A complete account. Each case below changes one field of a copy, so the error can be traced to
  // that field.
  const Json account = {{"id", "acc"}, {"name", "Odd"}, {"type", "rothIRA"}, {"balance", 10.0}};
  const auto without = [&](const char* key) {
    Json json = account;
    json.erase(key);
    return json;
  };
  const auto with = [&](const char* key, Json value) {
    Json json = account;
    json[key] = std::move(value);
    return json;
  };
  // The error type is compared by name, which lets one table hold both kinds. Infinity is a
  // number, so it is no TypeError but the one FormatError.
  const struct {
    std::string label;
    Json accountJson;
    std::string errorType;
  } cases[] = {
      {"no id", without("id"), "TypeError"},
      {"no name", without("name"), "TypeError"},
      {"no type", without("type"), "TypeError"},
      {"no balance", without("balance"), "TypeError"},
      {"numeric id", with("id", 7), "TypeError"},
      {"null name", with("name", nullptr), "TypeError"},
      {"text balance", with("balance", "10"), "TypeError"},
      {"infinite balance", with("balance", std::numeric_limits<double>::infinity()), "FormatError"},
  };
  for (const auto& c : cases) {
    CurrentFinancialState state = stateOn(DateTime::utc(2025, 3, 1));
    // The odd account comes after valid ones, so the zero counts below also show that nothing of
    // those stays behind.
    state.investmentAccounts.push_back(std::make_shared<const AccountWithJson>(c.accountJson));
    // Both ways of writing must fail alike, the one that moves "current" and the one that does
    // not.
    for (const bool asCurrent : {true, false}) {
      try {
        // recordSnapshot gives back a row and save gives nothing; the cast makes both branches
        // void, as the conditional operator needs.
        asCurrent ? waitForTask(repository.save(state))
                  : static_cast<void>(waitForTask(repository.recordSnapshot(state)));
        // Reports without leaving the test, so the remaining cases still run.
        ADD_FAILURE() << "no error for " << c.label;
      } catch (const engine::KestrovaError& error) {
        EXPECT_EQ(error.typeName(), c.errorType) << c.label;
      }
      // The cases share one database, so a row left by one of them would fail the later ones too.
      EXPECT_EQ(count("financial_snapshots"), 0) << c.label;
      EXPECT_EQ(count("financial_entities"), 0) << c.label;
      EXPECT_EQ(count("current_financial_state"), 0) << c.label;
    }
  }
}

TEST_F(CurrentFinancialStateRepositoryTest, AFailedSaveInTheCallersUnitLeavesTheEarlierState) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) -> int {
                 // This inner save finishes without error; it is the caller's exception two lines
                 // on that has to undo it.
                 repository.save(unit, stateOn(DateTime::utc(2025, 4, 1), 5));
                 EXPECT_EQ(repository.load().currentDate, DateTime::utc(2025, 4, 1));  // reads see the unit's changes
                 throw std::runtime_error("save failed");
               })),
               std::runtime_error);
  // Both the pointer and the snapshot of 1 April are gone, so load is back at the March state with
  // its balance of 1,500.
  EXPECT_EQ(repository.load().toJson(), stateOn(DateTime::utc(2025, 3, 1)).toJson());
  EXPECT_EQ(count("financial_snapshots"), 1);
}

TEST_F(CurrentFinancialStateRepositoryTest, TheStateComesFromTheStoredEntitiesNotFromTheItemValues) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  // Had load used these values, each amount would now come back as 1.
  db.connection().exec("UPDATE financial_snapshot_items SET value = 1");
  // An item of a kind the state has no list for is left out.
  const std::string snapshotId = currentRow()->snapshotId;
  sql::insert(
      db.connection(),
      FinancialEntitiesCompanion::insert("coin", "crypto", "Coin", "bitcoin", "{}", "t", "t", "dirty", 1).values());
  // The item belongs to the snapshot "current" points to, so load does come across it.
  sql::insert(db.connection(), FinancialSnapshotItemsCompanion::insert({.localId = "i-coin",
                                                                        .snapshotId = snapshotId,
                                                                        .entityId = "coin",
                                                                        .entityKind = "crypto",
                                                                        .nameAtSnapshot = "Coin",
                                                                        .typeAtSnapshot = "bitcoin",
                                                                        .value = 5,
                                                                        .metadataJson = "{}",
                                                                        .createdAt = "t",
                                                                        .updatedAt = "t",
                                                                        .syncState = "dirty",
                                                                        .version = 1})
                                   .values());

  EXPECT_EQ(repository.load().toJson(), stateOn(DateTime::utc(2025, 3, 1)).toJson());
}

TEST_F(CurrentFinancialStateRepositoryTest, UnreadableStoredRowsFailTheLoad) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  // '[1]' is valid JSON but no object, the shape parseEntityMetadata refuses with a FormatError.
  db.connection().exec("UPDATE financial_snapshot_items SET metadata_json = '[1]' WHERE entity_kind = 'debt'");
  EXPECT_THROW(repository.load(), engine::FormatError);
  EXPECT_THROW(repository.loadAsOfDay("2025-03-01"), engine::FormatError);

  // An empty object passes the check for an object and fails one step later, when the debt is
  // read.
  db.connection().exec("UPDATE financial_snapshot_items SET metadata_json = '{}' WHERE entity_kind = 'debt'");
  EXPECT_THROW(repository.load(), engine::TypeError);  // a debt without its id

  // Removes the damaged debt first, so the shortened day text is the one remaining cause of an
  // error.
  db.connection().exec("DELETE FROM financial_snapshot_items WHERE entity_kind = 'debt'");
  db.connection().exec("UPDATE current_financial_state SET current_day = '2025-03'");
  EXPECT_THROW(repository.load(), engine::FormatError);
}

TEST_F(CurrentFinancialStateRepositoryTest, KnownAccountsAreEveryAccountEverRecordedThatCanBeRead) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  CurrentFinancialState april = stateOn(DateTime::utc(2025, 4, 1));
  // April holds one new account and neither of the March ones, so "chk" and "brk" can come only
  // from the entity table.
  april.cashAccounts = {checking("savings", 10)};
  april.investmentAccounts.clear();
  waitForTask(repository.save(april));
  // Rows the app cannot read, and a deleted one, name nothing.
  db.connection().exec(
      "INSERT INTO financial_entities (local_id, entity_kind, name, entity_type, metadata_json, created_at, "
      "updated_at, sync_state, version) VALUES "
      "('bad1', 'cash_account', 'Bad', 'cash', 'not json', 't', 't', 'dirty', 1), "
      "('bad2', 'investment_account', 'Bad', 'cash', '[]', 't', 't', 'dirty', 1), "
      "('bad3', 'cash_account', 'Bad', 'cash', '{\"id\":\"bad3\",\"name\":\"Bad\"}', 't', 't', 'dirty', 1), "
      "('gone', 'cash_account', 'Gone', 'cash', '{\"id\":\"gone\",\"name\":\"Gone\",\"balance\":1}', 't', 't', "
      "'deleted', 2)");
  // The query looks at deleted_at; the sync_state 'deleted' set above would not hide the row by
  // itself.
  db.connection().exec("UPDATE financial_entities SET deleted_at = 't' WHERE local_id = 'gone'");

  std::vector<std::string> ids;
  std::vector<bool> cash;
  for (const engine::InvestmentAccountPtr& account : repository.loadKnownAccounts()) {
    ids.push_back(account->id);
    cash.push_back(engine::isa<engine::SavingAccount>(*account));
  }
  // The order is that of insertion; sorted by id, "brk" would come first.
  EXPECT_EQ(ids, (std::vector<std::string>{"chk", "brk", "savings"}));
  EXPECT_EQ(cash, (std::vector<bool>{true, false, true}));
}

TEST_F(CurrentFinancialStateRepositoryTest, AfterAHistoryReplacementTheStateIsEmptyUntilSavedAgain) {
  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  FinancialHistoryRepository history(&db);
  // Replaces the history with its own content: the snapshots come back, while the pointer row does
  // not survive.
  waitForTask(history.replaceAllBackedUpHistory(history.loadBackedUpEntities(), history.loadBackedUpSnapshotRecords()));

  now = DateTime::utc(2025, 5, 5, 5);
  EXPECT_EQ(repository.load().toJson(), CurrentFinancialState::empty(now).toJson());
  EXPECT_EQ(repository.load().currentDate, now);
  // The March snapshot can still be reached by its day, which does not need the pointer row.
  EXPECT_EQ(repository.loadAsOfDay("2025-03-01")->toJson(), stateOn(DateTime::utc(2025, 3, 1)).toJson());

  waitForTask(repository.save(stateOn(DateTime::utc(2025, 3, 1))));
  // The date is that of the saved state, although the clock now stands in May.
  EXPECT_EQ(repository.load().currentDate, DateTime::utc(2025, 3, 1));
}

TEST_F(CurrentFinancialStateRepositoryTest, AMissingDatabaseIsRefused) {
  // The null pointer is refused while the first member is initialised, before the history
  // repository gets a database.
  EXPECT_THROW(CurrentFinancialStateRepository{nullptr}, engine::ArgumentError);
}

}  // namespace
}  // namespace kestrova::app
