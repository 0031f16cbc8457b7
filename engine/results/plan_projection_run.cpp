/*
 * Answers for the closing state of a projection run and writes the run as JSON. The count and net
 * worth getters choose their source through the record lists, and abortedInTheMiddle combines the
 * last time with the final net worth to judge the run. toJson writes the stored terminal fields
 * directly instead of calling those getters, so its terminal values can differ from what the
 * getters answer. The generator helpers serve toJson.
 */
#include "engine/results/plan_projection_run.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/plan/financial_assumption_generator.h"
#include "engine/plan/random_annual_growth_rate_generator.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {
namespace {

// The dynamic type's name without namespaces, for generators that no plan document stores.
std::string unqualifiedTypeName(const FinancialAssumptionGenerator& generator) {
  const char* mangled = typeid(generator).name();
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free; on failure
  // the pointer is null.
  const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         std::free);
  // Every name followed by "::" is dropped, inside template arguments too: "a::B<c::D>" becomes
  // "B<D>".
  static const std::regex qualifier(R"((\w+|\(anonymous namespace\))::)");
  // When demangling fails, the mangled name stands in, so a name is still written.
  return std::regex_replace(status == 0 ? demangled.get() : mangled, qualifier, "");
}

// The class name a generator goes by: a stored one's family and kind ("RandomInflationGenerator"),
// the kind as type argument for a bare random rate generator.
std::string generatorTypeName(const FinancialAssumptionGenerator& generator) {
  const AssumptionKind kind = generator.assumptionType();
  // The exact type is compared, so a class derived from this one goes on to the checks below.
  if (typeid(generator) == typeid(RandomAnnualGrowthRateGenerator)) {
    return fmt::format("RandomAnnualGrowthRateGenerator<{}>", assumptionTypeName(kind));
  }
  if (const auto* stored = dynamic_cast<const JsonAssumptionGenerator*>(&generator)) {
    std::string family(stored->generatorType());
    // A family "random" becomes "Random"; an empty one, or one not starting with a to z, stays as
    // it is.
    if (!family.empty() && family[0] >= 'a' && family[0] <= 'z') family[0] = static_cast<char>(family[0] - 'a' + 'A');
    return generatorClassName(family, kind);
  }
  return unqualifiedTypeName(generator);
}

// The kind comes from assumptionType(); generate is asked only for the value. The run has
// already drawn its start year, so a random generator answers from its year cache.
Json generatorJson(FinancialAssumptionGenerator& generator, const DateTime& startDate) {
  const AssumptionKind kind = generator.assumptionType();
  const FinancialAssumption value = generator.generate(startDate, TimeSpan::year());
  Json json = Json::object();
  json["generatorType"] = generatorTypeName(generator);
  json["assumptionType"] = assumptionTypeName(kind);
  // The kind's number is the index, so the name table must keep the order of the enum.
  json["name"] = assumptionKindNames[static_cast<size_t>(kind)].name;
  // Just one of the two keys is written, so a reader must choose by kind.
  if (isAnnualGrowthRateKind(kind)) {
    json["annualRate"] = value.annualRate;
  } else {
    json["isReinvested"] = value.isReinvested;
  }
  return json;
}

}  // namespace

const PlanProjectionSnapshot* PlanProjectionRun::finalSnapshot() const {
  // The pointer leads into the vector and holds only until the vector changes.
  return snapshots.empty() ? nullptr : &snapshots.back();
}

const ProjectionPeriodSummary* PlanProjectionRun::finalSummary() const {
  return summaries.empty() ? nullptr : &summaries.back();
}

int64_t PlanProjectionRun::periodCount() const {
  if (!snapshots.empty()) return static_cast<int64_t>(snapshots.size());
  if (!summaries.empty()) return static_cast<int64_t>(summaries.size());
  return terminalPeriodCount;
}

std::optional<DateTime> PlanProjectionRun::lastSnapshotTime() const {
  // Here the terminal time goes first, ahead of the records, unlike in the net worth and count
  // getters.
  if (terminalSnapshotTime) return terminalSnapshotTime;
  if (const auto* snapshot = finalSnapshot()) return snapshot->projectedSnapshot.date;
  if (const auto* summary = finalSummary()) return summary->period.end;
  return std::nullopt;
}

double PlanProjectionRun::finalNetWorth() const {
  if (const auto* snapshot = finalSnapshot()) return snapshot->totalNetWorth();
  if (const auto* summary = finalSummary()) return summary->totalNetworth();
  return terminalNetWorth;
}

double PlanProjectionRun::finalNetWorthInflationAdjusted() const {
  if (const auto* snapshot = finalSnapshot()) return snapshot->totalNetWorthInflationAdjusted();
  if (const auto* summary = finalSummary()) return summary->totalNetworthInflationAdjusted();
  return terminalNetWorthInflationAdjusted;
}

bool PlanProjectionRun::abortedInTheMiddle() const {
  const auto last = lastSnapshotTime();
  // Writing !(x > 0) instead of x <= 0 makes a NaN net worth count as aborted too.
  return !last || last->isBefore(endDate) || !(finalNetWorth() > 0);
}

Json PlanProjectionRun::toJson() const {
  Json json = Json::object();
  json["runId"] = runId;
  json["baseSnapshot"] = baseSnapshot.countsJson(statejson::dateJson(baseSnapshot.date));
  Json snapshotList = Json::array();
  for (const auto& snapshot : snapshots) snapshotList.push_back(snapshot.toJson());
  json["snapshots"] = std::move(snapshotList);
  // Without summaries the key is left out, whereas "snapshots" is written even as an empty array.
  if (!summaries.empty()) {
    Json summaryList = Json::array();
    for (const auto& summary : summaries) summaryList.push_back(summary.toJson());
    json["summaries"] = std::move(summaryList);
  }
  Json generators = Json::array();
  for (const auto& generator : assumptionGenerators) generators.push_back(generatorJson(*generator, startDate));
  json["assumptionGenerators"] = std::move(generators);
  json["startDate"] = statejson::dateJson(startDate);
  json["endDate"] = statejson::dateJson(endDate);
  // The cast drops part days: a step of 36 hours is written as 1.
  json["timeStep"] = std::chrono::duration_cast<std::chrono::days>(timeStep).count();
  json["runDate"] = statejson::dateJson(runDate);
  json["description"] = description;
  // Unset parameters are written as null, while the unset optional fields below leave out their
  // keys.
  json["parameters"] = parameters.value_or(nullptr);
  json["terminalPeriodCount"] = terminalPeriodCount;
  json["terminalNetWorth"] = terminalNetWorth;
  json["terminalNetWorthInflationAdjusted"] = terminalNetWorthInflationAdjusted;
  json["terminalRelativeInflationIndex"] = terminalRelativeInflationIndex;
  if (terminalSnapshotTime) json["terminalSnapshotTime"] = statejson::dateJson(*terminalSnapshotTime);
  json["status"] = jsonName(status);
  if (stoppedAt) json["stoppedAt"] = statejson::dateJson(*stoppedAt);
  if (stopReason) json["stopReason"] = *stopReason;
  if (stopDetails) json["stopDetails"] = *stopDetails;
  return json;
}

std::string PlanProjectionRun::toString() const {
  return fmt::format("PlanProjectionRun(runId: {}, snapshots: {}, period: {}-{})", runId, snapshots.size(),
                     startDate.year(), endDate.year());
}

}  // namespace kestrova::engine
