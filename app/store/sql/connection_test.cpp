/*
 * Checks Connection and Statement against a real in-memory SQLite database, which the fixture
 * creates afresh for each test. One test sends each kind of value through a bind and a read; the
 * others provoke failures while running, executing and preparing SQL and look at the error that
 * comes out.
 */
#include "app/store/sql/connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/store/sql/sql_errors.h"
#include "app/store/sql/sql_test_support.h"

namespace kestrova::app::sql {
namespace {

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SQLite usually leaves foreign keys unchecked unless a connection asks for them; the missing
    // parent below would then be accepted.
    db.exec("PRAGMA foreign_keys = ON");
    db.exec("CREATE TABLE parent (id TEXT PRIMARY KEY)");
    db.exec("CREATE TABLE child (id TEXT PRIMARY KEY, parent_id TEXT REFERENCES parent (id))");
  }
  Connection db;
};

TEST_F(ConnectionTest, BindsEveryKindAndReadsItBackWithNull) {
  // Columns without a declared type convert nothing, so typeof reports the kind that was bound.
  db.exec("CREATE TABLE mixed (a, b, c, d, e, f)");
  Statement insert = db.prepare("INSERT INTO mixed VALUES (?, ?, ?, ?, ?, ?)");
  insert.bind(1, SqlValue{});
  insert.bind(2, int64_t{9007199254740993});  // not representable as a double
  insert.bind(3, 0.1);
  // The explicit length keeps the zero byte; built from the bare literal, the string would end
  // after "x".
  insert.bind(4, std::string("x\0y", 3));
  // A blob whose bytes are no text: a zero, a byte above 0x7f, and one that is valid UTF-8 text.
  insert.bind(5, SqlBlob{std::string("\0\xff"
                                     "A",
                                     3)});
  // An empty blob has to stay a blob and not turn into NULL, which the typeof check on column f
  // confirms.
  insert.bind(6, SqlBlob{});
  insert.run();

  Statement types = db.prepare("SELECT typeof(d), typeof(e), typeof(f) FROM mixed");
  ASSERT_TRUE(types.step());
  EXPECT_EQ(types.text(0), "text");
  EXPECT_EQ(types.text(1), "blob");
  EXPECT_EQ(types.text(2), "blob");
  Statement select = db.prepare("SELECT a, b, c, d, e, f FROM mixed");
  ASSERT_TRUE(select.step());
  EXPECT_EQ(select.text(0), std::nullopt);
  // NULL reads as nullopt through the integer getter as well, so it stays distinct from 0.
  EXPECT_EQ(select.integer(0), std::nullopt);
  EXPECT_EQ(select.integer(1), 9007199254740993);
  EXPECT_EQ(select.real(2), 0.1);
  EXPECT_EQ(select.text(3), std::string("x\0y", 3));
  EXPECT_EQ(select.value(1), SqlValue{int64_t{9007199254740993}});
  EXPECT_EQ(select.value(3), SqlValue{std::string("x\0y", 3)});
  // The literal is split because "\xffA" would be read as one hex escape that takes in the A.
  EXPECT_EQ(select.value(4), SqlValue{SqlBlob{std::string("\0\xff"
                                                          "A",
                                                          3)}});
  EXPECT_EQ(select.value(5), SqlValue{SqlBlob{}});
  EXPECT_EQ(displayText(select.value(4)), "x'00ff41'");
  EXPECT_FALSE(select.step());
}

TEST_F(ConnectionTest, ErrorsCarryThePrimaryResultCodeAndNotTheStatement) {
  // A foreign-key failure has the extended code 787; callers compare the primary code.
  Statement insert = db.prepare("INSERT INTO child VALUES ('c1', ?)");
  insert.bind(1, std::string("secret-parent"));
  try {
    insert.run();
    FAIL() << "the missing parent was accepted";
  } catch (const SqliteError& error) {
    // 787 is 0x313, and its low byte 0x13 is 19, the value of SQLITE_CONSTRAINT.
    EXPECT_EQ(error.primaryResultCode(), SQLITE_CONSTRAINT);
    EXPECT_STREQ(error.what(), "FOREIGN KEY constraint failed");
  }
  try {
    // The literal in the statement serves as a marker: finding 0123 in the message would mean that
    // the SQL text had leaked into it.
    db.exec("SELECT * FROM missing_table WHERE key = 'x''0123'");
    FAIL() << "an unknown table was accepted";
  } catch (const SqliteError& error) {
    EXPECT_EQ(error.primaryResultCode(), SQLITE_ERROR);
    EXPECT_EQ(std::string(error.what()).find("0123"), std::string::npos);
  }
}

TEST_F(ConnectionTest, PrepareFailureIsTyped) {
  // The syntax error already surfaces in prepare, before there is a statement to step.
  EXPECT_THROW(db.prepare("SELEC 1"), SqliteError);
}

}  // namespace
}  // namespace kestrova::app::sql
