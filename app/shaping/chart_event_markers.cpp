/*
 * Builds the event markers of the result charts and sorts, filters and reduces them to years.
 * planEventMarkers gathers the events member by member, drops those outside the plan and sorts by
 * year alone; orderedChartEvents applies the stricter order by year and kind. The functions share
 * no state and leave their callers' lists unchanged.
 */
#include "app/shaping/chart_event_markers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrova::app {

std::vector<ChartEventMarker> planEventMarkers(int64_t endYear, const std::optional<engine::PlanMilestones>& milestones,
                                               int64_t startYear,
                                               const std::optional<engine::SocialSecurityBenefits>& benefits,
                                               const std::vector<engine::UserProfile>& users,
                                               std::optional<int64_t> depletionYear) {
  const bool severalMembers = users.size() >= 2;
  std::vector<ChartEventMarker> markers;
  for (const engine::UserProfile& user : users) {
    const std::string name = user.displayName();
    // A member without a milestone entry, or one whose entry has no retirement year, gets no
    // retirement marker.
    if (const auto milestone = milestones ? milestones->forUser(user.id) : std::nullopt;
        milestone && milestone->retirementYear) {
      markers.push_back({*milestone->retirementYear, severalMembers ? name + " retires" : "Retires",
                         ChartEventKind::retirement, name + " retires"});
    }
    if (const auto benefit = benefits ? benefits->forUser(user.id) : std::nullopt) {
      markers.push_back({benefit->startYear, severalMembers ? name + " claims Social Security" : "Social Security",
                         ChartEventKind::socialSecurity, name + " claims Social Security"});
    }
  }
  // Added after all members, so the stable sort below leaves it last among the events of its year.
  if (depletionYear) markers.push_back({*depletionYear, "Runs out", ChartEventKind::runOut, "Runs out"});
  // Both ends belong to the plan: with 2040 to 2041, events of 2040 and 2041 stay and one of 2042
  // goes.
  std::erase_if(markers, [&](const auto& marker) { return marker.year < startYear || marker.year > endYear; });
  // Must be stable, as only years are compared: if the first member claims in 2042 and the second
  // retires then, the claim stays in front.
  std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a.year < b.year; });
  return markers;
}

std::vector<ChartEventMarker> orderedChartEvents(std::vector<ChartEventMarker> markers) {
  std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) {
    if (a.year != b.year) return a.year < b.year;
    // Follows the declaration order of ChartEventKind, so reordering the enumerators changes the
    // charts.
    return a.kind < b.kind;
  });
  return markers;
}

std::vector<ChartEventMarker> chartEventsInRange(const std::vector<ChartEventMarker>& markers, double start,
                                                 double end) {
  // Flooring the start keeps the year it falls in: 2030.2 to 2041.9 covers 2030 through 2041.
  const double first = std::floor(start);
  const double last = std::floor(end);
  std::vector<ChartEventMarker> inRange;
  std::copy_if(markers.begin(), markers.end(), std::back_inserter(inRange), [&](const auto& marker) {
    const auto year = static_cast<double>(marker.year);
    return year >= first && year <= last;
  });
  return inRange;
}

std::vector<int64_t> chartEventYears(const std::vector<ChartEventMarker>& markers) {
  // The set removes repeated years and sorts them in one go.
  std::set<int64_t> years;
  for (const auto& marker : markers) years.insert(marker.year);
  return {years.begin(), years.end()};
}

}  // namespace kestrova::app
