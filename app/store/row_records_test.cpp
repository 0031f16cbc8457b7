/*
 * Checks what rows of several tables give as text and JSON, and when two rows are equal and hash
 * alike. Small builders make a fresh row for each call, so a test can change one field and compare
 * the result with an untouched row. The expected strings spell out the whole output, so a field
 * that is lost, renamed or moved out of column order fails the test.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/store/financial_history_tables.h"
#include "app/store/plan_tables.h"
#include "app/store/preference_tables.h"

namespace kestrova::app {
namespace {

// The two times differ, so a form that mixed up `createdAt` and `updatedAt` would show it.
const std::string created = "2030-01-01T00:00:00.000Z";
const std::string updated = "2030-01-02T08:30:00.000Z";

// A live row that has not been synchronised.
RowBookkeeping bookkeeping(const std::string& localId, int64_t version) {
  // Positional, in the order of the struct's fields: the three nulls are `remoteId`, `deletedAt`
  // and `lastSyncedAt`.
  return {localId, std::nullopt, created, updated, std::nullopt, "dirty", version, std::nullopt};
}

// `startDay` is set and `endDay` is null, so one row covers both states of a nullable day.
PlanRow plan() {
  return {bookkeeping("p1", 3), "Plan", "{}", "2030-01-01", std::nullopt};
}

// The totals agree with one another: 1250.5 + 3000.0 + 0.0 = 4250.5, and 4250.5 - 250.25 =
// 4000.25. All of them are exact in binary, so they print without stray digits.
FinancialSnapshotRow snapshot() {
  return {bookkeeping("s1", 1), "2030-01-01", "manual", "year end", 1250.5, 3000.0, 0.0, 4250.5, 250.25, 4000.25};
}

// The text is computed when the case is built, so rows of different types fit in one list.
struct TextFormCase {
  std::string textForm;
  std::string expected;
};

// Null prints as `null` but an empty string as nothing, which is why the `FinancialSetting` case
// ends in `lastSyncedAt: )`. Strings and stored JSON appear without added quotes or escapes.
// `CurrentFinancialStateRow` and `LocalPreference` lack the shared bookkeeping, so their text has
// no `localId` or `syncState`.
TEST(RowRecordTest, TextFormNamesTheRowThenEveryFieldInColumnOrder) {
  const std::vector<TextFormCase> cases = {
      {plan().textForm(),
       "PlanRow(localId: p1, remoteId: null, name: Plan, planJson: {}, startDay: 2030-01-01, endDay: null, "
       "createdAt: 2030-01-01T00:00:00.000Z, updatedAt: 2030-01-02T08:30:00.000Z, deletedAt: null, "
       "syncState: dirty, version: 3, lastSyncedAt: null)"},
      {SimulationSettingsRow{
           {"ss1", "r1", created, updated, updated, "deleted", 2, std::nullopt}, "p1", "{\"runs\":100}"}
           .textForm(),
       "SimulationSettingsRow(localId: ss1, remoteId: r1, planId: p1, settingsJson: {\"runs\":100}, "
       "createdAt: 2030-01-01T00:00:00.000Z, updatedAt: 2030-01-02T08:30:00.000Z, "
       "deletedAt: 2030-01-02T08:30:00.000Z, syncState: deleted, version: 2, lastSyncedAt: null)"},
      {FinancialSetting{{"financial_settings", std::nullopt, created, updated, std::nullopt, "dirty", 1, ""}, "{}"}
           .textForm(),
       "FinancialSetting(localId: financial_settings, remoteId: null, settingsJson: {}, "
       "createdAt: 2030-01-01T00:00:00.000Z, updatedAt: 2030-01-02T08:30:00.000Z, deletedAt: null, "
       "syncState: dirty, version: 1, lastSyncedAt: )"},
      {CurrentFinancialStateRow{"current", "s1", "2026-01-02", created, updated}.textForm(),
       "CurrentFinancialStateRow(id: current, snapshotId: s1, currentDay: 2026-01-02, "
       "createdAt: 2030-01-01T00:00:00.000Z, updatedAt: 2030-01-02T08:30:00.000Z)"},
      {FinancialEntity{bookkeeping("e1", 1), "cash_account", "Checking", "checking", "[\"u1\"]", "{}"}.textForm(),
       "FinancialEntity(localId: e1, remoteId: null, entityKind: cash_account, name: Checking, entityType: checking, "
       "ownerIdsJson: [\"u1\"], metadataJson: {}, createdAt: 2030-01-01T00:00:00.000Z, "
       "updatedAt: 2030-01-02T08:30:00.000Z, deletedAt: null, syncState: dirty, version: 1, lastSyncedAt: null)"},
      // The snapshot's record is named without its "Row" suffix; whole reals keep ".0".
      {snapshot().textForm(),
       "FinancialSnapshot(localId: s1, remoteId: null, snapshotDay: 2030-01-01, source: manual, note: year end, "
       "totalCash: 1250.5, totalInvestments: 3000.0, totalOtherAssets: 0.0, totalAssets: 4250.5, "
       "totalDebts: 250.25, netWorth: 4000.25, createdAt: 2030-01-01T00:00:00.000Z, "
       "updatedAt: 2030-01-02T08:30:00.000Z, deletedAt: null, syncState: dirty, version: 1, lastSyncedAt: null)"},
      // A real is written in full, never rounded to six places.
      {FinancialSnapshotItem{bookkeeping("i1", 1), "s1", "e1", "cash_account", "Checking", "checking", 0.1 + 0.2, "{}"}
           .textForm(),
       "FinancialSnapshotItem(localId: i1, remoteId: null, snapshotId: s1, entityId: e1, entityKind: cash_account, "
       "nameAtSnapshot: Checking, typeAtSnapshot: checking, value: 0.30000000000000004, metadataJson: {}, "
       "createdAt: 2030-01-01T00:00:00.000Z, updatedAt: 2030-01-02T08:30:00.000Z, deletedAt: null, "
       "syncState: dirty, version: 1, lastSyncedAt: null)"},
      {LocalPreference{"window_state", "{\"width\":800}", updated}.textForm(),
       "LocalPreference(key: window_state, valueJson: {\"width\":800}, updatedAt: 2030-01-02T08:30:00.000Z)"},
  };
  for (const TextFormCase& c : cases) EXPECT_EQ(c.textForm, c.expected);
}

TEST(RowRecordTest, JsonFormMapsFieldNamesToUnchangedValuesInColumnOrder) {
  // JSON kept in a column stays a string: `planJson` comes out as a quoted "{}", not as a nested
  // object.
  EXPECT_EQ(plan().toJson().dump(),
            "{\"localId\":\"p1\",\"remoteId\":null,\"name\":\"Plan\",\"planJson\":\"{}\",\"startDay\":\"2030-01-01\","
            "\"endDay\":null,\"createdAt\":\"2030-01-01T00:00:00.000Z\",\"updatedAt\":\"2030-01-02T08:30:00.000Z\","
            "\"deletedAt\":null,\"syncState\":\"dirty\",\"version\":3,\"lastSyncedAt\":null}");
  // Totals stay reals, even whole ones; the version stays an integer.
  EXPECT_EQ(snapshot().toJson().dump(),
            "{\"localId\":\"s1\",\"remoteId\":null,\"snapshotDay\":\"2030-01-01\",\"source\":\"manual\","
            "\"note\":\"year end\",\"totalCash\":1250.5,\"totalInvestments\":3000.0,\"totalOtherAssets\":0.0,"
            "\"totalAssets\":4250.5,\"totalDebts\":250.25,\"netWorth\":4000.25,"
            "\"createdAt\":\"2030-01-01T00:00:00.000Z\",\"updatedAt\":\"2030-01-02T08:30:00.000Z\","
            "\"deletedAt\":null,\"syncState\":\"dirty\",\"version\":1,\"lastSyncedAt\":null}");
}

TEST(RowRecordTest, EqualRowsHashAlike) {
  EXPECT_EQ(plan(), plan());
  EXPECT_EQ(plan().hash(), plan().hash());
  // Zero and negative zero are equal totals, so their rows must hash alike too.
  FinancialSnapshotRow negativeZero = snapshot();
  // -0.0 == 0.0 holds although the sign bits differ, so a hash over the raw bits would tell these
  // rows apart.
  negativeZero.totalOtherAssets = -0.0;
  EXPECT_EQ(negativeZero, snapshot());
  EXPECT_EQ(negativeZero.hash(), snapshot().hash());
}

// `name` goes into the failure trace; `change` edits a copy of the plan in place.
struct ChangeCase {
  std::string name;
  std::function<void(PlanRow&)> change;
};

// The swap and the move put the same values into other fields, so a hash that ignored position
// would miss them. Unequal rows may in general share a hash; these cases only require that such
// near neighbours do not.
TEST(RowRecordTest, RowsThatDifferInOneFieldAreUnequalAndHashApart) {
  const std::vector<ChangeCase> cases = {
      {"remoteId empty instead of null", [](PlanRow& row) { row.bookkeeping.remoteId = ""; }},
      {"version one higher", [](PlanRow& row) { row.bookkeeping.version = 4; }},
      {"createdAt and updatedAt swapped",
       [](PlanRow& row) { std::swap(row.bookkeeping.createdAt, row.bookkeeping.updatedAt); }},
      {"start day moved to the end day",
       [](PlanRow& row) {
         // The day is copied before it is cleared; the other order would leave both days null.
         row.endDay = row.startDay;
         row.startDay = std::nullopt;
       }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh row per case keeps the changes from adding up.
    PlanRow changed = plan();
    c.change(changed);
    EXPECT_NE(changed, plan());
    EXPECT_NE(changed.hash(), plan().hash());
  }
  FinancialSnapshotRow changedTotal = snapshot();
  // 250.25 becomes 250.5, so a real column is shown to count in equality and hash as well.
  changedTotal.totalDebts = 250.5;
  EXPECT_NE(changedTotal, snapshot());
  EXPECT_NE(changedTotal.hash(), snapshot().hash());
}

}  // namespace
}  // namespace kestrova::app
