/*
 * Checks how plan events become markers and how marker lists are ordered, filtered and reduced to
 * years. Two shared fixtures give the members u1 and u2 their retirement and claim years, and the
 * cases vary the users, the plan's years and the depletion. Most results are compared through
 * labels(), which makes one text of year and label, so a wrong order shows as plainly as a wrong
 * event.
 */
#include "app/shaping/chart_event_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::app {
namespace {

using engine::PlanMilestones;
using engine::SocialSecurityBenefits;
using engine::UserProfile;
using K = ChartEventKind;

std::vector<std::string> labels(const std::vector<ChartEventMarker>& markers) {
  std::vector<std::string> texts;
  for (const auto& marker : markers) texts.push_back(std::to_string(marker.year) + " " + marker.label);
  return texts;
}

// Three events meet in 2042, the claims of both members and the retirement of u2, which is what
// puts the order within a year to the test.
const PlanMilestones milestones{{{.userId = "u1", .retirementYear = 2040}, {.userId = "u2", .retirementYear = 2042}}};
const SocialSecurityBenefits benefits{{{.userId = "u1", .startYear = 2042, .annualAmount = 24'000},
                                       {.userId = "u2", .startYear = 2042, .annualAmount = 12'000}}};

// The names also pin displayName(): " Ada " loses its blanks and a blank name falls back to the
// id, "u2". In the second case Ada's claim comes before u2's retirement, since member order counts
// here and not kind.
TEST(ChartEventMarkersTest, LabelsCarryNamesOnlyForSeveralMembersAndEventsOfAYearKeepTheirOrder) {
  const struct {
    const char* label;
    std::vector<UserProfile> users;
    std::optional<int64_t> depletionYear;
    std::vector<std::string> expected;
  } cases[] = {
      {"one member", {{.id = "u1", .name = "Ada"}}, std::nullopt, {"2040 Retires", "2042 Social Security"}},
      {"two members, one without a name",
       {{.id = "u1", .name = " Ada "}, {.id = "u2", .name = "  "}},
       2042,
       {"2040 Ada retires", "2042 Ada claims Social Security", "2042 u2 retires", "2042 u2 claims Social Security",
        "2042 Runs out"}},
      {"a depletion before the start is left out",
       {{.id = "u1", .name = "Ada"}},
       2020,
       {"2040 Retires", "2042 Social Security"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(labels(planEventMarkers(2060, milestones, 2026, benefits, c.users, c.depletionYear)), c.expected);
  }
  // Leaves out the depletion year to use its default. The description names the member even in a
  // household of one, where the label does not.
  const auto markers = planEventMarkers(2060, milestones, 2026, benefits, {{.id = "u1", .name = "Ada"}});
  EXPECT_EQ(markers[0].description, "Ada retires");
  EXPECT_EQ(markers[0].tooltip(), "Ada retires 2040");
  EXPECT_EQ(markers[1].toString(), "ChartEventMarker(2042, Social Security)");
}

TEST(ChartEventMarkersTest, MarkersOutsideThePlanYearsOrWithoutEntriesAreLeftOut) {
  // u3 appears in neither fixture and must simply add nothing.
  const std::vector<UserProfile> users{{.id = "u1"}, {.id = "u3"}};
  // Tests both bounds: the retirement falls on the first plan year and the depletion on the last,
  // while the claim of 2042 is one year too late.
  EXPECT_EQ(labels(planEventMarkers(2041, milestones, 2040, benefits, users, 2041)),
            (std::vector<std::string>{"2040 u1 retires", "2041 Runs out"}));
  EXPECT_TRUE(planEventMarkers(2060, std::nullopt, 2026, std::nullopt, users).empty());
}

TEST(ChartEventMarkersTest, OrderingByKindAndFilteringByFlooredYears) {
  // Neither years nor kinds are in order here, and "b SS" stands before "a SS" so that a sort by
  // label would show.
  const std::vector<ChartEventMarker> markers{{2042, "Runs out", K::runOut, "Runs out"},
                                              {2042, "b SS", K::socialSecurity, ""},
                                              {2030, "a", K::retirement, ""},
                                              {2042, "b retires", K::retirement, ""},
                                              {2041, "c SS", K::socialSecurity, ""},
                                              {2042, "a SS", K::socialSecurity, ""}};

  // "b SS" stays ahead of "a SS": same year and same kind, so the given order decides.
  EXPECT_EQ(labels(orderedChartEvents(markers)), (std::vector<std::string>{"2030 a", "2041 c SS", "2042 b retires",
                                                                           "2042 b SS", "2042 a SS", "2042 Runs out"}));
  // The start floors to 2030 and keeps that year's marker; the end floors to 2041 and leaves 2042
  // out.
  EXPECT_EQ(labels(chartEventsInRange(markers, 2030.2, 2041.9)), (std::vector<std::string>{"2030 a", "2041 c SS"}));
  // The four markers of 2042 give one year.
  EXPECT_EQ(chartEventYears(markers), (std::vector<int64_t>{2030, 2041, 2042}));
}

}  // namespace
}  // namespace kestrova::app
