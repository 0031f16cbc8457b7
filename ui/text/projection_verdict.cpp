/*
 * Words whether a run's money lasts to its horizon year. A run out of funds is tested first, so
 * one that stopped before completing a year gets a negative verdict and not the neutral prompt
 * meant for a run without periods. Other runs are positive, with the ending net worth as detail
 * when it is given.
 */
#include "ui/text/projection_verdict.h"

#include <string>

#include "app/shaping/formatting.h"

namespace kestrova::ui {
namespace {

// Prefers the recorded stop and falls back to the last period's start, since a period's end
// already lies in the next year. Absent when the run has neither.
std::optional<int64_t> stopYear(const engine::PlanProjectionRun& run) {
  if (run.stoppedAt) return run.stoppedAt->year();
  if (!run.summaries.empty()) return run.summaries.back().period.start.year();
  return std::nullopt;
}

std::string shortfallDetail(int64_t stop, int64_t horizon) {
  const int64_t yearsShort = horizon - stop;
  const std::string horizonText = std::to_string(horizon);
  // A stop in the horizon year gives 0 and this wording; 2064 against 2065 gives "1 year short".
  if (yearsShort < 1) return "just short of the " + horizonText + " horizon";
  return std::to_string(yearsShort) + (yearsShort == 1 ? " year" : " years") + " short of the " + horizonText +
         " horizon";
}

}  // namespace

app::Verdict projectionVerdictFor(std::optional<double> endingNetWorth, const engine::PlanProjectionRun& run) {
  using app::VerdictTone;
  const int64_t horizon = run.endDate.year();
  if (run.status == engine::PlanProjectionStatus::outOfFunds) {
    const auto stop = stopYear(run);
    if (!stop) {
      return {"Money runs out before the first year completes on this fixed-return path.", std::nullopt,
              VerdictTone::negative};
    }
    return {"Money runs out in " + std::to_string(*stop) + " on this fixed-return path.",
            shortfallDetail(*stop, horizon), VerdictTone::negative};
  }
  if (run.summaries.empty()) {
    return {"Run this plan to see whether the money lasts.", std::nullopt, VerdictTone::neutral};
  }
  std::optional<std::string> detail;
  if (endingNetWorth) detail = app::formatCurrencyCompact(*endingNetWorth) + " left at the end";
  return {"Money lasts through " + std::to_string(horizon) + " on this fixed-return path.", detail,
          VerdictTone::positive};
}

}  // namespace kestrova::ui
