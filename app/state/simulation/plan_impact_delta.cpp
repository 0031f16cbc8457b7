/*
 * Turns the results of a saved and a draft plan into the rows of an impact comparison. A
 * projection run or a simulation result is first reduced to a snapshot of plain figures, and
 * buildImpactDeltas then pairs two snapshots into four projection rows followed by two simulation
 * rows. Rows are built as if both runs had succeeded, and failures are laid over them afterwards.
 * Loading rows and rows of a comparison that failed as a whole need no snapshot and come from the
 * metric lists alone.
 */
#include "app/state/simulation/plan_impact_delta.h"

#include <utility>

#include "engine/api/legacy_value_calculator.h"
#include "engine/base/numbers.h"

namespace kestrova::app {

namespace {

using Id = PlanImpactMetricId;
using Status = PlanImpactMetricStatus;

// These lists must keep the order and the split that buildImpactDeltas uses, four projection rows
// and two simulation rows, so that a placeholder stands at the same position as the row that
// replaces it.
constexpr Id projectionMetrics[] = {Id::endNetWorth, Id::totalTaxesPaid, Id::legacyValue, Id::projectionSurvival};
constexpr Id simulationMetrics[] = {Id::simulationSuccessRate, Id::medianSimulationFinalNetWorth};

std::string labelOf(Id id) {
  switch (id) {
    case Id::endNetWorth: return "End net worth";
    case Id::totalTaxesPaid: return "Total taxes paid";
    case Id::legacyValue: return "Legacy value";
    case Id::projectionSurvival: return "Projection status";
    case Id::simulationSuccessRate: return "Simulation success";
    case Id::medianSimulationFinalNetWorth: return "Median simulation net worth";
  }
  // Reached only by a value that is none of the enumerators; the switch has no default.
  return {};
}

// Today's money from future money at an inflation index; undivided at an index of 0.
double inToday(double amount, double relativeInflationIndex) {
  // An index of 1.25 turns 500 of future money into 400 of today's. An index of 0 would otherwise
  // divide by zero.
  return relativeInflationIndex == 0 ? amount : amount / relativeInflationIndex;
}

// A row without figures: both sides show the same text for the status, and the values and the
// delta stay empty.
PlanImpactMetricDelta statusDelta(Id id, Status status, std::optional<std::string> message) {
  const auto text = [status]() -> std::string {
    switch (status) {
      case Status::loading: return "--";
      case Status::available: return "No change";
      case Status::unavailable: return "Unavailable";
      case Status::failed: return "Failed";
    }
    return {};
  }();
  return {.id = id,
          .label = labelOf(id),
          .status = status,
          .savedText = text,
          .draftText = text,
          .message = std::move(message)};
}

// The delta and both texts come from today's money only; the future amounts are carried along
// unchanged. Saved 100 and draft 130 give a delta of 30, so a positive delta means that the draft
// is higher, not that it is better: for taxes it means more tax.
PlanImpactMetricDelta numericDelta(Id id, std::optional<double> savedFuture, std::optional<double> draftFuture,
                                   double saved, double draft) {
  return {.id = id,
          .label = labelOf(id),
          .status = Status::available,
          .savedValue = saved,
          .draftValue = draft,
          .delta = draft - saved,
          .savedFutureValue = savedFuture,
          .draftFutureValue = draftFuture,
          .savedText = engine::doubleText(saved),
          .draftText = engine::doubleText(draft)};
}

// Outcomes have no numeric distance, so the delta is 0 when they agree and empty when they differ.
// The values stay empty too, which leaves the texts to carry the result.
PlanImpactMetricDelta survivalDelta(bool saved, bool draft) {
  const auto text = [](bool survives) { return std::string(survives ? "Survives" : "Runs out"); };
  return {.id = Id::projectionSurvival,
          .label = labelOf(Id::projectionSurvival),
          .status = Status::available,
          .delta = saved == draft ? std::optional(0.0) : std::nullopt,
          .savedText = text(saved),
          .draftText = text(draft)};
}

// Why one side's rows are failed; none when both runs succeeded.
std::optional<std::string> comparisonMessage(bool savedFailed, bool draftFailed) {
  if (savedFailed && draftFailed) return "Saved and updated plan comparisons are unavailable. Please try again.";
  if (savedFailed) return "The saved plan comparison is unavailable. Please try again.";
  if (draftFailed) return "The updated plan comparison is unavailable. Please try again.";
  return std::nullopt;
}

// A missing entry is found as null and reads as 0, so callers that must tell a missing median from
// a median of 0 check contains first.
double percentileOrZero(const engine::OrderedMap<std::string, double>& percentiles) {
  const double* median = percentiles.find("50");
  return median ? *median : 0;
}

template <std::size_t N>
PlanImpactDeltas rowsWithStatus(const Id (&ids)[N], Status status, const std::optional<std::string>& message) {
  PlanImpactDeltas rows;
  for (const Id id : ids) rows.push_back(statusDelta(id, status, message));
  return rows;
}

// A row of a comparison one of whose runs failed: failed, with the message, and without the
// figures of the side that failed. The other side keeps its figures, so that a saved plan that
// projects is not shown as failed because the draft did not.
PlanImpactMetricDelta withFailedSides(PlanImpactMetricDelta row, bool savedFailed, bool draftFailed,
                                      std::string message) {
  row.status = Status::failed;
  // A difference needs both sides, so it goes even when only one of them failed.
  row.delta = std::nullopt;
  row.message = std::move(message);
  const auto fail = [](std::optional<double>& value, std::optional<double>& future, std::optional<std::string>& text) {
    value = std::nullopt;
    future = std::nullopt;
    text = "Failed";
  };
  // The two checks are independent: with both sides failed, both lose their figures, and with one
  // failed, the other's values and text stay as they were built.
  if (savedFailed) fail(row.savedValue, row.savedFutureValue, row.savedText);
  if (draftFailed) fail(row.draftValue, row.draftFutureValue, row.draftText);
  return row;
}

}  // namespace

// The two metrics left out are survival, which has no figure, and the success rate, which is a
// plain rate.
bool isMoneyMetric(PlanImpactMetricId id) {
  return id == Id::endNetWorth || id == Id::totalTaxesPaid || id == Id::legacyValue ||
         id == Id::medianSimulationFinalNetWorth;
}

PlanImpactSnapshot projectionImpactSnapshot(const engine::PlanProjectionRun& run,
                                            const std::optional<std::string>& taxRulePackFolder) {
  PlanImpactSnapshot snapshot;
  snapshot.finalNetWorthInflationAdjusted = run.finalNetWorthInflationAdjusted();
  snapshot.finalNetWorth = run.finalNetWorth();
  for (const auto& summary : run.summaries) {
    const double taxes = summary.totalTaxesPaid();
    snapshot.totalTaxesPaid += taxes;
    // Each summary is deflated by its own index before it is added. Taxes of 100 at index 1 and
    // 110 at index 1.1 sum to 210 in future money and 200 in today's; dividing the total by one
    // index would give another result.
    snapshot.totalTaxesPaidInflationAdjusted += inToday(taxes, summary.relativeInflationIndex);
  }
  // Without final balances or a folder both legacy values stay 0, and their row still counts as
  // available.
  if (run.finalFinancialSnapshot && taxRulePackFolder) {
    snapshot.legacyValue = engine::LegacyValueCalculator::estimate(run, *taxRulePackFolder).netOfTaxLegacyValue;
    // The legacy value belongs to the end of the run, so the last summary's index deflates it.
    // With no summaries the index is 0, which inToday takes as no division.
    const double lastIndex = run.summaries.empty() ? 0 : run.summaries.back().relativeInflationIndex;
    snapshot.legacyValueInflationAdjusted = inToday(snapshot.legacyValue, lastIndex);
  }
  snapshot.projectionSurvives = run.isSuccessRun();
  return snapshot;
}

PlanImpactSnapshot simulationImpactSnapshot(const engine::SimulationResult& result) {
  PlanImpactSnapshot snapshot;
  snapshot.simulationSuccessRate = result.metrics.successRate;
  const auto& nominal = result.metrics.finalNetWorthPercentiles;
  const auto& adjusted = result.metrics.finalNetWorthInflationAdjustedPercentiles;
  // Prefers the adjusted median and falls back to the nominal one, so with only a nominal median
  // of 700 both fields become 700. With neither, both are 0.
  snapshot.medianFinalNetWorthInflationAdjusted =
      adjusted.contains("50") ? percentileOrZero(adjusted) : percentileOrZero(nominal);
  // Must follow the assignment above, because it falls back to the field just set.
  snapshot.medianFinalNetWorth =
      nominal.contains("50") ? percentileOrZero(nominal) : snapshot.medianFinalNetWorthInflationAdjusted;
  return snapshot;
}

PlanImpactDeltas buildImpactDeltas(const PlanImpactSnapshot& saved, const PlanImpactSnapshot& draft,
                                   PlanImpactFailures failures) {
  // The order of these rows is a contract: callers pick them by position and cut the list after
  // the fourth.
  PlanImpactDeltas projection{
      numericDelta(Id::endNetWorth, saved.finalNetWorth, draft.finalNetWorth, saved.finalNetWorthInflationAdjusted,
                   draft.finalNetWorthInflationAdjusted),
      numericDelta(Id::totalTaxesPaid, saved.totalTaxesPaid, draft.totalTaxesPaid,
                   saved.totalTaxesPaidInflationAdjusted, draft.totalTaxesPaidInflationAdjusted),
      numericDelta(Id::legacyValue, saved.legacyValue, draft.legacyValue, saved.legacyValueInflationAdjusted,
                   draft.legacyValueInflationAdjusted),
      survivalDelta(saved.projectionSurvives, draft.projectionSurvives)};
  PlanImpactDeltas simulation{
      numericDelta(Id::simulationSuccessRate, std::nullopt, std::nullopt, saved.simulationSuccessRate,
                   draft.simulationSuccessRate),
      numericDelta(Id::medianSimulationFinalNetWorth, saved.medianFinalNetWorth, draft.medianFinalNetWorth,
                   saved.medianFinalNetWorthInflationAdjusted, draft.medianFinalNetWorthInflationAdjusted)};
  // Applied to each comparison on its own, so a failed projection leaves the simulation rows
  // available. With no failure there is no message, and the rows are left alone.
  const auto failSides = [](PlanImpactDeltas& rows, bool savedFailed, bool draftFailed) {
    const std::optional<std::string> message = comparisonMessage(savedFailed, draftFailed);
    if (!message) return;
    // The row is moved into the by-value parameter and the changed row is assigned back to the
    // same place.
    for (auto& row : rows) row = withFailedSides(std::move(row), savedFailed, draftFailed, *message);
  };
  failSides(projection, failures.savedProjection, failures.draftProjection);
  failSides(simulation, failures.savedSimulation, failures.draftSimulation);
  projection.insert(projection.end(), simulation.begin(), simulation.end());
  return projection;
}

PlanImpactDeltas loadingProjectionImpactDeltas() {
  return rowsWithStatus(projectionMetrics, Status::loading, std::nullopt);
}

PlanImpactDeltas loadingSimulationImpactDeltas() {
  return rowsWithStatus(simulationMetrics, Status::loading, std::nullopt);
}

PlanImpactDeltas failedProjectionImpactDeltas() {
  // One message for the comparison as a whole, unlike the messages of comparisonMessage, which
  // name the side that failed.
  return rowsWithStatus(projectionMetrics, Status::failed,
                        std::string("Projection comparison is unavailable. Please try again."));
}

PlanImpactDeltas failedSimulationImpactDeltas() {
  return rowsWithStatus(simulationMetrics, Status::failed,
                        std::string("Simulation comparison is unavailable. Please try again."));
}

}  // namespace kestrova::app
