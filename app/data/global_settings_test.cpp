/*
 * Checks the settings and appearance types on their own, without a database. Most cases start from
 * one document with every field set, change a single key and compare the text written after
 * reading it back, so both the changed field and the untouched ones are covered. The remaining
 * tests pin down the target's range, the rounding of percentages, comparison of households by
 * pointer and the precedence of clear flags.
 */
#include "app/data/global_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using engine::Json;
using engine::UserAccountContext;

// Builds a new object at each call: two results are equal in content but are different pointers,
// which the identity tests depend on.
std::shared_ptr<const UserAccountContext> household() {
  return std::make_shared<const UserAccountContext>(
      UserAccountContext{.users = {{.id = "u1", .name = "Ada", .birthYear = 1970, .birthMonth = 5}},
                         .primaryUserId = "u1",
                         .stateCode = "NY",
                         .localityCode = "NY-NYC"});
}

// Every field away from its default, as written.
Json fullDocument() {
  // The keys stand in the order toJson writes them, because the round trip compares dumped text.
  return {{"moneyDisplayMode", "todayMoney"},
          {"userContext", household()->toJson()},
          {"appearance", {{"colorPresetId", "plum"}, {"themeMode", "dark"}, {"fontScale", "large"}}},
          {"successRateTarget", 0.8},
          {"defaultPlanId", "p2"}};
}

TEST(GlobalSettingsTest, EmptyObjectReadsAsTheDefaultsAndWritesTheirDocument) {
  const GlobalSettings settings = GlobalSettings::fromJson(Json::object());
  EXPECT_EQ(settings, GlobalSettings{});
  // The household and the default plan are unset here, so their keys are missing altogether rather
  // than written as null.
  EXPECT_EQ(settings.toJson().dump(),
            R"({"moneyDisplayMode":"futureMoney","appearance":{"colorPresetId":"teal","themeMode":"light",)"
            R"("fontScale":"regular"},"successRateTarget":0.9})");
}

TEST(GlobalSettingsTest, FullDocumentRoundTrips) {
  const GlobalSettings settings = GlobalSettings::fromJson(fullDocument());
  // Guards the dereference below; the pointers themselves would differ, so the contents are
  // compared.
  ASSERT_TRUE(settings.userContext);
  EXPECT_EQ(*settings.userContext, *household());
  EXPECT_EQ(settings.toJson().dump(), fullDocument().dump());
}

struct FallbackCase {
  std::string key;
  Json stored;
  // What the written document holds under the key afterwards; discarded means the key is gone.
  Json written;
};

TEST(GlobalSettingsTest, AnUnusableFieldFallsBackAndTheOthersStay) {
  // A discarded value cannot come from a valid document, so it can mark "no key" without clashing
  // with a stored null.
  const Json absent = Json::value_t::discarded;
  const Json defaultAppearance = AppearanceSettings{}.toJson();
  // Covers the wrong JSON kind as well as the right kind with an unknown value: "TodayMoney" fails
  // on its capital letter alone, and the empty plan id is a text yet not a usable one.
  const std::vector<FallbackCase> cases{
      {"moneyDisplayMode", "TodayMoney", "futureMoney"},
      {"moneyDisplayMode", 1, "futureMoney"},
      {"userContext", "household", absent},
      {"userContext", Json::array(), absent},
      {"appearance", "dark", defaultAppearance},
      {"successRateTarget", "0.95", 0.9},
      {"successRateTarget", nullptr, 0.9},
      {"defaultPlanId", "", absent},
      {"defaultPlanId", 7, absent},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.stored.dump());
    Json document = fullDocument();
    // Assigning to an existing key leaves it in its place, so the dumped texts still line up when
    // compared.
    document[c.key] = c.stored;
    Json expected = fullDocument();
    if (c.written.is_discarded()) {
      // For example, a stored plan id of 7 must vanish from the output, while the household,
      // appearance, mode and target stay as they were.
      expected.erase(c.key);
    } else {
      expected[c.key] = c.written;
    }
    EXPECT_EQ(GlobalSettings::fromJson(document).toJson().dump(), expected.dump());
  }
}

TEST(GlobalSettingsTest, AHouseholdTheHouseholdReaderRejectsFailsTheRead) {
  struct Case {
    const char* household;
    const char* message;
  };
  // Both households are objects and so pass the settings reader's own check; the error comes from
  // the household reader, once for the list and once for an element in it.
  for (const Case& c : std::vector<Case>{{R"({"users": "Ada"})", "userContext.users must be an array."},
                                         {R"({"users": [1]})", "userContext.users[] must be an object."}}) {
    try {
      GlobalSettings::fromJson({{"userContext", Json::parse(c.household)}});
      // Reached only when nothing was thrown, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "read " << c.household;
    } catch (const engine::FormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(GlobalSettingsTest, SuccessRateTargetIsClampedToSeventyToOneHundredPercent) {
  struct Case {
    Json stored;
    double target;
  };
  // Values outside the range move to the nearer bound, values on or inside it stay, and what is
  // not a usable number gives 0.9. The 95 shows that a percentage is not converted: it is simply
  // above 1.0.
  for (const Case& c : std::vector<Case>{{0.5, 0.7},
                                         {1.2, 1.0},
                                         {95, 1.0},
                                         {0.85, 0.85},
                                         {0.7, 0.7},
                                         {"0.95", 0.9},
                                         {nullptr, 0.9},
                                         {std::numeric_limits<double>::quiet_NaN(), 0.9}}) {
    SCOPED_TRACE(c.stored.dump());
    EXPECT_EQ(GlobalSettings::normalizeSuccessRateTarget(c.stored), c.target);
    // The same value read through a whole document must agree, which shows that fromJson applies
    // the normalisation.
    EXPECT_EQ(GlobalSettings::fromJson({{"successRateTarget", c.stored}}).successRateTarget, c.target);
  }
}

TEST(GlobalSettingsTest, SuccessRatePercentRoundsHalfAwayFromZero) {
  for (const auto& [fraction, percent] :
       std::vector<std::pair<double, int64_t>>{{0.9, 90}, {0.7, 70}, {1.0, 100}, {0.125, 13}, {-0.125, -13}}) {
    EXPECT_EQ(GlobalSettings::successRatePercent(fraction), percent) << fraction;
  }
}

TEST(GlobalSettingsTest, HouseholdsAreComparedByIdentity) {
  const auto shared = household();
  EXPECT_EQ(GlobalSettings{.userContext = shared}, GlobalSettings{.userContext = shared});
  // Same content in two separate objects counts as unequal.
  EXPECT_NE(GlobalSettings{.userContext = shared}, GlobalSettings{.userContext = household()});
}

TEST(GlobalSettingsTest, CopyWithKeepsWhatItIsNotGivenAndAClearFlagWins) {
  const GlobalSettings stored = GlobalSettings::fromJson(fullDocument());

  // Each clear flag comes with a new value for the same field, so the test shows which of the two
  // wins.
  const GlobalSettings cleared = stored.copyWith(
      {.userContext = household(), .clearUserContext = true, .defaultPlanId = "p3", .clearDefaultPlanId = true});
  EXPECT_EQ(cleared.userContext, nullptr);
  EXPECT_EQ(cleared.defaultPlanId, std::nullopt);
  EXPECT_EQ(cleared.appearance, stored.appearance);
  EXPECT_EQ(cleared.moneyDisplayMode, MoneyDisplayMode::todayMoney);

  // The target is the caller's to normalise.
  const GlobalSettings changed = stored.copyWith({.successRateTarget = 0.5, .defaultPlanId = "p3"});
  // Below the lowest target of 0.7 and still kept, as copying does not clamp.
  EXPECT_EQ(changed.successRateTarget, 0.5);
  EXPECT_EQ(changed.defaultPlanId, "p3");
  // Equal pointers: the copy shares the household object with the original.
  EXPECT_EQ(changed.userContext, stored.userContext);
}

TEST(AppearanceSettingsTest, UnusableValuesTakeTheirDefaults) {
  struct Case {
    const char* stored;
    AppearanceSettings read;
  };
  // An unusable value costs only its own field: in the second case the empty preset falls back
  // while the dark theme is kept. Names are matched by exact case, so "Dark" is not a theme.
  const std::vector<Case> cases{
      {R"({})", {}},
      {R"({"colorPresetId": "", "themeMode": "dark"})", {.themeMode = AppThemeMode::dark}},
      {R"({"colorPresetId": 5, "themeMode": "Dark", "fontScale": "huge"})", {}},
      {R"({"colorPresetId": null, "themeMode": null, "fontScale": 2})", {}},
      {R"({"colorPresetId": "plum", "themeMode": "system", "fontScale": "extraLarge"})",
       {"plum", AppThemeMode::system, AppFontScale::extraLarge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(AppearanceSettings::fromJson(Json::parse(c.stored)), c.read);
  }
}

TEST(AppearanceSettingsTest, CopyWithReplacesOnlyWhatItIsGiven) {
  const AppearanceSettings plum{"plum", AppThemeMode::dark, AppFontScale::small};
  // Only the font scale changes from small to large; the dump below shows that the original was
  // left alone.
  EXPECT_EQ(plum.copyWith({.fontScale = AppFontScale::large}),
            (AppearanceSettings{"plum", AppThemeMode::dark, AppFontScale::large}));
  EXPECT_EQ(plum.toJson().dump(), R"({"colorPresetId":"plum","themeMode":"dark","fontScale":"small"})");
}

}  // namespace
}  // namespace kestrova::app
