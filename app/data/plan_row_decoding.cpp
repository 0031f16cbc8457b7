#include "app/data/plan_row_decoding.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/data/row_time_texts.h"
#include "engine/base/json_document.h"
#include "engine/base/text.h"
#include "engine/plan/assumption_marshaller.h"

namespace kestrova::app {

using engine::DateTime;
using engine::FinancialPlan;

namespace {

// The recovered window stays inside the calendar: a start no later than 1 January of the last
// year that has a 31 December, an end thirty years on or at that 31 December.
DateTime clampedRecoveryStart(const DateTime& start) {
  const DateTime latest = DateTime::utc(DateTime::lastYearEndYear, 1, 1);
  return start.isAfter(latest) ? latest : start;
}

DateTime thirtyYearsAfter(const DateTime& start) {
  return DateTime::utc(std::min(start.toUtc().year() + 30, DateTime::lastYearEndYear), 12, 31);
}

PlanLoadDiagnostic diagnosticFor(const PlanRow& row, const std::string& reason) {
  return {.planId = row.bookkeeping.localId, .message = "Plan " + row.bookkeeping.localId + " " + reason};
}

DecodedPlanRow recovered(const PlanRow& row, const DateTime& now, const std::string& reason) {
  return {recoveredPlanFromRow(row, now), diagnosticFor(row, reason)};
}

}  // namespace

FinancialPlan recoveredPlanFromRow(const PlanRow& row, const DateTime& now) {
  const DateTime start =
      clampedRecoveryStart(parseStoredDay(row.startDay).value_or(DateTime::utc(now.toUtc().year(), 1, 1)));
  const std::optional<DateTime> storedEnd = parseStoredDay(row.endDay);
  const DateTime end = storedEnd && storedEnd->isAfter(start) ? *storedEnd : thirtyYearsAfter(start);
  const std::string name = engine::trim(row.name).empty() ? "Recovered Plan" : row.name;
  FinancialPlan plan = FinancialPlan::empty(row.bookkeeping.localId, name, start, end);
  plan.assumptionGenerators = engine::defaultAssumptionGenerators(start);
  return plan;
}

DecodedPlanRow decodePlanRow(const PlanRow& row, const DateTime& now) {
  try {
    engine::Json document;
    try {
      document = engine::parseJsonDocument(row.planJson);
    } catch (const engine::FormatError& error) {
      return recovered(
          row, now, "is stored as text that is not JSON (" + std::string(error.what()) + "); loaded a recovered plan.");
    }
    if (!document.is_object()) {
      return recovered(row, now, "is stored as JSON that is not an object; loaded a recovered plan.");
    }
    auto decoded = FinancialPlan::decode(document, {.id = row.bookkeeping.localId,
                                                    .name = row.name,
                                                    .startDate = parseStoredDay(row.startDay),
                                                    .endDate = parseStoredDay(row.endDay)});
    if (decoded.warnings.empty()) return {std::move(decoded.plan), std::nullopt};
    return {std::move(decoded.plan),
            diagnosticFor(row, "was repaired while loading (" + std::to_string(decoded.warnings.size()) +
                                   " repair(s), first at " + decoded.warnings.front().path + ": " +
                                   decoded.warnings.front().message + ").")};
  } catch (const std::exception& error) {
    // A load never fails on what a row holds.
    return recovered(row, now, "could not be decoded (" + std::string(error.what()) + "); loaded a recovered plan.");
  }
}

}  // namespace kestrova::app
