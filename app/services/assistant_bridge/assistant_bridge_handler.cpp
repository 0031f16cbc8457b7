/*
 * Answers three methods over the stored plans: a verbatim listing, a year-by-year projection and a
 * commit of several changes. handle() checks access, then dispatches; failures meant for the peer
 * leave as AssistantBridgeError with a code. A commit parses its whole list before it opens one
 * write unit, in which the plans and the simulation settings linked to their rates change
 * together. Activities and the refresh follow only after that unit has succeeded.
 */
#include "app/services/assistant_bridge/assistant_bridge_handler.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/data/external_plan_errors.h"
#include "app/data/linked_simulation_assumptions.h"
#include "app/services/assistant_bridge/assistant_bridge_error.h"
#include "app/shaping/projection_messages.h"
#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::app {

using engine::Json;

namespace {

// -32602 is JSON-RPC's code for invalid params. Since this never returns, code after a guard that
// calls it may rely on what the guard checked.
[[noreturn]] void invalidChanges() {
  throw AssistantBridgeError(-32602, "Invalid changes");
}

// The plan id under "id", trimmed as the plan decoder trims a document's id, so that an id the
// list hands out addresses its plan however it is spaced; -32602 unless it is non-blank text.
std::string planIdOf(const Json& object) {
  const Json* id = engine::jsonread::find(object, "id");
  if (id == nullptr || !id->is_string()) invalidChanges();
  std::string trimmed = engine::trim(id->get_ref<const std::string&>());
  if (trimmed.empty()) invalidChanges();
  return trimmed;
}

ExternalPlanChange parseChange(const Json& item) {
  if (!item.is_object()) invalidChanges();
  std::string id = planIdOf(item);
  const Json* op = engine::jsonread::find(item, "op");
  const Json* base = engine::jsonread::find(item, "baseLastModified");
  // A null base counts as absent. Any other type than text is refused, for a deletion too.
  if (base != nullptr && !base->is_null() && !base->is_string()) invalidChanges();
  ExternalPlanChange change{std::move(id), std::nullopt, std::nullopt};
  if (base != nullptr && base->is_string()) change.baseLastModified = base->get<std::string>();
  // A change without a plan is a deletion, so a "plan" sent along with a delete is dropped here
  // unread.
  if (op != nullptr && *op == "delete") return change;
  const Json* plan = engine::jsonread::find(item, "plan");
  if (op == nullptr || *op != "upsert" || plan == nullptr || !plan->is_object()) invalidChanges();
  change.plan = *plan;
  return change;
}

// Tells the kinds apart by what the change holds: no plan is a deletion, a plan with a base
// revision an update, a plan without one a creation.
std::string activityOf(const ExternalPlanChange& change) {
  if (!change.plan) return "Deleted a plan";
  const Json* name = engine::jsonread::find(*change.plan, "name");
  const std::string nameText = name == nullptr ? "null" : engine::jsonread::valueText(*name);
  return (change.baseLastModified ? "Updated plan \"" : "Created plan \"") + nameText + "\"";
}

// JSON has no notation for NaN or infinity, so such a value ends the whole answer with an
// exception.
double finite(double value) {
  if (!std::isfinite(value)) throw engine::UnsupportedError("A projection value is not a finite number.");
  return value;
}

// One summary as the assistant reads it; `cashFlow` is the net cash flow of the snapshot of the
// same index, when there is one.
Json yearSummary(const engine::ProjectionPeriodSummary& summary, const engine::PlanProjectionSnapshot* snapshot) {
  double netWorth = 0;
  for (const auto& [owner, amount] : summary.networthByOwner) netWorth += amount;
  const double index = summary.relativeInflationIndex;
  Json year = Json::object();
  year["year"] = summary.period.start.year();
  year["netWorth"] = finite(netWorth);
  // Deflates by the index: 260 at an index of 1.3 gives 200. An index of zero, below zero or NaN
  // fails the comparison and leaves the value undivided.
  year["netWorthInflationAdjusted"] = finite(index > 0 ? netWorth / index : netWorth);
  // Null, unlike 0, says that the run has no cash flow figure for this year.
  year["cashFlow"] = snapshot == nullptr ? Json() : Json(finite(snapshot->netCashFlow));
  year["taxPaid"] = finite(summary.netTaxAmount);
  return year;
}

}  // namespace

// Both repositories receive the address of database_, so it must stay declared ahead of them:
// members are initialised in declaration order.
AssistantBridgeHandler::AssistantBridgeHandler(TavorinDatabase* database, Callbacks callbacks, Clock clock)
    : database_(requireInjectedDatabase(database)),
      callbacks_(std::move(callbacks)),
      clock_(std::move(clock)),
      plans_(&database_),
      simulationSettings_(&database_) {}

QCoro::Task<std::string> AssistantBridgeHandler::handle(std::string method, Json params) {
  // Comes before the method name is compared, so an unknown method also gets 503 while access is
  // off.
  if (callbacks_.access() == AssistantAccess::off) throw AssistantBridgeError(503, "Assistant access is off");
  if (method == "plans.list") {
    record("Read your plans");
    co_return listPlans();
  }
  if (method == "plans.project") {
    QCoro::Task<std::string> projected = projectPlan(std::move(params));
    co_return co_await projected;
  }
  if (method == "plans.commit") {
    QCoro::Task<std::string> committing = commit(std::move(params));
    co_return co_await committing;
  }
  throw AssistantBridgeError(-32601, "Unknown method");
}

// One bad item throws for the whole list, so a commit never starts with only part of its changes.
std::vector<ExternalPlanChange> AssistantBridgeHandler::parseChanges(const Json* value) {
  if (value == nullptr || !value->is_array()) invalidChanges();
  std::vector<ExternalPlanChange> changes;
  changes.reserve(value->size());
  for (const Json& item : *value) changes.push_back(parseChange(item));
  return changes;
}

std::string AssistantBridgeHandler::listPlans() {
  // Each stored document goes out byte for byte, neither decoded nor encoded again.
  std::string result = R"({"plans":[)";
  bool first = true;
  for (const RawPlanDocument& document : plans_.loadRawPlanDocuments()) {
    if (!first) result += ',';
    first = false;
    // lastModified passes through Json for its quotes and escapes. planJson is spliced in raw, so
    // the answer parses only if the stored text is itself valid JSON.
    result += R"({"lastModified":)" + Json(document.lastModified).dump() + R"(,"plan":)" + document.planJson + "}";
  }
  return result + "]}";
}

QCoro::Task<std::string> AssistantBridgeHandler::projectPlan(Json params) {
  const std::string id = planIdOf(params);
  std::optional<engine::FinancialPlan> plan;
  for (engine::FinancialPlan& stored : plans_.loadAll()) {
    if (stored.id == id) plan = std::move(stored);
  }
  if (!plan) throw AssistantBridgeError(404, "Plan not found", Json{{"id", id}});
  // Recorded before the run, so a projection that fails afterwards is in the activity list as
  // well.
  record("Ran a projection of plan \"" + plan->name + "\"");

  // Copies: this handler may be gone once the run is back.
  const Callbacks callbacks = callbacks_;
  std::optional<engine::PlanProjectionRun> run;
  std::string failure;
  try {
    QCoro::Task<engine::PlanProjectionRun> running = callbacks.projector(*plan);
    run = co_await running;
  } catch (const std::exception& error) {
    // The log receives the exception itself; the peer gets only the text
    // projectionFailureMessage() chooses, thrown once this handler block is left.
    callbacks.reportUnexpectedError(std::current_exception(), "Assistant projection");
    failure = error.what();
  }
  if (!run) throw AssistantBridgeError(500, projectionFailureMessage(failure));

  Json years = Json::array();
  // Summaries and snapshots are paired by index, and the summaries set the number of years. With
  // two summaries and one snapshot, the second year is given a null pointer.
  for (size_t i = 0; i < run->summaries.size(); ++i) {
    years.push_back(yearSummary(run->summaries[i], i < run->snapshots.size() ? &run->snapshots[i] : nullptr));
  }
  Json result = Json::object();
  result["years"] = std::move(years);
  if (run->status == engine::PlanProjectionStatus::outOfFunds) {
    result["stopped"] = Json{{"year", run->stoppedAt ? Json(run->stoppedAt->year()) : Json()},
                             {"message", projectionStoppedMessage(*run)}};
  }
  co_return result.dump();
}

QCoro::Task<std::string> AssistantBridgeHandler::commit(Json params) {
  // Permission and unsaved edits are settled before the list is parsed, so malformed changes sent
  // with read-only access get 403, not -32602.
  if (callbacks_.access() != AssistantAccess::readWrite)
    throw AssistantBridgeError(403, "Assistant access is read-only");
  if (callbacks_.hasUnsavedEdits()) throw AssistantBridgeError(423, "The plan has unsaved edits in the app");
  const std::vector<ExternalPlanChange> changes = parseChanges(engine::jsonread::find(params, "changes"));
  // Answers without opening a write unit, so there are no revisions, activities or refresh.
  if (changes.empty()) co_return R"({"persistence":"persisted"})";

  UserDataWrite<engine::OrderedMap<std::string, std::string>> write;
  QCoro::Task<UserDataWrite<engine::OrderedMap<std::string, std::string>>> committing =
      database_.writeUserDataReportingDiskFailure([&](UserDataWriteContext& unit) {
        // Must be read before the changes are applied: the old rates decide which settings were
        // linked.
        const std::vector<engine::FinancialPlan> before = storedPlansChangedBy(changes);
        engine::OrderedMap<std::string, std::string> revisions = plans_.applyExternalChanges(unit, changes);
        followLinkedAssumptions(unit, before, storedPlansChangedBy(changes));
        return revisions;
      });
  // Only the two errors about the sent changes are translated here. A failed save to disk is no
  // exception at this point; it arrives in write.error and the commit still counts.
  try {
    write = co_await committing;
  } catch (const ExternalPlanConflict& conflict) {
    throw AssistantBridgeError(409, "Plan changed in the app", Json{{"id", conflict.planId()}});
  } catch (const InvalidExternalPlan& invalid) {
    Json data{{"id", invalid.planId()}};
    if (invalid.reason()) data["reason"] = *invalid.reason();
    throw AssistantBridgeError(422, "Plan could not be read", std::move(data));
  }
  // Reached only after the unit succeeded, so a refused commit leaves no activity. There is one
  // entry per change but a single refresh.
  for (const ExternalPlanChange& change : changes) record(activityOf(change));
  callbacks_.scheduleRefresh();

  Json result = Json::object();
  result["persistence"] =
      std::string(write.error ? "sessionOnly" : persistenceOutcomeNames.name(database_.lastPersistenceOutcome()));
  if (write.error) result["diskSaveFailed"] = true;
  Json revisions = Json::object();
  for (const auto& [planId, revision] : write.value) revisions[planId] = revision;
  result["revisions"] = std::move(revisions);
  co_return result.dump();
}

std::vector<engine::FinancialPlan> AssistantBridgeHandler::storedPlansChangedBy(
    const std::vector<ExternalPlanChange>& changes) const {
  std::vector<engine::FinancialPlan> plans = plans_.loadAll();
  // Ids without a stored plan just drop out: a created plan is missing from the list taken before
  // the changes, a deleted one from the list taken after.
  std::erase_if(plans, [&](const engine::FinancialPlan& plan) {
    return std::none_of(changes.begin(), changes.end(),
                        [&](const ExternalPlanChange& change) { return change.id == plan.id; });
  });
  return plans;
}

void AssistantBridgeHandler::followLinkedAssumptions(UserDataWriteContext& unit,
                                                     const std::vector<engine::FinancialPlan>& before,
                                                     const std::vector<engine::FinancialPlan>& after) {
  for (const engine::FinancialPlan& plan : after) {
    const auto old = std::find_if(before.begin(), before.end(),
                                  [&](const engine::FinancialPlan& stored) { return stored.id == plan.id; });
    // A plan that was not stored before has no old rates a setting could be linked to.
    if (old == before.end()) continue;
    // Without saved settings the defaults are compared, since they too can equal the old rates.
    const SimulationSettings settings =
        simulationSettings_.getFor(plan.id).value_or(SimulationSettings{.planId = plan.id});
    const SimulationSettings followed = syncLinkedSimulationAssumptions(plan, *old, settings);
    // Writes only when something followed, so a plan without saved settings gains none from an
    // edit that leaves its linked rates alone.
    if (followed.toJson() != settings.toJson()) simulationSettings_.upsert(unit, followed);
  }
}

// The clock may answer in UTC, while an activity holds local time.
void AssistantBridgeHandler::record(std::string description) {
  callbacks_.recordActivity(AssistantActivity{clock_().toLocal(), std::move(description)});
}

}  // namespace kestrova::app
