/*
 * Adds up the handling times of a run and writes its counters and timers out as one flat JSON
 * object. Two constant tables pair each output key with a pointer to the member that holds its
 * value, and toJson walks the counter table first and the timer table second, so the tables alone
 * decide which keys appear and in what order. Times are summed in microseconds and rounded to
 * milliseconds only when they are read.
 */
#include "engine/runner/loop/plan_execution_stats.h"

#include <array>
#include <string_view>
#include <utility>

namespace kestrova::engine {
namespace {

using Counter = int64_t PlanExecutionStats::*;
using Timer = int64_t PlanExecutionTimers::*;

// The stated size has to match the rows: a row too many does not compile, while one too few leaves
// a pair with an empty key and a null member pointer, which toJson would then apply.
constexpr std::array<std::pair<std::string_view, Counter>, 17> counterKeys{{
    {"processedEvents", &PlanExecutionStats::processedEvents},
    {"batchedEventsReduced", &PlanExecutionStats::batchedEventsReduced},
    {"checkpointEvents", &PlanExecutionStats::checkpointEvents},
    {"derivedEntities", &PlanExecutionStats::derivedEntities},
    {"taxRecords", &PlanExecutionStats::taxRecords},
    {"autoInvestmentEvents", &PlanExecutionStats::autoInvestmentEvents},
    {"incomeEvents", &PlanExecutionStats::incomeEvents},
    {"expenseEvents", &PlanExecutionStats::expenseEvents},
    {"entityCheckpointEvents", &PlanExecutionStats::entityCheckpointEvents},
    {"taxEvents", &PlanExecutionStats::taxEvents},
    {"inflationEvents", &PlanExecutionStats::inflationEvents},
    {"snapshotEvents", &PlanExecutionStats::snapshotEvents},
    {"rothConversionEvents", &PlanExecutionStats::rothConversionEvents},
    {"rmdEvents", &PlanExecutionStats::rmdEvents},
    {"householdTransitionEvents", &PlanExecutionStats::householdTransitionEvents},
    {"resetAccountBalancesEvents", &PlanExecutionStats::resetAccountBalancesEvents},
    {"terminationCount", &PlanExecutionStats::terminationCount},
}};

// Follows the order of the millisecond getters, with resetAccountBalances before termination, not
// the field order of PlanExecutionTimers.
constexpr std::array<std::pair<std::string_view, Timer>, 14> millisecondKeys{{
    {"autoInvestmentMs", &PlanExecutionTimers::autoInvestment},
    {"rothConversionMs", &PlanExecutionTimers::rothConversion},
    {"incomeMs", &PlanExecutionTimers::income},
    {"expenseMs", &PlanExecutionTimers::expense},
    {"checkpointMs", &PlanExecutionTimers::checkpoint},
    {"taxMs", &PlanExecutionTimers::tax},
    {"taxInputMs", &PlanExecutionTimers::taxInput},
    {"taxCalculationMs", &PlanExecutionTimers::taxCalculation},
    {"taxFundingMs", &PlanExecutionTimers::taxFunding},
    {"taxSummaryMs", &PlanExecutionTimers::taxSummary},
    {"inflationMs", &PlanExecutionTimers::inflation},
    {"snapshotMs", &PlanExecutionTimers::snapshot},
    {"resetAccountBalancesMs", &PlanExecutionTimers::resetAccountBalances},
    {"terminationMs", &PlanExecutionTimers::termination},
}};

}  // namespace

void PlanExecutionStats::addMicros(Timer timer, int64_t elapsedMicros) {
  if (enableExecutionDiagnostics) micros.*timer += elapsedMicros;
}

// The timer keys are written with diagnostics off too, as zeros, so the set of keys does not
// depend on that flag.
Json PlanExecutionStats::toJson() const {
  Json json = Json::object();
  for (const auto& [key, counter] : counterKeys) json[std::string(key)] = this->*counter;
  for (const auto& [key, timer] : millisecondKeys) json[std::string(key)] = microsToRoundedMs(micros.*timer);
  return json;
}

int64_t PlanExecutionStats::microsToRoundedMs(int64_t micros) {
  // Integer arithmetic: no overflow near the int64 limits and no double rounding.
  int64_t millis = micros / 1000;
  // Division truncates toward zero and the remainder takes the sign of `micros`, so at most one of
  // the two corrections applies: -1500 gives -1 and -500, then -2.
  const int64_t remainder = micros % 1000;
  if (remainder >= 500) ++millis;
  if (remainder <= -500) --millis;
  return millis;
}

}  // namespace kestrova::engine
