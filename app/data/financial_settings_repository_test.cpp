/*
 * Runs the repository against an in-memory database with a clock the tests set by hand. Rows are
 * checked in two ways: through loadSettings, and through a direct read of the table that also
 * shows the bookkeeping columns. Rows a save would not produce, such as deleted or malformed ones,
 * are inserted directly, past the repository.
 */
#include "app/data/financial_settings_repository.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/store/sql/row_reader.h"
#include "app/store/sql/table_writes.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;
using engine::Json;
using engine::UserAccountContext;

std::shared_ptr<const UserAccountContext> household() {
  return std::make_shared<const UserAccountContext>(
      UserAccountContext{.users = {{.id = "u1", .name = "Ada", .birthYear = 1970, .birthMonth = 5}},
                         .primaryUserId = "u1",
                         .stateCode = "NY"});
}

class FinancialSettingsRepositoryTest : public ::testing::Test {
 protected:
  // The repository's clock reads this member at each call, so a test moves time by assigning to
  // it. The 125 milliseconds appear in the stored text as ".125Z".
  DateTime now = DateTime::utc(2025, 3, 1, 8, 15, 30, 125);
  // Declared before the repository, which keeps a reference to it: members are built in this order
  // and destroyed in reverse.
  TavorinDatabase db = TavorinDatabase::inMemory();
  FinancialSettingsRepository repository{&db, [this] { return now; }};

  // The dark "plum" appearance differs from the default, so a test would notice if it reached the
  // row.
  const GlobalSettings customised{.moneyDisplayMode = MoneyDisplayMode::todayMoney,
                                  .userContext = household(),
                                  .appearance = {"plum", AppThemeMode::dark, AppFontScale::large},
                                  .successRateTarget = 0.8,
                                  .defaultPlanId = "p2"};

  // Reads the first row whatever its id or deletion state, or nothing when the table is empty.
  std::optional<FinancialSetting> row() {
    sql::Statement statement =
        db.connection().prepare("SELECT " + sql::selectList(financialSettingsTable()) + " FROM financial_settings");
    if (!statement.step()) return std::nullopt;
    return FinancialSetting::read(sql::RowReader(statement));
  }
  void storeRawRow(const std::string& settingsJson, NullableText deletedAt = std::nullopt) {
    FinancialSettingsCompanion record =
        FinancialSettingsCompanion::insert(settingsJson, "2024-01-01T00:00:00.000Z", "2024-01-01T00:00:00.000Z");
    record.bookkeeping.deletedAt = deletedAt;
    // Starting at 5 tells an update of this row, which gives 6, from a fresh insert, which gives
    // 1.
    record.bookkeeping.version = 5;
    sql::insert(db.connection(), record.values());
  }
};

TEST_F(FinancialSettingsRepositoryTest, WithoutARowTheDefaultsLoad) {
  EXPECT_EQ(repository.loadSettings(), GlobalSettings{});
}

TEST_F(FinancialSettingsRepositoryTest, FirstSaveInsertsTheRowWithoutTheAppearance) {
  waitForTask(repository.saveSettings(customised));

  // On a first save both timestamps hold the same clock reading. The expected text is compared
  // exactly, key order included, with no "appearance" between the household and the target.
  EXPECT_EQ(row(), (FinancialSetting{.bookkeeping = {.localId = "financial_settings",
                                                     .createdAt = "2025-03-01T08:15:30.125Z",
                                                     .updatedAt = "2025-03-01T08:15:30.125Z",
                                                     .syncState = "dirty",
                                                     .version = 1},
                                     .settingsJson = R"({"moneyDisplayMode":"todayMoney","userContext":)" +
                                                     household()->toJson().dump() +
                                                     R"(,"successRateTarget":0.8,"defaultPlanId":"p2"})"}));
  const GlobalSettings loaded = repository.loadSettings();
  // The appearance is reset on the expected side because the row never held it. The comparison
  // goes through JSON since GlobalSettings compares households by pointer, and loading builds a
  // new household object.
  EXPECT_EQ(loaded.toJson(), customised.copyWith({.appearance = AppearanceSettings{}}).toJson());
}

TEST_F(FinancialSettingsRepositoryTest, LaterSaveUpdatesTheRowAndRaisesItsVersion) {
  // Saving plain defaults inserts the row at version 1, so the second save below has to take the
  // update path: the creation time stays in March, the update time moves to April and the version
  // becomes 2.
  waitForTask(repository.saveSettings({}));
  now = DateTime::utc(2025, 4, 1);
  waitForTask(repository.saveSettings(customised));

  const FinancialSetting stored = *row();
  EXPECT_EQ(stored.bookkeeping.createdAt, "2025-03-01T08:15:30.125Z");
  EXPECT_EQ(stored.bookkeeping.updatedAt, "2025-04-01T00:00:00.000Z");
  EXPECT_EQ(stored.bookkeeping.version, 2);
  EXPECT_EQ(repository.loadSettings().defaultPlanId, "p2");
}

TEST_F(FinancialSettingsRepositoryTest, ASoftDeletedRowLoadsAsTheDefaultsUntilASaveRevivesIt) {
  storeRawRow(R"({"moneyDisplayMode":"todayMoney"})", "2024-06-01T00:00:00.000Z");
  // The row's "todayMoney" is ignored while the deletion time is set; the defaults use
  // futureMoney.
  EXPECT_EQ(repository.loadSettings(), GlobalSettings{});

  waitForTask(repository.saveSettings(customised));
  const FinancialSetting revived = *row();
  // The update clears the deletion time on the same row instead of adding another, and the version
  // goes from 5 to 6.
  EXPECT_EQ(revived.bookkeeping.deletedAt, std::nullopt);
  EXPECT_EQ(revived.bookkeeping.syncState, "dirty");
  EXPECT_EQ(revived.bookkeeping.version, 6);
  EXPECT_EQ(repository.loadSettings().moneyDisplayMode, MoneyDisplayMode::todayMoney);
}

TEST_F(FinancialSettingsRepositoryTest, StoredJsonThatIsNotAnObjectLoadsAsTheDefaults) {
  storeRawRow("[]");
  EXPECT_EQ(repository.loadSettings(), GlobalSettings{});
}

TEST_F(FinancialSettingsRepositoryTest, StoredTextThatIsNotJsonFailsTheLoad) {
  // The text breaks off after the colon, so parsing itself fails; "[]" in the test above parses
  // and is only of the wrong kind.
  storeRawRow("{\"moneyDisplayMode\":");
  EXPECT_THROW(repository.loadSettings(), engine::FormatError);
}

TEST_F(FinancialSettingsRepositoryTest, AStoredHouseholdLoadsBack) {
  storeRawRow(Json{{"userContext", household()->toJson()}}.dump());
  const GlobalSettings loaded = repository.loadSettings();
  // Stops the test here when no household was read, as the next line dereferences the pointer.
  ASSERT_TRUE(loaded.userContext);
  EXPECT_EQ(*loaded.userContext, *household());
}

}  // namespace
}  // namespace kestrova::app
