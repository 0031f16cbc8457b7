/*
 * Checks which rows remain, and whether a transaction is still open, after transactions and
 * savepoints end with or without a commit. Inner blocks set the moment of roll-back: an
 * uncommitted guard undoes its writes at the closing brace, and the row counts after it show what
 * was left.
 */
#include "app/store/sql/transaction.h"

#include <gtest/gtest.h>

#include "app/store/sql/connection.h"
#include "app/store/sql/sql_test_support.h"

namespace kestrova::app::sql {
namespace {

using testing::countRows;

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override { db.exec("CREATE TABLE notes (body TEXT)"); }
  // The text is spliced into the statement, so it must hold no single quote.
  void add(const std::string& body) { db.exec("INSERT INTO notes VALUES ('" + body + "')"); }
  int64_t notes() { return countRows(db, "SELECT count(*) FROM notes"); }
  Connection db;
};

TEST_F(TransactionTest, RollsBackUnlessCommitted) {
  {
    Transaction transaction(db);
    add("dropped");
  }
  EXPECT_EQ(notes(), 0);
  EXPECT_FALSE(db.inTransaction());
  {
    Transaction transaction(db);
    add("kept");
    transaction.commit();
  }
  EXPECT_EQ(notes(), 1);
  EXPECT_FALSE(db.inTransaction());
}

TEST_F(TransactionTest, NestedTransactionRolledBackInsideACommittedOneLosesOnlyItsOwnWrites) {
  {
    Transaction outer(db);
    add("outer");
    {
      Transaction inner(db);
      add("inner");
      EXPECT_EQ(notes(), 2);
    }
    EXPECT_TRUE(db.inTransaction());
    // The inner roll-back takes the count from 2 to 1 and leaves the outer transaction open.
    EXPECT_EQ(notes(), 1);
    outer.commit();
  }
  EXPECT_EQ(countRows(db, "SELECT count(*) FROM notes WHERE body = 'outer'"), 1);
  EXPECT_EQ(notes(), 1);
}

TEST_F(TransactionTest, CommittedNestedTransactionStillDependsOnTheOuterOne) {
  {
    Transaction outer(db);
    {
      Transaction inner(db);
      add("inner");
      inner.commit();
    }
    EXPECT_TRUE(db.inTransaction());
  }
  // The inner commit only released its savepoint into the outer transaction, which then ended
  // uncommitted.
  EXPECT_EQ(notes(), 0);
}

TEST_F(TransactionTest, SavepointsNestToAnyDepth) {
  Transaction outer(db);
  Savepoint first(db);
  add("first");
  {
    Savepoint second(db);
    add("second");
  }
  // The savepoint goes first: COMMIT would end it too, and its RELEASE would then fail.
  first.commit();
  outer.commit();
  EXPECT_EQ(notes(), 1);
}

}  // namespace
}  // namespace kestrova::app::sql
