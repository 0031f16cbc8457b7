/*
 * Lists the events a plan would schedule, one JSON object a line, without carrying them out. The
 * plan passes through a fixed chain: the optional interval override, the resolving of date
 * anchors, then the runtime horizon. Only the plan at the end of that chain feeds the scheduler,
 * and each event is printed before the next is drawn.
 */
#include "tools/schedule_command.h"

#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "engine/plan/financial_plan.h"
#include "engine/runner/schedule/event_scheduler.h"
#include "engine/runner/setup/household_lifecycle.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "tools/command_line.h"
#include "tools/run_inputs.h"

namespace kestrova::tools {

using namespace kestrova::engine;

namespace {

// Keys that do not apply are left out rather than written as null.
Json eventJson(const BaseEvent& event) {
  Json json = Json::object();
  json["time"] = event.time.toIso8601String();
  json["kind"] = jsonName(event.kind());
  json["tag"] = event.millisecondTag;
  if (event.entity) json["entity"] = event.entity->id;
  const auto writeWindow = [&json](const DateTime& windowStart, const std::optional<DateTime>& bucketEnd) {
    json["windowStart"] = windowStart.toIso8601String();
    if (bucketEnd) json["bucketEnd"] = bucketEnd->toIso8601String();
  };
  // Checkpoints and automatic investments add a window; other events end with the keys written so
  // far.
  if (const auto* checkpoint = dynamic_cast<const CheckPointEvent*>(&event)) {
    writeWindow(checkpoint->windowStart, checkpoint->bucketEnd);
  } else if (const auto* investment = dynamic_cast<const AutoInvestmentEvent*>(&event)) {
    // Replaces any entity written above, so the line names the investment itself.
    json["entity"] = investment->investment->id;
    writeWindow(investment->windowStart, investment->bucketEnd);
  }
  return json;
}

}  // namespace

void scheduleCommand(const std::vector<std::string>& arguments, std::ostream& out) {
  const CommandLine line(arguments, {"plan", "state", "household", "interval-months"});
  if (!line.positional().empty()) throw UsageError("unexpected argument " + line.positional().front());

  const RunInputs inputs = RunInputs::read(line);
  const UserAccountContext* people = inputs.householdOrNull();
  const DateTime& today = inputs.today;
  auto plan = std::make_shared<const FinancialPlan>(inputs.plan);
  if (const auto months = line.integerOption("interval-months")) {
    // The shared plan is const, so the override goes into a copy that then takes its place.
    FinancialPlan bucketed = *plan;
    bucketed.precision = PlanExecutionPrecision::interval(*months);
    try {
      bucketed.precision.validate("option --interval-months:");
    } catch (const ArgumentError& error) {
      // The bad value came from the command line and not from the plan file, so it is reported as
      // a usage error.
      throw UsageError(error.what());
    }
    plan = std::make_shared<const FinancialPlan>(std::move(bucketed));
  }
  // Anchors come first because the horizon is worked out on the plan they return. The code below
  // must read its dates from this plan, not from inputs.plan.
  plan = resolvePlanRuntimeHorizon(resolveDateAnchors(plan, people), people);

  std::vector<EntityPtr> flows;
  for (const auto& income : plan->effectiveIncomes()) flows.push_back(income);
  for (const auto& expense : plan->expenses) flows.push_back(expense);
  const HouseholdLifecycle lifecycle(inputs.household, plan->milestones);
  const FinancialSnapshot snapshot = inputs.state.toFinancialSnapshot();
  // With today at 2026-03-05, a plan starting 2026-01-01 gets a reset on 2026-03-05 to the state's
  // snapshot. A plan starting today or later gets neither reset date nor reset snapshot.
  const bool startsBeforeToday = plan->startDate.isBefore(today);
  const auto& cash = *plan->cashManagementPolicy;

  EventScheduler scheduler(EventSchedulerParams{
      .autoInvestments = plan->autoInvestments,
      .cashPolicyActive = cash.isActive(),
      .cashSurplusInvest = cash.investsSurplus(),
      .endTime = endOfDayTagged(plan->endDate.year(), plan->endDate.month(), plan->endDate.day(), eventtag::runEnd),
      .precision = plan->precision,
      .householdTransitionYears = lifecycle.transitionYearsBetween(plan->startDate.year(), plan->endDate.year()),
      .flowEntities = std::move(flows),
      .resetDate = startsBeforeToday ? std::optional(today) : std::nullopt,
      .resetSnapshot = startsBeforeToday ? std::optional(snapshot) : std::nullopt,
      .rothConversionStrategies = plan->rothConversionStrategies,
      .startDate = plan->startDate,
      .startSnapshot = snapshot,
  });
  while (scheduler.moveNext()) out << eventJson(*scheduler.current()).dump() << '\n';
}

}  // namespace kestrova::tools
