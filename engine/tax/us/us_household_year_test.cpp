#include "engine/tax/us/us_household_year.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/json.h"

namespace kestrova::engine {
namespace {

std::optional<UserAccountContext> parsedHousehold(const char* json) {
  return UserAccountContext::fromJson(Json::parse(json));
}

TEST(UsHouseholdYearTest, CountsTheMembersAtLeastEachAgeAtTheYearsEnd) {
  // Alex (born 1940) and Sam (born 1945); from 2032 Sam alone.
  const std::optional<UserAccountContext> couple = parsedHousehold(
      R"({"users": [{"id": "alex", "birthYear": 1940}, {"id": "sam", "birthYear": 1945}], "primaryUserId": "alex"})");
  const std::optional<UserAccountContext> samAlone =
      parsedHousehold(R"({"users": [{"id": "sam", "birthYear": 1945}]})");
  struct Case {
    const std::optional<UserAccountContext>& household;
    int64_t year;
    int64_t age;
    double count;
  };
  const Case cases[] = {{couple, 2026, 0, 2.0},    {couple, 2026, 81, 2.0},   {couple, 2026, 82, 1.0},
                        {couple, 2026, 86, 1.0},   {couple, 2026, 87, 0.0},   {couple, 2031, 86, 2.0},
                        {couple, 2031, 91, 1.0},   {couple, 2031, 92, 0.0},   {samAlone, 2032, 0, 1.0},
                        {samAlone, 2032, 87, 1.0}, {samAlone, 2032, 88, 0.0}, {samAlone, 2040, 95, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " at " + std::to_string(c.age));
    const auto figures = UsHouseholdYear::of(c.household, c.year);
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->year, c.year);
    EXPECT_EQ(figures->ageCounts.at(c.age), c.count);
    EXPECT_EQ(*figures->factAgeCounts->find(c.age), c.count);
  }
}

}  // namespace
}  // namespace kestrova::engine
