#include "app/data/local_preferences_repository.h"

#include <gtest/gtest.h>

#include <string>

#include "app/store/preference_tables.h"
#include "app/store/sql/row_reader.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/table_writes.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;
using engine::Json;

class LocalPreferencesRepositoryTest : public ::testing::Test {
 protected:
  DateTime now = DateTime::utc(2025, 3, 1, 8, 15, 30, 125);
  TavorinDatabase db = TavorinDatabase::inMemory();
  LocalPreferencesRepository repository{&db, [this] { return now; }};

  std::optional<LocalPreference> row(const std::string& key) {
    sql::Statement statement = db.connection().prepare("SELECT " + sql::selectList(localPreferencesTable()) +
                                                       " FROM local_preferences WHERE key = ?");
    statement.bind(1, key);
    if (!statement.step()) return std::nullopt;
    return LocalPreference::read(sql::RowReader(statement));
  }
  void storeRawValue(const std::string& key, const std::string& valueJson) {
    sql::insert(db.connection(),
                LocalPreferencesCompanion::insert(key, valueJson, "2024-01-01T00:00:00.000Z").values());
  }
  int64_t rowCount() { return sql::testing::countRows(db.connection(), "SELECT count(*) FROM local_preferences"); }
};

TEST_F(LocalPreferencesRepositoryTest, AKeyNeverWrittenHasNoValue) {
  EXPECT_EQ(repository.getJson("window_state"), std::nullopt);
}

TEST_F(LocalPreferencesRepositoryTest, SetJsonStoresCompactJsonWithTheTimeOfTheWrite) {
  const Json window = {{"x", 10}, {"y", 20}, {"maximized", false}};
  waitForTask(repository.setJson("window_state", window));

  EXPECT_EQ(row("window_state"),
            (LocalPreference{"window_state", R"({"x":10,"y":20,"maximized":false})", "2025-03-01T08:15:30.125Z"}));
  EXPECT_EQ(repository.getJson("window_state"), window);
}

TEST_F(LocalPreferencesRepositoryTest, SettingAKeyAgainKeepsOneRowWithTheLastValue) {
  waitForTask(repository.setJson("appearance_settings", {{"themeMode", "light"}}));
  now = DateTime::utc(2025, 4, 1);
  waitForTask(repository.setJson("appearance_settings", {{"themeMode", "dark"}}));

  EXPECT_EQ(rowCount(), 1);
  EXPECT_EQ(row("appearance_settings"),
            (LocalPreference{"appearance_settings", R"({"themeMode":"dark"})", "2025-04-01T00:00:00.000Z"}));
}

TEST_F(LocalPreferencesRepositoryTest, GetJsonReturnsWhateverJsonIsStored) {
  storeRawValue("list", "[1, 2]");
  storeRawValue("text", R"("dark")");
  storeRawValue("broken", "{not json");
  EXPECT_EQ(repository.getJson("list"), Json::array({1, 2}));
  EXPECT_EQ(repository.getJson("text"), Json("dark"));
  EXPECT_THROW(repository.getJson("broken"), engine::FormatError);
}

TEST_F(LocalPreferencesRepositoryTest, OnlyObjectsAreStored) {
  EXPECT_THROW(waitForTask(repository.setJson("window_state", Json::array({1, 2}))), engine::ArgumentError);
  EXPECT_EQ(rowCount(), 0);
}

}  // namespace
}  // namespace kestrova::app
