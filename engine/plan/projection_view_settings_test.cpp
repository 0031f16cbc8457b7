/*
 * Checks that a list left unset, a list set to empty and a list with entries stay three different
 * things, both when read from JSON and when written to it.
 */
#include "engine/plan/projection_view_settings.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

using Texts = std::vector<std::string>;

TEST(ProjectionViewSettingsTest, ReadsEachListByTheKindOfItsValue) {
  // Only the first case lacks the key and gives unset; the null just after it already counts as an
  // empty choice.
  const struct {
    const char* json;
    std::optional<Texts> fields;
  } cases[] = {
      {R"({})", std::nullopt},
      {R"({"selectedFields": null})", Texts{}},
      {R"({"selectedFields": "age"})", Texts{}},
      {R"({"selectedFields": {"a": 1}})", Texts{}},
      {R"({"selectedFields": []})", Texts{}},
      {R"({"selectedFields": ["a", 1, null, "b"]})", Texts{"a", "b"}},
  };
  for (const auto& c : cases) {
    const auto settings = ProjectionViewSettings::fromJson(Json::parse(c.json));
    EXPECT_EQ(settings.selectedFields, c.fields) << c.json;
    // The other key is absent throughout, so reading one list must not set its neighbour.
    EXPECT_EQ(settings.selectedUserAgeIds, std::nullopt) << c.json;
  }
  const auto ages = ProjectionViewSettings::fromJson(Json::parse(R"({"selectedUserAgeIds": ["u2", "u1"]})"));
  EXPECT_EQ(ages.selectedFields, std::nullopt);
  // The ids keep the order of the document and are not sorted.
  EXPECT_EQ(ages.selectedUserAgeIds, (Texts{"u2", "u1"}));
}

TEST(ProjectionViewSettingsTest, WritesOnlySetLists) {
  EXPECT_EQ(ProjectionViewSettings{}.toJson().dump(), "{}");
  // The empty list is written as [], and comparing the dumped text also fixes the order of the
  // keys.
  EXPECT_EQ((ProjectionViewSettings{Texts{}, Texts{"u1"}}).toJson().dump(),
            R"({"selectedFields":[],"selectedUserAgeIds":["u1"]})");
  EXPECT_EQ((ProjectionViewSettings{std::nullopt, Texts{"u1"}}).toJson().dump(), R"({"selectedUserAgeIds":["u1"]})");
}

}  // namespace
}  // namespace kestrova::engine
