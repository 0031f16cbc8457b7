#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/plan_milestones.h"
#include "engine/plan/social_security_benefit.h"
#include "engine/state/user_profile.h"

namespace kestrova::app {

// What happens in a marked year; also the order of the events of one year on a chart.
enum class ChartEventKind { retirement, socialSecurity, runOut };

// A labelled event on the result charts.
struct ChartEventMarker {
  int64_t year = 0;
  // The short text of the chart badge.
  std::string label;
  ChartEventKind kind = ChartEventKind::retirement;
  std::string description;

  // The description followed by the year.
  std::string tooltip() const { return description + " " + std::to_string(year); }
  // "ChartEventMarker(2040, Retires)".
  std::string toString() const { return "ChartEventMarker(" + std::to_string(year) + ", " + label + ")"; }
  bool operator==(const ChartEventMarker&) const = default;
};

// Each member's retirement and Social Security claim, and the year the money runs out, within
// the plan's years, by year; events of one year keep the member order, retirement before the
// claim, running out last. Names appear in the labels only for a household of several members.
std::vector<ChartEventMarker> planEventMarkers(int64_t endYear, const std::optional<engine::PlanMilestones>& milestones,
                                               int64_t startYear,
                                               const std::optional<engine::SocialSecurityBenefits>& benefits,
                                               const std::vector<engine::UserProfile>& users,
                                               std::optional<int64_t> depletionYear = std::nullopt);

// By year, then by kind, then by their given order.
std::vector<ChartEventMarker> orderedChartEvents(std::vector<ChartEventMarker> markers);
// The markers from the year of floor(start) to the year of floor(end), in their order.
std::vector<ChartEventMarker> chartEventsInRange(const std::vector<ChartEventMarker>& markers, double start,
                                                 double end);
// The distinct years, ascending.
std::vector<int64_t> chartEventYears(const std::vector<ChartEventMarker>& markers);

}  // namespace kestrova::app
