/*
 * Runs the net-worth history against a real in-memory database and checks both what the repository
 * returns and what the tables hold. Small builders make one input per kind, and the fixture
 * supplies a movable clock and raw reads that also show soft-deleted rows, which the repository's
 * own day and item queries hide. The tests cover first and repeated recordings, totals, failures
 * that must leave nothing behind, and backup and restore. Where a state cannot be reached through
 * the repository, such as a deleted snapshot, they set it with plain SQL.
 */
#include "app/data/financial_history_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/data/row_queries.h"
#include "app/data/snapshot_totals.h"
#include "app/store/plan_tables.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;

// The balance inside the metadata stays at 1.0 whatever `balance` is, so a cash total of 100
// proves that the item's value was summed and not the metadata.
FinancialSnapshotItemInput cash(const std::string& id, double balance) {
  return {id,     "cash_account", "Checking " + id,
          "cash", balance,        R"({"id":")" + id + R"(","name":"Checking","type":"cash","balance":1.0})"};
}
FinancialSnapshotItemInput investment(const std::string& id, double balance) {
  return {id, "investment_account", "Brokerage " + id, "taxableInvestment", balance, R"({"id":")" + id + R"("})"};
}
// The metadata is left to the caller because it decides whether an asset also adds a loan to the
// debts.
FinancialSnapshotItemInput asset(const std::string& id, double value, const std::string& metadataJson) {
  return {id, "asset", "House " + id, "realEstate", value, metadataJson};
}
FinancialSnapshotItemInput debt(const std::string& id, double balance) {
  return {id, "debt", "Card " + id, "creditCard", balance, R"({"id":")" + id + R"("})"};
}

// Each test gets a new fixture and with it an empty database. Member order matters: `db` is
// declared before the repository that points to it, so it is built first and destroyed last.
class FinancialHistoryRepositoryTest : public ::testing::Test {
 protected:
  // The clock the repository reads; tests move it.
  DateTime now = DateTime::utc(2025, 3, 1, 8, 15, 30, 125);
  TavorinDatabase db = TavorinDatabase::inMemory();
  // The clock lambda reads `now` through `this` at each call, so assigning to `now` between two
  // recordings is enough to change their timestamps.
  FinancialHistoryRepository repository{&db, [this] { return now; }};

  // Every item row of a snapshot, soft-deleted ones included, in insertion order.
  std::vector<FinancialSnapshotItem> allItems(const std::string& snapshotId) {
    return selectRows<FinancialSnapshotItem>(db.connection(), financialSnapshotItemsTable(),
                                             "WHERE snapshot_id = ? ORDER BY rowid", {snapshotId});
  }
  std::vector<FinancialSnapshotRow> allSnapshots() {
    return selectRows<FinancialSnapshotRow>(db.connection(), financialSnapshotsTable(), "ORDER BY rowid");
  }
  // Dereferences the lookup unchecked, so the entity must exist. Deletion marks are not filtered,
  // which lets a test inspect an entity marked as deleted.
  FinancialEntity entity(const std::string& id) {
    return *selectFirstRow<FinancialEntity>(db.connection(), financialEntitiesTable(), "WHERE local_id = ?", {id});
  }
  int64_t count(const std::string& table) {
    return sql::testing::countRows(db.connection(), "SELECT count(*) FROM " + table);
  }
  // Looks at all three tables, since a leftover entity would not show up in any snapshot query.
  void expectHistoryEmpty() {
    EXPECT_EQ(count("financial_snapshots"), 0);
    EXPECT_EQ(count("financial_snapshot_items"), 0);
    EXPECT_EQ(count("financial_entities"), 0);
  }
};

// A row the first recording made at the test clock's start time.
RowBookkeeping created(const std::string& localId) {
  // Fields not named here keep their defaults, so comparing a whole row against this also checks
  // that it has no deletion mark and no remote id.
  return {.localId = localId,
          .createdAt = "2025-03-01T08:15:30.125Z",
          .updatedAt = "2025-03-01T08:15:30.125Z",
          .syncState = "dirty",
          .version = 1};
}

TEST_F(FinancialHistoryRepositoryTest, AFirstRecordingInsertsTheSnapshotItsItemsAndEntities) {
  const FinancialSnapshotRow snapshot =
      waitForTask(repository.writeSnapshot({cash("c1", 100), debt("d1", 40)}, "2025-03-01"));

  EXPECT_EQ(snapshot.bookkeeping.localId.size(), 16u);
  // Compares the complete row, so the total for investments, which is not named, must be zero. Net
  // worth is 100 of cash less 40 of debt, 60.
  EXPECT_EQ(snapshot, (FinancialSnapshotRow{.bookkeeping = created(snapshot.bookkeeping.localId),
                                            .snapshotDay = "2025-03-01",
                                            .source = "manual",
                                            .totalCash = 100,
                                            .totalAssets = 100,
                                            .totalDebts = 40,
                                            .netWorth = 60}));
  // The returned row must equal the stored one, which shows that it was read after the totals were
  // written.
  EXPECT_EQ(allSnapshots(), std::vector<FinancialSnapshotRow>{snapshot});

  const std::vector<FinancialSnapshotItem> items = allItems(snapshot.bookkeeping.localId);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NE(items[0].bookkeeping.localId, items[1].bookkeeping.localId);
  // The name and type are copied into the item, so the day keeps them even if the entity is
  // renamed later.
  EXPECT_EQ(items[0], (FinancialSnapshotItem{.bookkeeping = created(items[0].bookkeeping.localId),
                                             .snapshotId = snapshot.bookkeeping.localId,
                                             .entityId = "c1",
                                             .entityKind = "cash_account",
                                             .nameAtSnapshot = "Checking c1",
                                             .typeAtSnapshot = "cash",
                                             .value = 100,
                                             .metadataJson = cash("c1", 100).metadataJson}));
  EXPECT_EQ(items[1].entityId, "d1");

  // An entity's local id is the input's entity id itself, whereas snapshots and items get
  // generated ids.
  EXPECT_EQ(entity("d1"), (FinancialEntity{.bookkeeping = created("d1"),
                                           .entityKind = "debt",
                                           .name = "Card d1",
                                           .entityType = "creditCard",
                                           .metadataJson = R"({"id":"d1"})"}));
}

// Shows which metadata turns part of an asset into debt. The asset keeps its full value among the
// assets and the loan is added to the debts: 300 with a loan of 50 gives assets 300, debts 50 and
// net worth 250.
TEST_F(FinancialHistoryRepositoryTest, TotalsSumTheItemsByKindWithAssetLoansAsDebts) {
  const struct {
    std::string label;
    std::vector<FinancialSnapshotItemInput> inputs;
    SnapshotTotals expected;  // cash, investments, other assets, assets, debts, net worth
  } cases[] = {
      // "loanBalance" wins over the loan's own balance: debts 120 + 5, net worth 300 - 125.
      {"asset with a loan and a debt",
       {asset("a1", 300, R"({"id":"a1","loan":{"currentBalance":50},"loanBalance":120})"), debt("d1", 5)},
       {0, 0, 300, 300, 125, 175}},
      {"loan object without loanBalance",
       {asset("a1", 300, R"({"id":"a1","loan":{"currentBalance":50}})")},
       {0, 0, 300, 300, 50, 250}},
      {"quoted loan without a balance", {asset("a1", 300, R"({"id":"a1","note":"loan"})")}, {0, 0, 300, 300, 0, 300}},
      {"loanBalance but no quoted loan",
       {asset("a1", 300, R"({"id":"a1","loanBalance":120})")},
       {0, 0, 300, 300, 0, 300}},
      {"a loan that is no object", {asset("a1", 300, R"({"id":"a1","loan":7})")}, {0, 0, 300, 300, 0, 300}},
      {"unknown kind counts nowhere",
       {cash("c1", 10), {"x1", "crypto", "Coins", "bitcoin", 1000, R"({"loan":{"currentBalance":9}})"}},
       {10, 0, 0, 10, 0, 10}},
      // 100 + 250.5 + 300 = 650.5 of assets, 40 + 120 = 160 of debts.
      {"every kind",
       {cash("c1", 60), investment("i1", 250.5), cash("c2", 40),
        asset("a1", 300, R"({"id":"a1","loan":{"currentBalance":120}})"), debt("d1", 40)},
       {100, 250.5, 300, 650.5, 160, 490.5}},
      {"nothing", {}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // A new database for each case, because all of them record the same day and would otherwise
    // rewrite each other's snapshot.
    TavorinDatabase fresh = TavorinDatabase::inMemory();
    // The temporary repository lives until the end of the full expression, by which time
    // waitForTask has returned. The default clock will do, as no times are compared.
    const FinancialSnapshotRow row =
        waitForTask(FinancialHistoryRepository(&fresh).writeSnapshot(c.inputs, "2025-03-01"));
    const SnapshotTotals stored{row.totalCash,   row.totalInvestments, row.totalOtherAssets,
                                row.totalAssets, row.totalDebts,       row.netWorth};
    EXPECT_EQ(stored, c.expected) << c.label;
  }
}

TEST_F(FinancialHistoryRepositoryTest, UnreadableAssetMetadataFailsTheWholeRecording) {
  // The state that every failing case below must leave untouched, including its timestamps and
  // version.
  const FinancialSnapshotRow before = waitForTask(repository.writeSnapshot({cash("c1", 100)}, "2025-03-01"));
  const struct {
    std::string metadataJson;
    std::string errorType;
  } cases[] = {
      {R"(["loan"])", "FormatError"},
      {R"({"loan": )", "FormatError"},
      {R"({"loan":{},"loanBalance":"120"})", "TypeError"},
      {R"({"loan":{"currentBalance":true}})", "TypeError"},
  };
  // Moves the clock so that a rewrite that survived a failure would show in the snapshot's update
  // time.
  now = DateTime::utc(2025, 3, 2);
  for (const auto& c : cases) {
    try {
      // The good input c2 comes first and c1 is left out, so a partial recording would show as an
      // extra entity, an extra item or changed totals.
      waitForTask(repository.writeSnapshot({cash("c2", 5), asset("a1", 300, c.metadataJson)}, "2025-03-01"));
      // Reached only when nothing was thrown. It records a failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << "no error for " << c.metadataJson;
    } catch (const engine::KestrovaError& error) {
      // Text that is no JSON object gives a FormatError, while a readable object whose balance is
      // not a number gives a TypeError.
      EXPECT_EQ(error.typeName(), c.errorType) << c.metadataJson;
    }
    EXPECT_EQ(allSnapshots(), std::vector<FinancialSnapshotRow>{before}) << c.metadataJson;
    EXPECT_EQ(allItems(before.bookkeeping.localId).size(), 1u);
    EXPECT_EQ(count("financial_entities"), 1);
  }
}

TEST_F(FinancialHistoryRepositoryTest, RecordingTheSameDayAgainRewritesItsSnapshotAndMatchesItemsByEntity) {
  const FinancialSnapshotRow first =
      waitForTask(repository.writeSnapshot({cash("c1", 100), cash("c2", 50), debt("d1", 40)}, "2025-03-01"));
  const std::vector<FinancialSnapshotItem> firstItems = allItems(first.bookkeeping.localId);
  now = DateTime::utc(2025, 3, 1, 20);

  // The inputs come in another order than before, with c2 gone and c3 new, so items can only be
  // matched by entity id and not by position.
  const FinancialSnapshotRow second =
      waitForTask(repository.writeSnapshot({debt("d1", 30), cash("c1", 120), cash("c3", 7)}, "2025-03-01"));

  EXPECT_EQ(second.bookkeeping.localId, first.bookkeeping.localId);
  // One recording raises the version once, although the snapshot row is updated twice within it.
  EXPECT_EQ(second.bookkeeping.version, 2);
  EXPECT_EQ(second.bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(second.bookkeeping.updatedAt, "2025-03-01T20:00:00.000Z");
  EXPECT_EQ(second.bookkeeping.syncState, "dirty");
  // c2 left: 120 + 7 of cash, 30 of debts.
  EXPECT_EQ(second.totalCash, 127);
  EXPECT_EQ(second.totalDebts, 30);
  EXPECT_EQ(second.netWorth, 97);
  EXPECT_EQ(allSnapshots().size(), 1u);

  const std::vector<FinancialSnapshotItem> items = allItems(first.bookkeeping.localId);
  // Three rows from the first recording plus one for c3; the removed c2 is still stored. Row order
  // follows first insertion, so d1 stays third although it was the first input this time.
  ASSERT_EQ(items.size(), 4u);
  // c1 updated in place.
  EXPECT_EQ(items[0].bookkeeping.localId, firstItems[0].bookkeeping.localId);
  EXPECT_EQ(items[0].value, 120);
  EXPECT_EQ(items[0].bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(items[0].bookkeeping.updatedAt, "2025-03-01T20:00:00.000Z");
  EXPECT_EQ(items[0].bookkeeping.version, 2);
  EXPECT_EQ(items[0].bookkeeping.deletedAt, std::nullopt);
  // c2 soft-deleted at the same timestamp.
  EXPECT_EQ(items[1].entityId, "c2");
  EXPECT_EQ(items[1].bookkeeping.deletedAt, "2025-03-01T20:00:00.000Z");
  EXPECT_EQ(items[1].bookkeeping.updatedAt, "2025-03-01T20:00:00.000Z");
  EXPECT_EQ(items[1].bookkeeping.syncState, "deleted");
  EXPECT_EQ(items[1].bookkeeping.version, 2);
  // Removal leaves the last recorded value in place.
  EXPECT_EQ(items[1].value, 50);
  // d1 updated, c3 new.
  EXPECT_EQ(items[2].entityId, "d1");
  EXPECT_EQ(items[2].value, 30);
  EXPECT_EQ(items[2].bookkeeping.version, 2);
  EXPECT_EQ(items[3].entityId, "c3");
  EXPECT_EQ(items[3].bookkeeping.version, 1);
  EXPECT_EQ(items[3].bookkeeping.createdAt, "2025-03-01T20:00:00.000Z");

  // Entities are never deleted; those written again are new again.
  EXPECT_EQ(count("financial_entities"), 4);
  EXPECT_EQ(entity("c2").bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(entity("c1").bookkeeping.createdAt, "2025-03-01T20:00:00.000Z");
  EXPECT_EQ(entity("c1").bookkeeping.version, 1);
}

TEST_F(FinancialHistoryRepositoryTest, RewritingAnEntityKeepsItsOwnersAndDeletionMark) {
  waitForTask(repository.writeSnapshot({cash("c1", 100)}, "2025-03-01"));
  // Sets columns that a recording does not supply, together with a version that it does. The
  // statement has no condition, which is fine here because c1 is the only entity. The mark 'gone'
  // is no timestamp, so finding it again shows that it was carried over unread.
  db.connection().exec(
      "UPDATE financial_entities SET owner_ids_json = '[\"u1\"]', deleted_at = 'gone', remote_id = 'r1', "
      "version = 7");
  now = DateTime::utc(2025, 4, 1);

  // A new name for the same id, recorded on another day, shows that entities are shared between
  // days while snapshots are not.
  FinancialSnapshotItemInput renamed = cash("c1", 90);
  renamed.name = "Joint checking";
  waitForTask(repository.writeSnapshot({renamed}, "2025-04-01"));

  const FinancialEntity stored = entity("c1");
  EXPECT_EQ(stored.name, "Joint checking");
  EXPECT_EQ(stored.ownerIdsJson, R"(["u1"])");
  EXPECT_EQ(stored.bookkeeping.deletedAt, "gone");
  EXPECT_EQ(stored.bookkeeping.remoteId, "r1");
  EXPECT_EQ(stored.bookkeeping.createdAt, "2025-04-01T00:00:00.000Z");
  // The version falls from 7 to 1, because an overwritten entity starts over instead of counting
  // on.
  EXPECT_EQ(stored.bookkeeping.version, 1);
}

TEST_F(FinancialHistoryRepositoryTest, AnEmptyRecordingClearsTheDayAndADeletedItemIsNeverRevived) {
  // Starts with a debt of 1 from the asset's loan balance, so the zero debts checked after
  // clearing are a real change.
  const FinancialSnapshotRow first = waitForTask(
      repository.writeSnapshot({cash("c1", 100), asset("a1", 300, R"({"loanBalance":1,"loan":{}})")}, "2025-03-01"));
  now = DateTime::utc(2025, 3, 1, 12);

  // No inputs at all still rewrites the day's snapshot: both items are soft-deleted and the totals
  // drop to zero, but the snapshot row remains.
  const FinancialSnapshotRow cleared = waitForTask(repository.writeSnapshot({}, "2025-03-01"));
  EXPECT_EQ(cleared.totalCash, 0);
  EXPECT_EQ(cleared.totalOtherAssets, 0);
  EXPECT_EQ(cleared.totalAssets, 0);
  EXPECT_EQ(cleared.totalDebts, 0);
  EXPECT_EQ(cleared.netWorth, 0);
  EXPECT_TRUE(repository.activeItems(first.bookkeeping.localId).empty());

  now = DateTime::utc(2025, 3, 1, 13);
  waitForTask(repository.writeSnapshot({cash("c1", 80)}, "2025-03-01"));
  const std::vector<FinancialSnapshotItem> items = allItems(first.bookkeeping.localId);
  // The two deleted items plus a new one for c1. The old c1 item stays at version 2, its deletion
  // being the last write that touched it, and the new one starts at version 1.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].bookkeeping.syncState, "deleted");
  EXPECT_EQ(items[0].bookkeeping.version, 2);
  EXPECT_EQ(items[2].entityId, "c1");
  EXPECT_EQ(items[2].bookkeeping.deletedAt, std::nullopt);
  EXPECT_EQ(items[2].bookkeeping.version, 1);
  EXPECT_EQ(items[2].value, 80);
}

TEST_F(FinancialHistoryRepositoryTest, TwoInputsOfOneEntity) {
  // New to the snapshot: two active items of one entity break the unique index, and nothing stays.
  EXPECT_THROW(waitForTask(repository.writeSnapshot({cash("c1", 1), cash("c1", 2)}, "2025-03-01")), sql::SqliteError);
  expectHistoryEmpty();

  // Already held: both update the one item, the later wins, and the version rises once.
  const FinancialSnapshotRow snapshot = waitForTask(repository.writeSnapshot({cash("c1", 1)}, "2025-03-01"));
  waitForTask(repository.writeSnapshot({cash("c1", 2), cash("c1", 3)}, "2025-03-01"));
  const std::vector<FinancialSnapshotItem> items = allItems(snapshot.bookkeeping.localId);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].value, 3);
  EXPECT_EQ(items[0].bookkeeping.version, 2);
  // The total is 3, the value of the single stored item, and not 2 + 3, because totals are summed
  // from the stored rows and not from the inputs.
  EXPECT_EQ(repository.getSnapshotForDay("2025-03-01")->totalCash, 3);
}

TEST_F(FinancialHistoryRepositoryTest, EachDayHasOneLiveSnapshotAndTheHistoryRunsByDay) {
  // The days are out of order on purpose and 2025-03-01 comes twice, so four recordings leave
  // three snapshots, the last of them worth 350 instead of 300.
  const std::vector<std::pair<std::string, double>> recordings = {
      {"2025-03-01", 300}, {"2024-12-31", 100}, {"2025-01-15", 200}, {"2025-03-01", 350}};
  for (const auto& [day, balance] : recordings) waitForTask(repository.writeSnapshot({cash("c1", balance)}, day));

  EXPECT_EQ(count("financial_snapshots"), 3);
  EXPECT_EQ(repository.loadNetWorthHistory(),
            (std::vector<NetWorthHistoryPoint>{{"2024-12-31", 100}, {"2025-01-15", 200}, {"2025-03-01", 350}}));
  EXPECT_EQ(repository.getSnapshotForDay("2025-01-15")->totalCash, 200);
  EXPECT_EQ(repository.getSnapshotForDay("2025-01-16"), std::nullopt);
}

TEST_F(FinancialHistoryRepositoryTest, ADeletedSnapshotNeitherCountsNorBlocksItsDay) {
  const FinancialSnapshotRow old = waitForTask(repository.writeSnapshot({cash("c1", 100)}, "2025-03-01"));
  // Marks only the snapshot; its items stay active but belong to the old snapshot id, so they do
  // not enter the new snapshot's totals.
  db.connection().exec("UPDATE financial_snapshots SET deleted_at = 'gone', sync_state = 'deleted'");

  EXPECT_EQ(repository.getSnapshotForDay("2025-03-01"), std::nullopt);
  EXPECT_TRUE(repository.loadNetWorthHistory().empty());
  const FinancialSnapshotRow fresh = waitForTask(repository.writeSnapshot({cash("c1", 70)}, "2025-03-01"));
  // A new row with a new id shows that the deleted one was neither revived nor rewritten.
  EXPECT_NE(fresh.bookkeeping.localId, old.bookkeeping.localId);
  EXPECT_EQ(fresh.bookkeeping.version, 1);
  EXPECT_EQ(repository.loadNetWorthHistory(), (std::vector<NetWorthHistoryPoint>{{"2025-03-01", 70}}));
}

TEST_F(FinancialHistoryRepositoryTest, ARecordingInTheCallersUnitGoesWithIt) {
  // The recording nests in a unit that fails afterwards, so its rows must vanish with that unit
  // even though the recording itself succeeded. The caller's own error has to come out unchanged.
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) -> int {
                 repository.writeSnapshot(unit, {cash("c1", 100)}, "2025-03-01");
                 EXPECT_EQ(repository.loadNetWorthHistory().size(), 1u);  // reads see the unit's changes
                 throw std::runtime_error("save failed");
               })),
               std::runtime_error);
  expectHistoryEmpty();
}

TEST_F(FinancialHistoryRepositoryTest, TheBackupHoldsEveryRowAndReplacingRestoresItAsRecorded) {
  const FinancialSnapshotRow march =
      waitForTask(repository.writeSnapshot({cash("c1", 100), debt("d1", 40)}, "2025-03-01"));
  now = DateTime::utc(2025, 3, 2);
  waitForTask(repository.writeSnapshot({cash("c1", 90)}, "2025-03-01"));  // d1's item soft-deleted
  now = DateTime::utc(2025, 3, 3);
  waitForTask(repository.writeSnapshot({cash("c9", 5)}, "2025-02-01"));
  // A current-state row that refers to the March snapshot. Replacing has to remove it before the
  // snapshots, and the backup does not bring it back.
  sql::insert(db.connection(),
              CurrentFinancialStatesCompanion::insert(march.bookkeeping.localId, "2025-03-01", "t0", "t0").values());

  const std::vector<BackedUpFinancialEntityRecord> entities = repository.loadBackedUpEntities();
  std::vector<BackedUpFinancialSnapshotRecord> snapshots = repository.loadBackedUpSnapshotRecords();
  // Oldest created first: d1 kept its first write, c1 was written again on 03-02.
  ASSERT_EQ(entities.size(), 3u);
  EXPECT_EQ(entities[0].bookkeeping.localId, "d1");
  EXPECT_EQ(entities[1].bookkeeping.localId, "c1");
  EXPECT_EQ(entities[2].bookkeeping.localId, "c9");
  ASSERT_EQ(snapshots.size(), 2u);
  // February comes first although it was recorded last, because snapshots are ordered by day and
  // not by creation.
  EXPECT_EQ(snapshots[0].snapshot.snapshotDay, "2025-02-01");
  EXPECT_EQ(snapshots[1].snapshot.bookkeeping.localId, march.bookkeeping.localId);
  ASSERT_EQ(snapshots[1].items.size(), 2u);
  // Both March items were created at the same instant, so rowid puts d1 second, as it was in the
  // inputs.
  EXPECT_EQ(snapshots[1].items[1].entityId, "d1");
  EXPECT_EQ(snapshots[1].items[1].bookkeeping.syncState, "deleted");

  // Totals are restored as recorded, not recomputed from the items.
  snapshots[1].snapshot.netWorth = 12345;
  // Adds a day and an entity that the backup lacks; the comparisons below hold only if both are
  // gone after the replacement.
  waitForTask(repository.writeSnapshot({cash("c2", 1)}, "2025-04-01"));
  waitForTask(repository.replaceAllBackedUpHistory(entities, snapshots));

  EXPECT_EQ(repository.loadBackedUpEntities(), entities);
  EXPECT_EQ(repository.loadBackedUpSnapshotRecords(), snapshots);
  // Only c1 is active, so the deletion mark on d1's item survived the round trip.
  EXPECT_EQ(repository.activeItems(march.bookkeeping.localId).size(), 1u);
  EXPECT_EQ(count("current_financial_state"), 0);
}

TEST_F(FinancialHistoryRepositoryTest, AFailedReplacementKeepsTheHistory) {
  waitForTask(repository.writeSnapshot({cash("c1", 100)}, "2025-03-01"));
  const auto entities = repository.loadBackedUpEntities();
  auto snapshots = repository.loadBackedUpSnapshotRecords();
  // Fails only once the item refers to an entity that does not exist, after the old history has
  // been deleted. Seeing the value 100 again therefore shows that the deletions were undone too.
  snapshots[0].items[0].entityId = "nobody";  // a dangling reference

  EXPECT_THROW(waitForTask(repository.replaceAllBackedUpHistory(entities, snapshots)), sql::SqliteError);
  EXPECT_EQ(repository.loadNetWorthHistory(), (std::vector<NetWorthHistoryPoint>{{"2025-03-01", 100}}));
  EXPECT_EQ(count("financial_snapshot_items"), 1);
}

TEST_F(FinancialHistoryRepositoryTest, AMissingDatabaseIsRefused) {
  // The constructor itself throws, so no repository exists that could fail later at its first
  // query.
  EXPECT_THROW(FinancialHistoryRepository{nullptr}, engine::ArgumentError);
}

}  // namespace
}  // namespace kestrova::app
