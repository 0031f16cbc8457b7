/*
 * Checks the services that sit on top of the repositories, each test on its own in-memory
 * database. The settings tests cover how a preference and the settings row combine and that both
 * are undone together. Others cover which calendar day a snapshot counts for, and how diagnostics
 * travel from the plans service through the sink into a list. The last test needs no fixture, as
 * it builds a service without a database.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data/current_financial_state_service.h"
#include "app/data/debug_plan_load_diagnostic_sink.h"
#include "app/data/global_settings_service.h"
#include "app/data/plans_service.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/write_unit_test_support.h"
#include "engine/base/errors.h"
#include "engine/state/saving_account.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;
using engine::Json;

class DataServicesTest : public ::testing::Test {
 protected:
  TavorinDatabase db = TavorinDatabase::inMemory();
  LocalPreferencesRepository preferences{&db};
  GlobalSettingsService settings{&db};
};

TEST_F(DataServicesTest, AppearanceComesFromItsPreferenceOrIsTheDefault) {
  AppearanceSettings custom;
  custom.themeMode = AppThemeMode::dark;
  const GlobalSettings saved =
      GlobalSettings{}.copyWith({.appearance = custom, .successRateTarget = 0.8, .defaultPlanId = std::string("p1")});
  waitForTask(settings.saveSettings(saved));
  EXPECT_EQ(settings.loadSettings(), saved);

  // The settings row alone never brings an appearance back; nor does a preference that is no object.
  struct Case {
    const char* name;
    std::optional<Json> preference;
  };
  // nullopt stands for no row at all; the list is a row whose JSON has the wrong shape.
  for (const Case& c : std::vector<Case>{{"missing", std::nullopt}, {"a list", Json::array({1})}}) {
    SCOPED_TRACE(c.name);
    // Clears the row left by the save or by the previous case; the settings row stays, so 0.8 and
    // "p1" must still load.
    db.connection().exec("DELETE FROM local_preferences");
    if (c.preference) {
      db.connection().exec("INSERT INTO local_preferences VALUES ('appearance_settings', '" + c.preference->dump() +
                           "', 't')");
    }
    const GlobalSettings loaded = settings.loadSettings();
    EXPECT_EQ(loaded.appearance, AppearanceSettings{});
    EXPECT_EQ(loaded.successRateTarget, 0.8);
    EXPECT_EQ(loaded.defaultPlanId, "p1");
  }
}

TEST_F(DataServicesTest, SettingsAndAppearanceAreSavedTogetherOrNotAtAll) {
  waitForTask(settings.saveSettings(GlobalSettings{}.copyWith({.successRateTarget = 0.8})));
  EXPECT_THROW(waitForTask(db.writeUserData([&](UserDataWriteContext& unit) {
                 settings.saveSettings(unit, GlobalSettings{}.copyWith({.successRateTarget = 0.75}));
                 throw engine::StateError("later step failed");
                 // Never reached, but it gives the lambda its int return type.
                 return 0;
               })),
               engine::StateError);
  EXPECT_EQ(settings.loadSettings().successRateTarget, 0.8);
  // The one row comes from the first save, which stores an appearance even when it is the default.
  EXPECT_EQ(sql::testing::countRows(db.connection(), "SELECT count(*) FROM local_preferences"), 1);
}

TEST_F(DataServicesTest, SnapshotExistsForTheDatesOwnCalendarDay) {
  CurrentFinancialStateService service(&db);
  const DateTime lateEvening = DateTime::local(2026, 3, 1, 23, 30);
  // A state with four empty lists still gets a snapshot for its day.
  waitForTask(service.save(engine::CurrentFinancialState{lateEvening, {}, {}, {}, {}}));
  // In a zone west of UTC this instant is already 2 March in UTC; the day is still 1 March.
  EXPECT_TRUE(service.snapshotExistsForDay(DateTime::local(2026, 3, 1, 6, 0)));
  EXPECT_TRUE(service.snapshotExistsForDay(DateTime::utc(2026, 3, 1, 23, 59)));
  // Just one hour after the saved 23:30, but already the next calendar day.
  EXPECT_FALSE(service.snapshotExistsForDay(DateTime::local(2026, 3, 2, 0, 30)));
}

TEST_F(DataServicesTest, DiagnosticsReachTheListOnlyWhenTheSinkIsEnabled) {
  for (const bool enabled : {true, false}) {
    std::vector<PlanLoadDiagnostic> recorded;
    // Sink and list are made anew in each round, so the second count does not include the first
    // round's entries.
    PlansService plans(&db, std::make_shared<DebugPlanLoadDiagnosticSink>(
                                enabled, [&](const PlanLoadDiagnostic& d) { recorded.push_back(d); }));
    plans.recordDiagnostic({.planId = "p1", .message = "Repaired"});
    // A damaged stored plan reports through the same sink.
    db.connection().exec(
        "INSERT OR REPLACE INTO plans VALUES ('p2', NULL, 'Damaged', '[]', NULL, NULL, 't', 't', NULL, 'dirty', 1, "
        "NULL)");
    // The damaged plan is still returned, not dropped.
    EXPECT_EQ(plans.loadAll().size(), 1u);
    // Two entries: the one recorded directly and the one from loading 'p2'.
    EXPECT_EQ(recorded.size(), enabled ? 2u : 0u);
  }
}

TEST(DataServicesConstructionTest, AMissingDatabaseIsAnArgumentError) {
  try {
    GlobalSettingsService missing(nullptr);
    FAIL() << "built without a database";
  } catch (const engine::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Must not be null");
  }
}

}  // namespace
}  // namespace kestrova::app
