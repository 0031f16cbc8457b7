/*
 * Exercises PlansRepository against an in-memory database: tests write through its public calls,
 * then compare stored rows, including timestamps, sync state and version, with literal values. The
 * fixture's clock is a plain member that tests assign between steps, so expected times are exact,
 * and its sink gathers the diagnostics of damaged documents. Rows are read back with a direct
 * query rather than through the repository, which makes soft-deleted rows visible. Documents the
 * repository would not write itself are inserted through the table layer. The tests go from single
 * writes through damaged documents and full replacement to the assistant's batches with their
 * revision checks.
 */
#include "app/data/plans_repository.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/data/external_plan_errors.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;
using engine::FinancialPlan;
using engine::Json;

// Copies diagnostics in the order they arrive. Nothing clears the list, so several loads within
// one test add up in its size.
class RecordingSink : public PlanLoadDiagnosticSink {
 public:
  void write(const PlanLoadDiagnostic& diagnostic) override { diagnostics.push_back(diagnostic); }
  std::vector<PlanLoadDiagnostic> diagnostics;
};

// The window is the same for all test plans, which lets tests state startDay and endDay as
// literals; a test that needs other dates changes them with copyWith.
FinancialPlan testPlan(const std::string& id, const std::string& name = "Retire at 60") {
  return FinancialPlan::empty(id, name, DateTime::utc(2025, 1, 1), DateTime::utc(2055, 12, 31));
}

// GoogleTest builds a new fixture for each test, so the database starts without rows from other
// tests, and the clock and sink start afresh.
class PlansRepositoryTest : public ::testing::Test {
 protected:
  // The clock the repository reads; tests move it.
  DateTime now = DateTime::utc(2025, 3, 1, 8, 15, 30, 125);
  TavorinDatabase db = TavorinDatabase::inMemory();
  RecordingSink sink;
  // Must stay declared after db and sink: members are built in declaration order and destroyed in
  // reverse, and the repository is handed pointers to both. The lambda reads `now` at the time of
  // the call, so assigning `now` affects the next write.
  PlansRepository repository{&db, &sink, [this] { return now; }};

  // Queries the table by id with no condition on deletion, unlike the repository's reads, so a
  // soft-deleted row comes back too. Yields nullopt only when no row has the id, which makes
  // dereferencing the result a check that the row exists.
  std::optional<PlanRow> row(const std::string& id) {
    sql::Statement statement =
        db.connection().prepare("SELECT " + sql::selectList(planRowsTable()) + " FROM plans WHERE local_id = ?");
    statement.bind(1, id);
    if (!statement.step()) return std::nullopt;
    return PlanRow::read(sql::RowReader(statement));
  }
  // Counts soft-deleted rows as well as active ones, so it tells a removed row from a merely
  // hidden one.
  int64_t rowCount() { return sql::testing::countRows(db.connection(), "SELECT count(*) FROM plans"); }
  // A row written as another version of the app, or a damaged file, may have left it.
  void storeRawRow(const std::string& id, const std::string& name, const std::string& planJson,
                   NullableText startDay = std::nullopt, NullableText endDay = std::nullopt) {
    // Both times are the same fixed instant and the version is 1. Several rows stored this way
    // therefore tie on creation time.
    PlanRowsCompanion record =
        PlanRowsCompanion::insert(id, name, planJson, "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00.000Z", 1);
    record.startDay = startDay;
    record.endDay = endDay;
    sql::insert(db.connection(), record.values());
  }
  // Goes through loadAll, so the order and the absence of deleted plans are the repository's work.
  // It also decodes the documents, so a damaged row adds a diagnostic to the sink with every call.
  std::vector<std::string> loadedIds() {
    std::vector<std::string> ids;
    for (const FinancialPlan& plan : repository.loadAll()) ids.push_back(plan.id);
    return ids;
  }
};

TEST_F(PlansRepositoryTest, CreateWritesTheInsertRecord) {
  // 02:00 UTC of 2025-01-01 held as a local value: the day text is the UTC day in every zone.
  FinancialPlan plan = testPlan("p1").copyWith({.startDate = DateTime::fromMicrosecondsSinceEpoch(
                                                    20'089 * DateTime::microsecondsPerDay + 7'200'000'000, false)});
  waitForTask(repository.create(plan));

  // The row is compared as a whole, so fields left out of this initialiser, such as deletedAt,
  // must hold their defaults too.
  EXPECT_EQ(row("p1"), (PlanRow{.bookkeeping = {.localId = "p1",
                                                .createdAt = "2025-03-01T08:15:30.125Z",
                                                .updatedAt = "2025-03-01T08:15:30.125Z",
                                                .syncState = "dirty",
                                                .version = 1},
                                .name = "Retire at 60",
                                .planJson = plan.toJson().dump(),
                                .startDay = "2025-01-01",
                                .endDay = "2055-12-31"}));
}

TEST_F(PlansRepositoryTest, PlansLoadOldestCreatedFirstAndDeletedOnesAreLeftOut) {
  // The ids are created out of alphabetical order, so a load sorted by id would fail the check
  // below.
  for (const std::string id : {"b", "a", "c"}) {
    waitForTask(repository.create(testPlan(id)));
    // Gives each plan its own creation time: b at .125, a at .126 and c at .127 seconds past the
    // same second.
    now = now.add(std::chrono::milliseconds(1));
  }
  waitForTask(repository.deletePlan("a"));

  EXPECT_EQ(loadedIds(), (std::vector<std::string>{"b", "c"}));
  const auto records = repository.loadBackedUpPlanRecords();
  ASSERT_EQ(records.size(), 2u);
  // With a deleted, index 1 is c. Its revision is its own creation time, .127, although the clock
  // has moved on to .128 by now.
  EXPECT_EQ(records[1].lastModified, "2025-03-01T08:15:30.127Z");
  EXPECT_TRUE(sink.diagnostics.empty());
}

// Creation times are written with microseconds only when there are some, so the texts of one
// millisecond differ in length; a later plan never loads before an earlier one.
TEST_F(PlansRepositoryTest, PlansCreatedWithinOneMillisecondKeepTheirCreationOrder) {
  const int64_t start = DateTime::utc(2025, 3, 1, 8, 15, 30, 125).microsecondsSinceEpoch();
  // Both simpler orders would fail here. The ids run backwards through the alphabet, and as plain
  // text "…30.125042Z" sorts before "…30.125Z" because '0' comes before 'Z', which would put
  // y-second ahead of z-first. At 1'000 microseconds the time is the whole millisecond .126.
  const std::vector<std::pair<std::string, int64_t>> creations = {
      {"z-first", 0}, {"y-second", 42}, {"x-third", 999}, {"w-fourth", 1'000}};
  for (const auto& [id, microsecondsLater] : creations) {
    now = DateTime::fromMicrosecondsSinceEpoch(start + microsecondsLater, true);
    waitForTask(repository.create(testPlan(id)));
  }
  // A creation time that is no date must neither stop the load nor hide the plan; it is expected
  // after all readable times, although its id would sort first.
  PlanRowsCompanion unreadable = PlanRowsCompanion::insert(
      "a-unreadable-time", "Old", testPlan("a-unreadable-time").toJson().dump(), "yesterday", "yesterday", 1);
  sql::insert(db.connection(), unreadable.values());

  EXPECT_EQ(loadedIds(), (std::vector<std::string>{"z-first", "y-second", "x-third", "w-fourth", "a-unreadable-time"}));
  EXPECT_EQ(row("z-first")->bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(row("y-second")->bookkeeping.createdAt, "2025-03-01T08:15:30.125042Z");
}

TEST_F(PlansRepositoryTest, RawDocumentsAreTheStoredTextUntouched) {
  // The extra spaces matter: parsing and writing the document again would drop them, so equality
  // proves the stored text was passed on unread.
  storeRawRow("p1", "Old", R"({"id": "p1",   "name": "Old"})");
  EXPECT_EQ(repository.loadRawPlanDocuments(),
            (std::vector<RawPlanDocument>{{R"({"id": "p1",   "name": "Old"})", "2024-01-01T00:00:00.000Z"}}));
}

TEST_F(PlansRepositoryTest, UpdateRewritesTheRowAndKeepsItsCreationTime) {
  waitForTask(repository.create(testPlan("p1")));
  // Moving the clock tells the two times apart: updatedAt must follow it while createdAt stays in
  // March.
  now = DateTime::utc(2025, 4, 1);
  const FinancialPlan renamed = testPlan("p1", "Retire at 62").copyWith({.endDate = DateTime::utc(2060, 12, 31)});
  waitForTask(repository.update(renamed));

  const PlanRow stored = *row("p1");
  EXPECT_EQ(stored.name, "Retire at 62");
  EXPECT_EQ(stored.planJson, renamed.toJson().dump());
  EXPECT_EQ(stored.endDay, "2060-12-31");
  EXPECT_EQ(stored.bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(stored.bookkeeping.updatedAt, "2025-04-01T00:00:00.000Z");
  EXPECT_EQ(stored.bookkeeping.version, 2);
}

TEST_F(PlansRepositoryTest, UpdateOfAnUnknownPlanInsertsIt) {
  // No row exists yet, so update takes the insert path: the version starts at 1 and the creation
  // time is the clock's.
  waitForTask(repository.update(testPlan("p1")));
  EXPECT_EQ(row("p1")->bookkeeping.version, 1);
  EXPECT_EQ(row("p1")->bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
}

TEST_F(PlansRepositoryTest, DeleteIsASoftDeleteAtOneTimestamp) {
  waitForTask(repository.create(testPlan("p1")));
  now = DateTime::utc(2025, 4, 1, 12);
  waitForTask(repository.deletePlan("p1"));

  const PlanRow stored = *row("p1");
  EXPECT_EQ(stored.bookkeeping.deletedAt, "2025-04-01T12:00:00.000Z");
  EXPECT_EQ(stored.bookkeeping.updatedAt, "2025-04-01T12:00:00.000Z");
  EXPECT_EQ(stored.bookkeeping.syncState, "deleted");
  // A deletion counts as a revision of the row, so the version goes from 1 to 2 just as with an
  // edit.
  EXPECT_EQ(stored.bookkeeping.version, 2);
  EXPECT_TRUE(repository.loadAll().empty());
}

TEST_F(PlansRepositoryTest, ASoftDeletedPlanCannotBeCreatedAgainButUpdateRevivesIt) {
  waitForTask(repository.create(testPlan("p1")));
  now = DateTime::utc(2025, 4, 1);
  waitForTask(repository.deletePlan("p1"));

  // The soft-deleted row still occupies the id, so the insert fails in SQLite. The old name
  // checked next shows that the failed attempt left the row's content alone.
  EXPECT_THROW(waitForTask(repository.create(testPlan("p1", "Again"))), sql::SqliteError);
  EXPECT_EQ(row("p1")->name, "Retire at 60");

  now = DateTime::utc(2025, 5, 1);
  waitForTask(repository.update(testPlan("p1", "Again")));
  const PlanRow revived = *row("p1");
  EXPECT_EQ(revived.bookkeeping.deletedAt, std::nullopt);
  EXPECT_EQ(revived.bookkeeping.syncState, "dirty");
  // Create gives 1, the deletion 2 and the revival 3; the refused create in between does not
  // count.
  EXPECT_EQ(revived.bookkeeping.version, 3);
  EXPECT_EQ(revived.bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(loadedIds(), std::vector<std::string>{"p1"});
}

TEST_F(PlansRepositoryTest, DeletingAMissingOrDeletedPlanChangesNothing) {
  waitForTask(repository.create(testPlan("p1")));
  waitForTask(repository.deletePlan("p1"));
  const PlanRow deleted = *row("p1");
  // The later clock makes an unwanted second deletion visible, as it would put 2026 into deletedAt
  // and updatedAt and so break the whole-row comparison.
  now = DateTime::utc(2026, 1, 1);

  waitForTask(repository.deletePlan("p1"));
  waitForTask(repository.deletePlan("nobody"));

  EXPECT_EQ(row("p1"), deleted);
  EXPECT_EQ(rowCount(), 1);
}

TEST_F(PlansRepositoryTest, AWriteInTheCallersUnitGoesWithIt) {
  waitForTask(repository.create(testPlan("p1")));
  // The overloads taking a unit run directly and return no task. The exception leaves the callback
  // after both writes, and the whole unit must be undone: the rename of p1 as well as the
  // insertion of p2.
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) -> int {
                 repository.update(unit, testPlan("p1", "Renamed"));
                 repository.create(unit, testPlan("p2"));
                 EXPECT_EQ(loadedIds(), (std::vector<std::string>{"p1", "p2"}));  // reads see the unit's changes
                 throw std::runtime_error("save failed");
               })),
               std::runtime_error);

  EXPECT_EQ(row("p1")->name, "Retire at 60");
  EXPECT_EQ(row("p2"), std::nullopt);
}

TEST_F(PlansRepositoryTest, AMissingDatabaseIsRefused) {
  // Written out with try and catch because the message and the argument's name are checked, not
  // just the type.
  try {
    PlansRepository({nullptr});
    FAIL() << "no error";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Must not be null");
    EXPECT_EQ(error.name(), "database");
  }
}

// Damaged documents.

TEST_F(PlansRepositoryTest, AnUnreadableDocumentLoadsAsARecoveredPlanWithOneDiagnostic) {
  // Covers text that is not JSON as well as valid JSON whose top level is not an object. The row's
  // own name survives the damage, but a name of blanks only is replaced by "Recovered Plan".
  const struct {
    std::string planJson;
    std::string name;
    std::string expectedName;
  } cases[] = {
      {"[]", "Household plan", "Household plan"},
      {"{not json", "Household plan", "Household plan"},
      {"42", "   ", "Recovered Plan"},
      {"", "", "Recovered Plan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planJson);
    // Each case gets its own database and sink, so the id p1 can be reused and the count of
    // diagnostics belongs to that case alone.
    TavorinDatabase fresh = TavorinDatabase::inMemory();
    RecordingSink freshSink;
    sql::insert(fresh.connection(), PlanRowsCompanion::insert("p1", c.name, c.planJson, "2024-01-01T00:00:00.000Z",
                                                              "2024-01-01T00:00:00.000Z", 1)
                                        .values());
    const PlansRepository reader(&fresh, &freshSink, [this] { return now; });

    const std::vector<FinancialPlan> plans = reader.loadAll();

    ASSERT_EQ(plans.size(), 1u);
    const FinancialPlan& plan = plans[0];
    EXPECT_EQ(plan.id, "p1");
    EXPECT_EQ(plan.name, c.expectedName);
    EXPECT_TRUE(plan.incomes.empty() && plan.expenses.empty() && plan.autoInvestments.empty());
    EXPECT_TRUE(plan.rothConversionStrategies.empty() && plan.milestones.users.empty());
    // Only the user's entries are empty in a recovered plan. It still carries six assumption
    // generators and both policies, which the next lines dereference without a null check.
    EXPECT_EQ(plan.assumptionGenerators.size(), 6u);
    EXPECT_EQ(plan.taxPolicy->earlyRetirementWithdrawalMode, engine::EarlyRetirementWithdrawalMode::blocked);
    EXPECT_EQ(plan.cashManagementPolicy->shortfallAction, engine::CashShortfallAction::retainIncome);
    EXPECT_EQ(plan.rmdWithdrawalRule, nullptr);
    ASSERT_EQ(freshSink.diagnostics.size(), 1u);
    EXPECT_EQ(freshSink.diagnostics[0].planId, "p1");
  }
}

TEST_F(PlansRepositoryTest, ARecoveredPlanTakesItsWindowFromTheRowOrAThirtyYearHorizon) {
  const struct {
    NullableText startDay;
    NullableText endDay;
    DateTime start;
    DateTime end;
  } cases[] = {
      {"2030-06-15", "2040-01-31", DateTime::utc(2030, 6, 15), DateTime::utc(2040, 1, 31)},
      // Blank days: 1 January of the clock's UTC year, then 31 December thirty years on.
      {"  ", "", DateTime::utc(2025, 1, 1), DateTime::utc(2055, 12, 31)},
      {std::nullopt, std::nullopt, DateTime::utc(2025, 1, 1), DateTime::utc(2055, 12, 31)},
      // An end not after the start.
      {"2030-06-15", "2030-06-15", DateTime::utc(2030, 6, 15), DateTime::utc(2060, 12, 31)},
      {"2030-06-15", "2029-01-01", DateTime::utc(2030, 6, 15), DateTime::utc(2060, 12, 31)},
      // Near the calendar's end: the horizon stops at the last 31 December, 275759-12-31, and a
      // start after 275759-01-01 moves back to that day, so that the end still follows it.
      {"+275759-01-01", std::nullopt, DateTime::utc(275759, 1, 1), DateTime::utc(275759, 12, 31)},
      {"+275740-03-01", std::nullopt, DateTime::utc(275740, 3, 1), DateTime::utc(275759, 12, 31)},
      {"+275759-12-31", std::nullopt, DateTime::utc(275759, 1, 1), DateTime::utc(275759, 12, 31)},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index);
    // All these rows share one creation time, yet the results are matched to the cases by
    // position. With p0 to p7, id order and insertion order agree; from eleven cases on, p10 would
    // sort before p2 as text and the two would differ.
    storeRawRow("p" + std::to_string(index++), "Damaged", "not json", c.startDay, c.endDay);
  }
  const std::vector<FinancialPlan> plans = repository.loadAll();
  ASSERT_EQ(plans.size(), std::size(cases));
  for (size_t i = 0; i < plans.size(); ++i) {
    EXPECT_EQ(plans[i].startDate, cases[i].start) << i;
    // The fallback end is 31 December of the start year plus thirty: 2030 gives 2060. For 275740
    // the sum is 275770, so the end is held at 275759-12-31.
    EXPECT_EQ(plans[i].endDate, cases[i].end) << i;
  }
  EXPECT_EQ(sink.diagnostics.size(), std::size(cases)) << "one diagnostic per damaged row";
}

TEST_F(PlansRepositoryTest, ADamagedRowStaysAsStoredAfterLoading) {
  storeRawRow("p1", "Damaged", "{\"id\": ", "2030-01-01", "2060-12-31");
  const PlanRow before = *row("p1");

  repository.loadAll();
  repository.loadBackedUpPlanRecords();

  EXPECT_EQ(row("p1"), before);
  // Since loading does not repair the stored row, each later load meets the same damage and
  // reports it again.
  EXPECT_EQ(sink.diagnostics.size(), 2u);  // one per load
}

TEST_F(PlansRepositoryTest, ADocumentTheDecoderRepairsGivesOneDiagnosticAndUsesTheRowsValues) {
  // No name and two unreadable parts: several repairs, one diagnostic.
  storeRawRow("p1", "Name from row", R"({"id": "p1", "incomes": "none", "expenses": 7})", "2030-01-01", "2060-12-31");
  const std::vector<FinancialPlan> plans = repository.loadAll();

  ASSERT_EQ(plans.size(), 1u);
  // What the document lacks comes from the row's columns: the name here, and the start date from
  // startDay below.
  EXPECT_EQ(plans[0].name, "Name from row");
  EXPECT_EQ(plans[0].startDate, DateTime::utc(2030, 1, 1));
  EXPECT_EQ(sink.diagnostics.size(), 1u);
}

TEST_F(PlansRepositoryTest, WithoutASinkDamagedPlansStillLoad) {
  storeRawRow("p1", "Damaged", "[]");
  // Built with the database only, so the sink is the default null pointer and decoding must get by
  // without it.
  const PlansRepository quiet(&db);
  EXPECT_EQ(quiet.loadAll().size(), 1u);
}

// Replacing every plan.

TEST_F(PlansRepositoryTest, ReplaceAllRevisesOnlyChangedPlansAndSoftDeletesTheMissing) {
  // These rows all carry the same March revision, including the one deleted, as the clock does not
  // move until the setup is done. Any June time found later must therefore come from replaceAll.
  waitForTask(repository.create(testPlan("kept")));
  waitForTask(repository.create(testPlan("changed")));
  waitForTask(repository.create(testPlan("dropped")));
  waitForTask(repository.create(testPlan("revived")));
  waitForTask(repository.deletePlan("revived"));
  now = DateTime::utc(2025, 6, 1);

  // "kept" and "revived" are listed but left out of the changed ids, and "dropped" is in neither,
  // so one call covers rewriting, revising, reviving, inserting and deleting.
  waitForTask(repository.replaceAll(
      {testPlan("kept"), testPlan("changed", "New name"), testPlan("revived"), testPlan("new")}, {"changed", "new"}));

  const PlanRow kept = *row("kept");
  EXPECT_EQ(kept.bookkeeping.updatedAt, "2025-03-01T08:15:30.125Z");
  // The row is rewritten even though its revision stays, so the version still goes up from 1 to 2.
  EXPECT_EQ(kept.bookkeeping.version, 2);
  EXPECT_EQ(kept.bookkeeping.syncState, "dirty");
  EXPECT_EQ(row("changed")->bookkeeping.updatedAt, "2025-06-01T00:00:00.000Z");
  EXPECT_EQ(row("changed")->name, "New name");
  // Not marked changed, so it keeps the revision of its deletion.
  EXPECT_EQ(row("revived")->bookkeeping.updatedAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(row("revived")->bookkeeping.deletedAt, std::nullopt);
  // Create, delete and this revival make three writes, hence version 3 even with an unchanged
  // revision.
  EXPECT_EQ(row("revived")->bookkeeping.version, 3);
  EXPECT_EQ(row("new")->bookkeeping.updatedAt, "2025-06-01T00:00:00.000Z");
  EXPECT_EQ(row("new")->bookkeeping.version, 1);
  const PlanRow dropped = *row("dropped");
  EXPECT_EQ(dropped.bookkeeping.deletedAt, "2025-06-01T00:00:00.000Z");
  EXPECT_EQ(dropped.bookkeeping.syncState, "deleted");
  EXPECT_EQ(dropped.bookkeeping.version, 2);
}

// Backup records.

TEST_F(PlansRepositoryTest, BackupRecordsReplaceEveryRowAndLoadInTheOrderOfTheirRevisions) {
  waitForTask(repository.create(testPlan("old")));
  waitForTask(repository.deletePlan("old"));
  waitForTask(repository.create(testPlan("active")));

  // b comes before a here but has the later revision, so loading must swap them. The records
  // without a time of their own take the clock's, in 2025, and so follow the two from 2024.
  waitForTask(repository.replaceAllBackedUpPlanRecords({
      {testPlan("b"), "2024-05-01T00:00:00.000Z"},
      {testPlan("a"), "2024-02-01T00:00:00.000Z"},
      {testPlan("c"), std::nullopt},
      {testPlan("d"), ""},
  }));

  // Four rows, not six: the soft-deleted "old" is removed for good along with "active".
  EXPECT_EQ(rowCount(), 4);
  EXPECT_EQ(loadedIds(), (std::vector<std::string>{"a", "b", "c", "d"}));
  const PlanRow b = *row("b");
  EXPECT_EQ(b.bookkeeping.createdAt, "2024-05-01T00:00:00.000Z");
  EXPECT_EQ(b.bookkeeping.updatedAt, "2024-05-01T00:00:00.000Z");
  EXPECT_EQ(b.bookkeeping.version, 1);
  EXPECT_EQ(b.bookkeeping.syncState, "dirty");
  EXPECT_EQ(row("d")->bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
}

TEST_F(PlansRepositoryTest, BackupRecordsWithARepeatedIdLeaveTheOldRows) {
  waitForTask(repository.create(testPlan("old")));
  const PlanRow before = *row("old");

  // The second insertion of x breaks the uniqueness of the id after the old rows have been
  // removed. The failure must undo that removal too, as the unchanged "old" row shows.
  EXPECT_THROW(waitForTask(repository.replaceAllBackedUpPlanRecords(
                   {{testPlan("x"), std::nullopt}, {testPlan("x"), std::nullopt}})),
               sql::SqliteError);

  EXPECT_EQ(rowCount(), 1);
  EXPECT_EQ(row("old"), before);
}

// Changes from the assistant.

Json documentOf(const FinancialPlan& plan, const std::optional<std::string>& lastModified = std::nullopt) {
  Json document = plan.toJson();
  // Adds the field only when a test asks for it, to show that the repository neither stores it nor
  // goes by it.
  if (lastModified) document["lastModified"] = *lastModified;
  return document;
}

TEST_F(PlansRepositoryTest, AnExternalUpsertIsStoredAsSentLessItsRevision) {
  Json document = Json::parse(R"({"id": "p1", "name": "From assistant", "incomes": "none", "custom": [1, 2.5]})");
  // Guards the test's own premise: the decoder must find something to repair in this document, or
  // the check below could not tell the sent text from a repaired one.
  ASSERT_FALSE(FinancialPlan::decode(document).warnings.empty());
  document["lastModified"] = "ignored";

  const auto revisions = waitForTask(repository.applyExternalChanges({{.id = "p1", .plan = document}}));

  EXPECT_EQ(revisions.at("p1"), "2025-03-01T08:15:30.125Z");
  const PlanRow stored = *row("p1");
  // Key order, the wrongly typed "incomes" and the unknown "custom" are all kept; only
  // lastModified is taken out before storing.
  EXPECT_EQ(stored.planJson, R"({"id":"p1","name":"From assistant","incomes":"none","custom":[1,2.5]})");
  EXPECT_EQ(stored.name, "From assistant");
  EXPECT_EQ(stored.bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(stored.bookkeeping.version, 1);
}

TEST_F(PlansRepositoryTest, AnExternalEditMustQuoteTheCurrentRevision) {
  waitForTask(repository.create(testPlan("p1")));
  // The revision an edit has to quote is the row's updatedAt text, compared character by character
  // and not as an instant.
  const std::string current = row("p1")->bookkeeping.updatedAt;
  now = DateTime::utc(2025, 4, 1);

  // The accepted case must come last: it gives the row a new revision, after which `current` would
  // be stale. A final version of 2, one creation plus one edit, shows that the refused attempts
  // wrote nothing.
  const struct {
    std::optional<std::string> base;
    bool accepted;
  } cases[] = {
      {std::nullopt, false},
      {"2025-03-01T08:15:30.125000Z", false},  // the same instant, another text
      {"2025-03-01T08:15:30.125z", false},
      {current, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.value_or("<none>"));
    const ExternalPlanChange change{.id = "p1", .baseLastModified = c.base, .plan = documentOf(testPlan("p1", "Edit"))};
    if (c.accepted) {
      EXPECT_EQ(waitForTask(repository.applyExternalChanges({change})).at("p1"), "2025-04-01T00:00:00.000Z");
    } else {
      try {
        waitForTask(repository.applyExternalChanges({change}));
        ADD_FAILURE() << "accepted";
      } catch (const ExternalPlanConflict& conflict) {
        EXPECT_EQ(conflict.planId(), "p1");
      }
    }
  }
  const PlanRow stored = *row("p1");
  EXPECT_EQ(stored.name, "Edit");
  EXPECT_EQ(stored.bookkeeping.version, 2);
  EXPECT_EQ(stored.bookkeeping.createdAt, current);
}

TEST_F(PlansRepositoryTest, ABadChangeLeavesNothingOfTheBatch) {
  waitForTask(repository.create(testPlan("p1")));
  const PlanRow before = *row("p1");
  // Two valid changes, an insertion and an edit, come before the bad one in each batch, so there
  // is already work to undo when it fails.
  const std::vector<ExternalPlanChange> firstChanges = {
      {.id = "new", .plan = documentOf(testPlan("new"))},
      {.id = "p1", .baseLastModified = before.bookkeeping.updatedAt, .plan = documentOf(testPlan("p1", "Edited"))},
  };
  const struct {
    std::string label;
    ExternalPlanChange bad;
  } cases[] = {
      {"stale revision", {.id = "p1", .baseLastModified = "2020-01-01T00:00:00.000Z", .plan = std::nullopt}},
      {"no id", {.id = "x", .plan = Json::parse(R"({"name": "No id"})")}},
      {"another id", {.id = "x", .plan = documentOf(testPlan("y"))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ExternalPlanChange> batch = firstChanges;
    batch.push_back(c.bad);
    // The cases fail with different errors, a conflict or an invalid document, so only their
    // common base type is expected.
    EXPECT_THROW(waitForTask(repository.applyExternalChanges(batch)), engine::KestrovaError);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(row("p1"), before);
  }
}

TEST_F(PlansRepositoryTest, DocumentsWithoutTheChangesIdAreInvalid) {
  const struct {
    std::string label;
    Json document;
  } cases[] = {
      {"no id", Json::parse(R"({"name": "No id"})")},
      {"blank id", Json::parse(R"({"id": "  ", "name": "Blank"})")},
      {"another id", documentOf(testPlan("other"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      waitForTask(repository.applyExternalChanges({{.id = "p1", .plan = c.document}}));
      ADD_FAILURE() << "accepted";
    } catch (const InvalidExternalPlan& error) {
      // The error carries the id of the change, not the one in the document: for "another id" that
      // is p1, although the document says "other".
      EXPECT_EQ(error.planId(), "p1");
    }
  }
}

TEST_F(PlansRepositoryTest, RevisionsOfAPlanStrictlyIncreaseWhenTheClockStandsStillOrGoesBack) {
  const auto first = waitForTask(repository.applyExternalChanges({{.id = "p1", .plan = documentOf(testPlan("p1"))}}));
  const auto second = waitForTask(repository.applyExternalChanges(
      {{.id = "p1", .baseLastModified = first.at("p1"), .plan = documentOf(testPlan("p1", "Again"))}}));
  // The clock now lies more than a year before the stored revision. A new revision is the clock's
  // time or, if that is not later, the stored one plus a microsecond: .125 becomes .125001 on the
  // standing clock and .125002 after it goes back.
  now = DateTime::utc(2024, 1, 1);
  const auto third = waitForTask(repository.applyExternalChanges(
      {{.id = "p1", .baseLastModified = second.at("p1"), .plan = documentOf(testPlan("p1", "Later"))}}));

  EXPECT_EQ(first.at("p1"), "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(second.at("p1"), "2025-03-01T08:15:30.125001Z");
  EXPECT_EQ(third.at("p1"), "2025-03-01T08:15:30.125002Z");
  EXPECT_EQ(row("p1")->bookkeeping.version, 3);
}

TEST_F(PlansRepositoryTest, AnExternalDeletionSoftDeletesAndIsNotReported) {
  waitForTask(repository.create(testPlan("p1")));
  waitForTask(repository.create(testPlan("p2")));
  // Serves as the base for p2 as well, since both plans were created at the same clock value and
  // have equal revision texts.
  const std::string base = row("p1")->bookkeeping.updatedAt;

  const auto revisions = waitForTask(repository.applyExternalChanges({
      {.id = "p1", .baseLastModified = base, .plan = std::nullopt},
      {.id = "p2", .baseLastModified = base, .plan = documentOf(testPlan("p2", "Kept"), "old revision")},
  }));

  EXPECT_FALSE(revisions.contains("p1"));
  // The base quoted by the change decides, so "old revision" inside the document does no harm. The
  // clock has not moved, hence the extra microsecond.
  EXPECT_EQ(revisions.at("p2"), "2025-03-01T08:15:30.125001Z");
  const PlanRow deleted = *row("p1");
  EXPECT_EQ(deleted.bookkeeping.syncState, "deleted");
  // A deletion takes its time by the same rule as an upsert, so it too lies a microsecond after
  // the revision it replaces.
  EXPECT_EQ(deleted.bookkeeping.deletedAt, "2025-03-01T08:15:30.125001Z");
  EXPECT_EQ(deleted.bookkeeping.updatedAt, deleted.bookkeeping.deletedAt);
  EXPECT_EQ(deleted.bookkeeping.version, 2);
}

TEST_F(PlansRepositoryTest, DeletingAnAbsentPlanExternallyNeedsNoBaseRevision) {
  waitForTask(repository.create(testPlan("gone")));
  const std::string base = row("gone")->bookkeeping.updatedAt;
  waitForTask(repository.deletePlan("gone"));
  const PlanRow deleted = *row("gone");

  // One id has no row and the other a soft-deleted one; both count as absent. Deleting without a
  // base then succeeds and reports nothing, while quoting a base is a conflict, even the revision
  // "gone" had while it was active.
  for (const std::string id : {"never", "gone"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(waitForTask(repository.applyExternalChanges({{.id = id, .plan = std::nullopt}})).empty());
    EXPECT_THROW(
        waitForTask(repository.applyExternalChanges({{.id = id, .baseLastModified = base, .plan = std::nullopt}})),
        ExternalPlanConflict);
  }
  EXPECT_EQ(row("gone"), deleted);
  EXPECT_EQ(row("never"), std::nullopt);
}

TEST_F(PlansRepositoryTest, AnExternalUpsertRevivesASoftDeletedPlanWithItsFirstCreationTime) {
  waitForTask(repository.create(testPlan("p1")));
  waitForTask(repository.deletePlan("p1"));
  now = DateTime::utc(2025, 9, 1);

  // No base is quoted, because a soft-deleted row is not an active plan whose revision could be
  // stale.
  waitForTask(repository.applyExternalChanges({{.id = "p1", .plan = documentOf(testPlan("p1", "Back"))}}));

  const PlanRow stored = *row("p1");
  EXPECT_EQ(stored.bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(stored.bookkeeping.updatedAt, "2025-09-01T00:00:00.000Z");
  EXPECT_EQ(stored.bookkeeping.deletedAt, std::nullopt);
  EXPECT_EQ(stored.bookkeeping.syncState, "dirty");
  EXPECT_EQ(stored.bookkeeping.version, 3);
}

}  // namespace
}  // namespace kestrova::app
