/*
 * Turns the projections and simulations of several scenarios into a headline, a detail line and a
 * tone. Each scenario is first reduced to a row. The verdict then takes the rows that have a
 * projection and compares success rates with the target when at least two were simulated,
 * otherwise the outcomes on the fixed-return path. The helpers work on pointers into the caller's
 * rows, and some dereference optionals unchecked because an earlier step has filtered the rows.
 */
#include "ui/text/plan_comparison.h"

#include <algorithm>

#include "app/shaping/formatting.h"
#include "engine/base/numbers.h"
#include "ui/text/projection_verdict.h"

namespace kestrova::ui {
namespace {

using app::Verdict;
using app::VerdictTone;

// The target is a fraction. Rounding matters: 0.29 * 100 is slightly under 29 in a double, and
// cutting off the decimals would print 28.
std::string wholePercent(double target) {
  return std::to_string(engine::roundToInt64(target * 100));
}

const PlanComparisonRow* earliestShortfall(const std::vector<const PlanComparisonRow*>& rows) {
  const PlanComparisonRow* earliest = nullptr;
  for (const PlanComparisonRow* row : rows) {
    const std::optional<int64_t> year = row->firstShortfallYear();
    if (!year) continue;
    // Strictly earlier, so the first row listed wins a tie.
    if (!earliest || *year < *earliest->firstShortfallYear()) earliest = row;
  }
  return earliest;
}

std::optional<std::string> spread(const std::vector<const PlanComparisonRow*>& rows) {
  std::vector<const PlanComparisonRow*> valued;
  for (const PlanComparisonRow* row : rows) {
    if (row->endingNetWorth) valued.push_back(row);
  }
  if (valued.size() < 2) return std::nullopt;
  // Highest ending value first. The sort is stable, so rows with equal values keep the caller's
  // order.
  std::stable_sort(valued.begin(), valued.end(), [](const PlanComparisonRow* a, const PlanComparisonRow* b) {
    return *a->endingNetWorth > *b->endingNetWorth;
  });
  const PlanComparisonRow& top = *valued.front();
  const PlanComparisonRow& bottom = *valued.back();
  const std::string gap = app::formatCurrencyCompact(*top.endingNetWorth - *bottom.endingNetWorth);
  // Compares the formatted amounts, not the numbers: a gap too small to show in compact form reads
  // as level.
  if (gap == app::formatCurrencyCompact(0)) return top.name + " and " + bottom.name + " end level";
  return top.name + " ends " + gap + " above " + bottom.name;
}

Verdict differenceVerdict(const std::vector<const PlanComparisonRow*>& ran) {
  std::vector<const PlanComparisonRow*> lasting;
  std::vector<const PlanComparisonRow*> shortRows;
  // Every row here has a projection, so one that doesn't last the horizon has a shortfall year.
  for (const PlanComparisonRow* row : ran) (row->lastsFullHorizon() ? lasting : shortRows).push_back(row);
  std::optional<std::string> shortfall;
  if (const PlanComparisonRow* earliest = earliestShortfall(shortRows)) {
    shortfall = "Earliest shortfall " + std::to_string(*earliest->firstShortfallYear()) + " in " + earliest->name;
  }
  if (!shortRows.empty() && lasting.empty()) {
    return {"Every scenario runs out early on this fixed-return path.", shortfall, VerdictTone::negative};
  }
  if (!shortRows.empty()) {
    const std::string headline =
        lasting.size() == 1 ? "Only " + lasting.front()->name + " lasts the full horizon on this fixed-return path."
                            : std::to_string(lasting.size()) + " of " + std::to_string(ran.size()) +
                                  " scenarios last the full horizon on this fixed-return path.";
    return {headline, shortfall, VerdictTone::caution};
  }
  int64_t latest = 0;
  for (const PlanComparisonRow* row : ran) latest = std::max(latest, row->horizonEndYear().value_or(latest));
  return {"Every scenario lasts through " + std::to_string(latest) + " on this fixed-return path.", spread(ran),
          VerdictTone::positive};
}

// Takes the list by value because it sorts it. Every row in it must have a success rate.
Verdict targetVerdict(std::vector<const PlanComparisonRow*> simulated, double target) {
  std::stable_sort(simulated.begin(), simulated.end(), [](const PlanComparisonRow* a, const PlanComparisonRow* b) {
    return *a->successRate > *b->successRate;
  });
  const auto clearing =
      static_cast<size_t>(std::count_if(simulated.begin(), simulated.end(), [target](const PlanComparisonRow* row) {
        // Meeting the target exactly counts as clearing it.
        return *row->successRate >= target;
      }));
  const PlanComparisonRow& best = *simulated.front();
  const std::string percent = wholePercent(target);
  if (clearing == 0) {
    return {"No simulated scenario clears your " + percent + "% target.",
            best.name + " comes closest at " + app::formatPercent(*best.successRate), VerdictTone::caution};
  }
  if (clearing == 1) {
    // The sort has put the one clearing row in front; index 1 exists because the caller passes two
    // rows or more.
    const PlanComparisonRow& second = *simulated[1];
    return {best.name + " is the only simulated scenario that clears your " + percent + "% target.",
            best.name + " " + app::formatPercent(*best.successRate) + " · " + second.name + " " +
                app::formatPercent(*second.successRate),
            VerdictTone::positive};
  }
  return {std::to_string(clearing) + " of " + std::to_string(simulated.size()) + " simulated scenarios clear your " +
              percent + "% target.",
          best.name + " is highest at " + app::formatPercent(*best.successRate), VerdictTone::positive};
}

}  // namespace

bool PlanComparisonRow::hasProjection() const {
  return projection && !projection->summaries.empty();
}

std::optional<int64_t> PlanComparisonRow::startYear() const {
  if (!hasProjection()) return std::nullopt;
  return projection->startDate.year();
}

std::optional<int64_t> PlanComparisonRow::horizonEndYear() const {
  if (!hasProjection()) return std::nullopt;
  return projection->endDate.year();
}

std::optional<int64_t> PlanComparisonRow::firstShortfallYear() const {
  if (!hasProjection() || projection->status != engine::PlanProjectionStatus::outOfFunds) return std::nullopt;
  if (projection->stoppedAt) return projection->stoppedAt->year();
  // Without a stop date, the start year of the last summarised period stands in. There is one, as
  // an empty list was ruled out above.
  return projection->summaries.back().period.start.year();
}

std::optional<int64_t> PlanComparisonRow::yearsCovered() const {
  if (!hasProjection()) return std::nullopt;
  // Both end years count: a start in 2030 and a shortfall in 2045 give 2045 - 2030 + 1 = 16.
  return firstShortfallYear().value_or(*horizonEndYear()) - *startYear() + 1;
}

// A row without a projection has no shortfall year either, so the missing year alone would not
// prove that it lasts.
bool PlanComparisonRow::lastsFullHorizon() const {
  return hasProjection() && !firstShortfallYear();
}

PlanComparisonRow planComparisonRow(std::string id, std::string name,
                                    std::shared_ptr<const engine::PlanProjectionRun> projection,
                                    const engine::SimulationResult* simulation, const DisplayValue& displayValue) {
  PlanComparisonRow row{.id = std::move(id), .name = std::move(name), .projection = std::move(projection)};
  // Reads the row's pointer, as the move above has emptied the parameter.
  if (row.projection && !row.projection->summaries.empty()) {
    const engine::ProjectionPeriodSummary& last = row.projection->summaries.back();
    row.endingNetWorth = displayValue(last, last.totalNetworth());
  }
  // With zero runs the rate stays unset, so the row counts as not simulated and not as a 0%
  // success.
  if (simulation && simulation->metrics.totalRuns != 0) row.successRate = simulation->metrics.successRate;
  return row;
}

Verdict planComparisonVerdict(const std::vector<PlanComparisonRow>& rows, double target) {
  std::vector<const PlanComparisonRow*> ran;
  for (const PlanComparisonRow& row : rows) {
    if (row.hasProjection()) ran.push_back(&row);
  }
  if (ran.empty()) return {"Working out how these scenarios compare…", std::nullopt, VerdictTone::neutral};
  // Goes by the number of rows given, not of those that ran: one projected scenario among several
  // still takes the comparison below.
  if (rows.size() == 1) return projectionVerdictFor(rows.front().endingNetWorth, *rows.front().projection);
  std::vector<const PlanComparisonRow*> simulated;
  for (const PlanComparisonRow* row : ran) {
    if (row->successRate) simulated.push_back(row);
  }
  // With three projected rows of which two are simulated, the target verdict speaks of those two
  // alone.
  if (simulated.size() < 2) return differenceVerdict(ran);
  return targetVerdict(std::move(simulated), target);
}

std::optional<std::string> planComparisonFootnote(const std::vector<PlanComparisonRow>& rows) {
  const auto projected = std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.hasProjection(); });
  if (rows.size() < 2 || projected == 0) return std::nullopt;
  const auto simulated =
      std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.hasProjection() && row.successRate; });
  if (simulated == 0) {
    return "These are single fixed-return paths. Run a simulation on a plan to compare how often each survives.";
  }
  // For example, 1 simulated of 3 projected gives this note; with 3 of 3 there is nothing to
  // qualify and no footnote.
  if (simulated < projected) {
    return std::to_string(simulated) + " of " + std::to_string(projected) +
           " scenarios have been simulated; the rest are compared on their fixed-return path only.";
  }
  return std::nullopt;
}

}  // namespace kestrova::ui
