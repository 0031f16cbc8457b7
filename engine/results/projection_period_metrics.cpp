/*
 * Gathers the assumption rates of one period into optional fields and carries them to JSON and
 * back. One table pairs each rate's JSON key with its field, and all three conversions go through
 * it, so a rate added there is handled by each of them.
 */
#include "engine/results/projection_period_metrics.h"

#include <array>
#include <string_view>

#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

// The member pointer lets one loop read or write the field of whichever metrics object it is
// applied to.
struct RateField {
  std::string_view key;
  std::optional<double> ProjectionPeriodMetrics::*field;
};

// One row per rate kind, in AssumptionKind order, which is also the JSON order.
constexpr std::array<RateField, 7> rateFields{{
    {"inflationAnnualRate", &ProjectionPeriodMetrics::inflationAnnualRate},
    {"capitalGrowthRate", &ProjectionPeriodMetrics::capitalGrowthRate},
    {"dividendYield", &ProjectionPeriodMetrics::dividendYield},
    {"cashInterestRate", &ProjectionPeriodMetrics::cashInterestRate},
    {"bondYield", &ProjectionPeriodMetrics::bondYield},
    {"bondInterestYield", &ProjectionPeriodMetrics::bondInterestYield},
    {"salaryRaiseRate", &ProjectionPeriodMetrics::salaryRaiseRate},
}};

// Ties the table's length to the last rate kind. It does not check the order of the rows, which
// fromAssumptions relies on when it uses the kind as an index.
static_assert(static_cast<size_t>(AssumptionKind::salaryRaiseRate) + 1 == rateFields.size());

}  // namespace

ProjectionPeriodMetrics ProjectionPeriodMetrics::fromAssumptions(const std::vector<FinancialAssumption>& assumptions,
                                                                 double relativeInflationIndex) {
  ProjectionPeriodMetrics metrics;
  metrics.relativeInflationIndex = relativeInflationIndex;
  for (const auto& assumption : assumptions) {
    // This must come before the lookup, since only annual rate kinds have a row in the table.
    if (!assumption.isAnnualGrowthRate()) continue;
    metrics.*rateFields[static_cast<size_t>(assumption.kind)].field = assumption.annualRate;
  }
  return metrics;
}

Json ProjectionPeriodMetrics::toJson() const {
  Json json = Json::object();
  json["relativeInflationIndex"] = relativeInflationIndex;
  for (const auto& [key, field] : rateFields) {
    // A rate of 0 is present and gets written; only an absent one is left out.
    if (const auto& rate = this->*field) json[std::string(key)] = *rate;
  }
  json["additionalAssumptions"] = additionalAssumptions;
  return json;
}

ProjectionPeriodMetrics ProjectionPeriodMetrics::fromJson(const Json& json) {
  ProjectionPeriodMetrics metrics;
  metrics.relativeInflationIndex = jsonread::optionalNumber(json, "relativeInflationIndex").value_or(1.0);
  // A missing key leaves its rate absent, so {"dividendYield": 0.02} gives that one rate and an
  // index of 1.0.
  for (const auto& [key, field] : rateFields) metrics.*field = jsonread::optionalNumber(json, key);
  if (const Json* additional = jsonread::find(json, "additionalAssumptions"); additional && additional->is_object()) {
    metrics.additionalAssumptions = *additional;
  }
  return metrics;
}

}  // namespace kestrova::engine
