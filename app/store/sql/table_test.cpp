/*
 * Tests the SQL layer from table definitions up to writes and reads, using two small tables,
 * owners and notes. The first tests need no database: they check schema text, companion slots and
 * the integrity check as plain data. The fixture tests each start with both tables and one owner,
 * o1, that notes can refer to. Most writes are then checked through plain queries, where quote()
 * shows a NULL as the word NULL; without it, one NULL operand would make the whole || result NULL.
 */
#include <gtest/gtest.h>

#include "app/store/sql/companion.h"
#include "app/store/sql/connection.h"
#include "app/store/sql/integrity_check.h"
#include "app/store/sql/row_image.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_definition.h"
#include "app/store/sql/table_writes.h"
#include "engine/base/errors.h"

namespace kestrova::app::sql {
namespace {

using testing::countRows;
using testing::firstText;

// Every form a column can take: required, nullable, defaulted, nullable with a default (where
// an absent slot and a present NULL write different things), a reference and a custom constraint.
const TableDefinition owners{
    .name = "owners",
    .companionName = "OwnersCompanion",
    .columns = {{.name = "id", .field = "id", .type = SqlType::text, .customConstraint = "NOT NULL CHECK (id <> '')"}},
    .primaryKey = "id",
};

// The column order gives the slot lists below their meaning: local_id, owner_id, body, weight,
// priority, version. An insert must supply local_id, owner_id and version; body may be NULL, and
// weight and priority have defaults.
const TableDefinition notes{
    .name = "notes",
    .companionName = "NotesCompanion",
    .columns =
        {
            {.name = "local_id", .field = "localId", .type = SqlType::text},
            {.name = "owner_id", .field = "ownerId", .type = SqlType::text, .references = "owners (id)"},
            {.name = "body", .field = "body", .type = SqlType::text, .nullable = true},
            {.name = "weight", .field = "weight", .type = SqlType::real, .defaultValue = "0.0"},
            {.name = "priority", .field = "priority", .type = SqlType::integer, .nullable = true, .defaultValue = "7"},
            {.name = "version", .field = "version", .type = SqlType::integer},
        },
    .primaryKey = "local_id",
};

// Expects one slot for each column of notes, in that order. The rowid is left unset, so the text
// form shows it as absent.
Companion notesCompanion(std::vector<std::optional<SqlValue>> slots) {
  return Companion{.table = &notes, .columnSlots = std::move(slots)};
}

const std::optional<SqlValue> absent;
// An optional that holds a NULL value, not an empty optional: it makes a write store NULL, while
// an absent slot leaves the column out.
const std::optional<SqlValue> null = SqlValue{};
std::optional<SqlValue> text(const std::string& value) {
  return SqlValue{value};
}
std::optional<SqlValue> integer(int64_t value) {
  return SqlValue{value};
}

TEST(TableDefinitionTest, CreateStatementSpellsEveryColumnForm) {
  EXPECT_EQ(notes.createStatement(),
            "CREATE TABLE IF NOT EXISTS \"notes\" (\"local_id\" TEXT NOT NULL, "
            "\"owner_id\" TEXT NOT NULL REFERENCES owners (id), \"body\" TEXT NULL, "
            "\"weight\" REAL NOT NULL DEFAULT 0.0, \"priority\" INTEGER NULL DEFAULT 7, "
            "\"version\" INTEGER NOT NULL, PRIMARY KEY (\"local_id\"))");
  // The custom constraint brings its own NOT NULL. The column's nullable flag is false too, yet
  // the words appear only once.
  EXPECT_EQ(owners.createStatement(),
            "CREATE TABLE IF NOT EXISTS \"owners\" (\"id\" TEXT NOT NULL CHECK (id <> ''), PRIMARY KEY (\"id\"))");
}

TEST(CompanionTest, ToColumnsAndTextFormShowOnlyPresentSlots) {
  const Companion companion = notesCompanion({text("n1"), absent, null, absent, absent, integer(1)});
  const auto columns = companion.toColumns();
  std::vector<std::string> names;
  for (const auto& [name, value] : columns) names.push_back(name);
  // body is listed although its value is NULL, because its slot is present.
  EXPECT_EQ(names, (std::vector<std::string>{"local_id", "body", "version"}));
  // Unlike toColumns, the text form names absent slots too, and it uses field names.
  EXPECT_EQ(companion.textForm(),
            "NotesCompanion(localId: Value(n1), ownerId: Value.absent(), body: Value(null), "
            "weight: Value.absent(), priority: Value.absent(), version: Value(1), rowid: Value.absent())");
}

TEST(CompanionTest, SlotsDistinguishAbsentFromNull) {
  const Slot<std::optional<std::string>> absentSlot;
  // For a nullable slot std::nullopt is a value, so this slot is present and holds NULL; only the
  // default-constructed one is absent.
  const Slot<std::optional<std::string>> nullSlot = std::nullopt;
  const Slot<std::optional<std::string>> textSlot = "x";
  EXPECT_EQ(absentSlot.sqlSlot(), std::nullopt);
  EXPECT_EQ(nullSlot.sqlSlot(), std::optional<SqlValue>(SqlValue{}));
  EXPECT_EQ(textSlot.sqlSlot(), std::optional<SqlValue>(SqlValue{std::string("x")}));
}

// The expected failures stand in column order, and the name is printed when a case fails.
struct IntegrityCase {
  const char* name;
  std::vector<std::optional<SqlValue>> slots;
  bool isInserting;
  std::vector<IntegrityFailure> failures;
};

TEST(IntegrityCheckTest, ReportsEveryFailingColumnByFieldName) {
  // The second and third cases share their slots and differ only in isInserting: absent owner_id
  // and version fail an insert but pass an update. In the fourth, NULL passes for body and
  // priority, which are nullable, while weight fails despite its default.
  const std::vector<IntegrityCase> cases = {
      {"complete insert", {text("n1"), text("o1"), absent, absent, absent, integer(1)}, true, {}},
      {"insert lacks required columns",
       {text("n1"), absent, absent, absent, absent, absent},
       true,
       {{"ownerId", "is required"}, {"version", "is required"}}},
      {"same companion as an update", {text("n1"), absent, absent, absent, absent, absent}, false, {}},
      {"null where a value is required",
       {text("n1"), text("o1"), null, null, null, null},
       true,
       {{"weight", "must not be null"}, {"version", "must not be null"}}},
      {"null in an update", {absent, null, absent, absent, absent, absent}, false, {{"ownerId", "must not be null"}}},
  };
  for (const IntegrityCase& c : cases) {
    EXPECT_EQ(validateIntegrity(notesCompanion(c.slots), c.isInserting), c.failures) << c.name;
  }
}

TEST(IntegrityCheckTest, RefusalNamesTheCompanionAndEveryFailure) {
  // An absent owner_id and a NULL version give one failure of each kind, so the message shows both
  // reasons and the separator between them.
  const Companion companion = notesCompanion({text("n1"), absent, absent, absent, absent, null});
  try {
    requireIntegrity(companion, true);
    // Reached only when nothing was thrown. An exception of another type passes the handler and
    // fails the test as well.
    FAIL() << "the companion was accepted";
  } catch (const InvalidDataError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Invalid data in " + companion.textForm() + ": ownerId is required; version must not be null");
  }
}

class TableWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SQLite does not enforce foreign keys by default; without this, a note for an owner that does
    // not exist would be accepted.
    db.exec("PRAGMA foreign_keys = ON");
    db.exec(owners.createStatement());
    db.exec(notes.createStatement());
    // Notes written by the tests refer to o1, so it has to exist first.
    insert(db, Companion{.table = &owners, .columnSlots = {text("o1")}});
  }
  Connection db;
};

TEST_F(TableWritesTest, InsertWritesOnlyPresentSlotsSoAbsentTakesTheDefaultAndNullStaysNull) {
  insert(db, notesCompanion({text("absent"), text("o1"), absent, absent, absent, integer(1)}));
  insert(db, notesCompanion({text("null"), text("o1"), null, absent, null, integer(1)}));
  // body has no default and ends up NULL, while weight and priority take 0.0 and 7.
  EXPECT_EQ(firstText(db,
                      "SELECT quote(body) || ' ' || weight || ' ' || quote(priority) FROM notes "
                      "WHERE local_id = 'absent'"),
            "NULL 0.0 7");
  // The present NULL wins over the default 7 of priority.
  EXPECT_EQ(firstText(db, "SELECT quote(body) || ' ' || quote(priority) FROM notes WHERE local_id = 'null'"),
            "NULL NULL");
}

TEST_F(TableWritesTest, RefusedInsertRunsNoSql) {
  // The owner does not exist either: the integrity check must answer before SQLite does.
  EXPECT_THROW(insert(db, notesCompanion({text("n1"), text("nobody"), absent, absent, absent, absent})),
               InvalidDataError);
  // With version given the integrity check passes, and the unknown owner is then refused by SQLite
  // itself.
  EXPECT_THROW(insert(db, notesCompanion({text("n1"), text("nobody"), absent, absent, absent, integer(1)})),
               SqliteError);
}

TEST_F(TableWritesTest, UpdateSetsOnlyPresentSlotsAndAnEmptyOneRunsNothing) {
  insert(db, notesCompanion({text("n1"), text("o1"), text("keep"), absent, absent, integer(1)}));
  // The row is chosen by the separate key argument, so the local_id slot can stay absent.
  update(db, notesCompanion({absent, absent, absent, absent, null, integer(2)}), SqlValue{std::string("n1")});
  // body keeps its text because its slot was absent, while priority goes from its default 7 to
  // NULL.
  EXPECT_EQ(firstText(db, "SELECT body || ' ' || quote(priority) || ' ' || version FROM notes"), "keep NULL 2");

  // This table is never created, so SQL that names it fails. The first update passes because it
  // has nothing to set and runs nothing; the second has a present slot and reaches SQLite.
  const TableDefinition missing{.name = "missing",
                                .companionName = "MissingCompanion",
                                .columns = {{.name = "id", .field = "id"}},
                                .primaryKey = "id"};
  EXPECT_NO_THROW(update(db, Companion{.table = &missing, .columnSlots = {absent}}, SqlValue{std::string("x")}));
  EXPECT_THROW(update(db, Companion{.table = &missing, .columnSlots = {text("y")}}, SqlValue{std::string("x")}),
               SqliteError);
}

TEST_F(TableWritesTest, UpsertInsertsOrOverwritesWithTheTablesOwnColumnsOnly) {
  // Images as a foreign file's "SELECT *" could give them: another column order, a column the
  // table lacks (a name that would break out of its quotes if it were ever spliced in).
  const RowImage first = {{"version", int64_t{1}},
                          {"x\" TEXT); DROP TABLE owners; --", std::string("evil")},
                          {"local_id", std::string("n1")},
                          {"owner_id", std::string("o1")},
                          {"body", SqlValue{}}};
  // No row n1 exists yet, so this inserts one. The unknown column is skipped, and weight and
  // priority, missing from the image, take their defaults.
  upsert(db, notes, first);
  // The same key now finds the row: body and version are overwritten, and weight and priority keep
  // their values.
  upsert(db, notes,
         {{"local_id", std::string("n1")},
          {"owner_id", std::string("o1")},
          {"body", std::string("new")},
          {"version", int64_t{2}}});
  EXPECT_EQ(firstText(db, "SELECT body || ' ' || weight || ' ' || priority || ' ' || version FROM notes"),
            "new 0.0 7 2");
  // owners still exists with its single row, so the odd column name did not run as SQL.
  EXPECT_EQ(countRows(db, "SELECT count(*) FROM owners"), 1);

  // A key alone inserts a missing row's defaults and leaves an existing one as it is.
  upsert(db, owners, {{"id", std::string("o2")}});
  upsert(db, owners, {{"id", std::string("o2")}});
  // o1 from the set-up and o2 make two; the repeated upsert neither failed on the duplicate key
  // nor added a row.
  EXPECT_EQ(countRows(db, "SELECT count(*) FROM owners"), 2);
  // Without the key column the image cannot say which row it means, and it is refused with an
  // ArgumentError, not a SqliteError.
  EXPECT_THROW(upsert(db, notes, {{"body", std::string("no key")}}), engine::ArgumentError);
}

TEST_F(TableWritesTest, RowReaderFindsColumnsWithAndWithoutPrefix) {
  insert(db, notesCompanion({text("n1"), text("o1"), absent, absent, absent, integer(3)}));
  Statement plain = db.prepare("SELECT " + selectList(notes) + " FROM notes");
  ASSERT_TRUE(plain.step());
  const RowReader plainReader(plain);
  EXPECT_EQ(plainReader.text("local_id"), "n1");
  EXPECT_EQ(plainReader.nullableText("body"), std::nullopt);
  EXPECT_EQ(plainReader.real("weight"), 0.0);
  EXPECT_EQ(plainReader.integer("version"), 3);

  // Each alias in the query is also the prefix of its select list, so the result names are
  // n.local_id, o.id and so on.
  Statement joined = db.prepare("SELECT " + selectList(notes, "n") + ", " + selectList(owners, "o") +
                                " FROM notes AS n JOIN owners AS o ON o.id = n.owner_id");
  ASSERT_TRUE(joined.step());
  EXPECT_EQ(RowReader(joined, "n").text("local_id"), "n1");
  EXPECT_EQ(RowReader(joined, "o").text("id"), "o1");
  // Prefix x looks for x.local_id, and no prefix looks for plain local_id. The joined result has
  // neither name, so both lookups throw.
  EXPECT_THROW(RowReader(joined, "x").text("local_id"), RowReadError);
  EXPECT_THROW(RowReader(joined).text("local_id"), RowReadError);
}

TEST_F(TableWritesTest, RowReaderRefusesNullInARequiredColumn) {
  // The column is there under the right name, so the lookup succeeds and the error comes from the
  // NULL check.
  Statement statement = db.prepare("SELECT NULL AS version");
  ASSERT_TRUE(statement.step());
  EXPECT_THROW(RowReader(statement).integer("version"), RowReadError);
}

}  // namespace
}  // namespace kestrova::app::sql
