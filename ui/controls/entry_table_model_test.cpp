/*
 * Checks what the table model tells its views when its entries are replaced. Each case of the
 * first test starts from the same three accounts, records the changes that a second setEntries
 * reports as short texts, and then reads the model back cell by cell. The second test changes only
 * the callbacks and runs them through entry().
 */
#include "ui/controls/entry_table_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/item_model_test_support.h"

namespace kestrova::ui {
namespace {

using testing::ModelTesterWarnings;
using testing::recordChanges;

// Leaves both callbacks empty; the test of the actions fills them in itself.
DataRow entry(const std::string& key, const QString& name, const QString& amount) {
  return {.cells = {name, amount}, .key = key};
}

std::vector<DataColumn> nameAndAmount() {
  return {{QStringLiteral("Name"), 220}, {QStringLiteral("Amount"), std::nullopt, true}};
}

// Checking, Savings and Brokerage, keyed a, b and c.
std::vector<DataRow> threeAccounts() {
  return {entry("a", QStringLiteral("Checking"), QStringLiteral("$100")),
          entry("b", QStringLiteral("Savings"), QStringLiteral("$200")),
          entry("c", QStringLiteral("Brokerage"), QStringLiteral("$300"))};
}

// Each entry keeps its row while it stays: another set of entries is told as the rows it adds,
// removes and moves and the cells it changes, and Qt's model tester finds every step consistent.
TEST(EntryTableModelTest, AnotherSetOfEntriesIsToldAsTheChangesItMakes) {
  std::vector<DataRow> savingsChanged = threeAccounts();
  savingsChanged[1].cells[1] = QStringLiteral("$250");
  std::vector<DataRow> bothCellsChanged = threeAccounts();
  // Neighbouring cells of one row, expected as a single range, 0-1, rather than as two changes.
  bothCellsChanged[2].cells = {QStringLiteral("Brokerage cash"), QStringLiteral("$350")};
  std::vector<DataRow> oneMore = threeAccounts();
  oneMore.insert(oneMore.begin() + 1, entry("d", QStringLiteral("CD"), QStringLiteral("$50")));
  std::vector<DataRow> oneLess = threeAccounts();
  oneLess.erase(oneLess.begin() + 1);
  // The order by name is c, a, b, which a single move of the last row to the front achieves.
  std::vector<DataRow> sortedByName = {threeAccounts()[2], threeAccounts()[0], threeAccounts()[1]};
  std::vector<DataRow> renumbered = threeAccounts();
  // The key alone identifies an entry, so the same texts under a new key count as one row removed
  // and another added.
  renumbered[0].key = "a2";
  // Checking gone, Savings changed, a CD added after Brokerage.
  std::vector<DataRow> mixed = {entry("b", QStringLiteral("Savings"), QStringLiteral("$250")), threeAccounts()[2],
                                entry("d", QStringLiteral("CD"), QStringLiteral("$50"))};
  std::vector<DataRow> repeatedKey = threeAccounts();
  // Now rows 0 and 2 share the key a, so the model can't tell which old row either one continues.
  repeatedKey[2].key = "a";
  // The rows still have two cells each, so the third column also checks that a missing cell reads
  // as empty.
  std::vector<DataColumn> withType = nameAndAmount();
  withType.push_back({QStringLiteral("Type")});

  struct Case {
    const char* label;
    std::vector<DataColumn> columns;
    std::vector<DataRow> next;
    std::vector<std::string> expected;
  };
  // Rows are numbered as they stand when each change is told. In the mixed case a leaves row 0
  // first, so b is in row 0 when its amount changes, and d then arrives in row 2, after c.
  const std::vector<Case> cases = {
      {"the same entries", nameAndAmount(), threeAccounts(), {}},
      {"one amount", nameAndAmount(), savingsChanged, {"cells 1-1 of rows 1-1"}},
      {"a name and an amount", nameAndAmount(), bothCellsChanged, {"cells 0-1 of rows 2-2"}},
      {"an entry between others", nameAndAmount(), oneMore, {"rows+ 1-1"}},
      {"an entry less", nameAndAmount(), oneLess, {"rows- 1-1"}},
      {"every entry gone", nameAndAmount(), {}, {"rows- 0-2"}},
      {"another order", nameAndAmount(), sortedByName, {"move 2-2 to 0"}},
      {"another key for the same texts", nameAndAmount(), renumbered, {"rows- 0-0", "rows+ 0-0"}},
      {"one gone, one changed, one added", nameAndAmount(), mixed, {"rows- 0-0", "cells 1-1 of rows 0-0", "rows+ 2-2"}},
      {"another column", withType, threeAccounts(), {"reset"}},
      {"a key twice", nameAndAmount(), repeatedKey, {"reset"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const ModelTesterWarnings warnings;
    EntryTableModel model;
    // The starting entries are set before the recorder is attached, so `told` holds only what the
    // second call reports.
    model.setEntries(nameAndAmount(), threeAccounts());
    // In Warning mode the tester logs an inconsistent step instead of aborting, so the other cases
    // still run and the check on seen() reports it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<std::string> told;
    recordChanges(model, told);

    model.setEntries(testCase.columns, testCase.next);

    EXPECT_EQ(told, testCase.expected);
    EXPECT_EQ(ModelTesterWarnings::seen(), std::vector<std::string>{});
    // Whatever it told, it now holds the entries, then the actions' column and the filler.
    ASSERT_EQ(model.columnCount(), static_cast<int>(testCase.columns.size()) + 2);
    // An assertion rather than an expectation, because the loops below use the model's row count
    // to index the expected entries.
    ASSERT_EQ(model.rowCount(), static_cast<int>(testCase.next.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
      EXPECT_EQ(model.entry(row).key, testCase.next[static_cast<size_t>(row)].key);
      for (int column = 0; column < model.columnCount(); ++column) {
        const std::vector<QString>& cells = testCase.next[static_cast<size_t>(row)].cells;
        // Three kinds of cell are expected to be empty: those a row lacks, the actions column and
        // the filler.
        const QString expected = column < model.actionsColumn() && static_cast<size_t>(column) < cells.size()
                                     ? cells[static_cast<size_t>(column)]
                                     : QString();
        EXPECT_EQ(model.index(row, column).data().toString(), expected) << row << ":" << column;
      }
    }
  }
}

// A kept entry's row runs the actions of the newest set, whose captures may differ.
TEST(EntryTableModelTest, AKeptRowRunsTheNewestActions) {
  std::vector<std::string> calls;
  // The two sets have the same keys and texts and differ only in `who`, so no cell change can hide
  // actions that were left behind.
  const auto rowsCalling = [&calls](const std::string& who) {
    std::vector<DataRow> rows = threeAccounts();
    for (DataRow& row : rows) {
      // The key is captured by value because the rows are moved into the model, while `calls` is
      // captured by reference and outlives the model.
      row.onEdit = [&calls, who, key = row.key] { calls.push_back(who + " edits " + key); };
      row.onDelete = [&calls, who, key = row.key] { calls.push_back(who + " deletes " + key); };
    }
    return rows;
  };
  EntryTableModel model;
  model.setEntries(nameAndAmount(), rowsCalling("first"));
  model.setEntries(nameAndAmount(), rowsCalling("second"));
  // Rows 1 and 2 hold b and c. Had the first set's callbacks been kept, these calls would record
  // "first" instead.
  model.entry(1).onEdit();
  model.entry(2).onDelete();
  EXPECT_EQ(calls, (std::vector<std::string>{"second edits b", "second deletes c"}));
}

}  // namespace
}  // namespace kestrova::ui
