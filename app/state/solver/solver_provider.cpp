/*
 * Holds the draft of a solver question and carries it through a run to an answer. Edits go through
 * updateDraft, which marks an existing answer as stale and may schedule a re-run; run() assembles
 * the inputs, starts the solver, passes on its progress and publishes the outcome. Runs suspend at
 * several points, so a generation counter tells a resumed run whether it is still the current one.
 * A signature of the inputs, taken before and after solving, shows whether the answer still fits
 * them.
 */
#include "app/state/solver/solver_provider.h"

#include <QThread>

#include "app/data/us_state_selection.h"
#include "app/plan/plan_assumptions_summary.h"
#include "app/plan/plan_run_preparation.h"
#include "app/services/analytics_service.h"
#include "app/services/app_error_log.h"
#include "app/shaping/user_input_validation_error.h"
#include "app/state/core/app_clock.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/projection/run_inputs.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/settings/simulation_settings_provider.h"
#include "app/state/solver/solver_request_builder.h"
#include "engine/base/errors.h"
#include "engine/plan/auto_investment.h"
#include "engine/solver/quick_plan_build_result.h"

namespace kestrova::app {

namespace {

constexpr const char* runContext = "Calculate answer";
constexpr const char* invalidFieldsMessage = "Complete or correct highlighted fields before solving.";
constexpr const char* genericFailureMessage = "The answer could not be calculated. Please try again.";

// The state and household a question runs on: the recorded ones for a plan; for the quick
// inputs an empty state of the same date and a household made of the quick numbers.
struct ExecutionContext {
  CurrentFinancialStatePtr state;
  HouseholdPtr household;
};

ExecutionContext executionContextFor(const SolverDraft& draft, const CurrentFinancialStatePtr& state,
                                     const HouseholdPtr& household) {
  // With a plan the household is passed on as it is and may be null; the quick inputs below always
  // produce one.
  if (draft.sourcePlanId) return {state, household};
  const QuickSolverInputs& quick = draft.quickInputs;
  const engine::DateTime& today = state->currentDate;
  const std::optional<engine::UserProfile> primary = household ? household->primaryUser() : std::nullopt;
  engine::UserAccountContext context;
  // The recorded primary user's id is reused where there is one, so the made-up profile keeps that
  // identity.
  context.users.push_back(
      engine::quickPlanUserProfile(quick.currentAge, today, primary ? primary->id : "quick-primary"));
  if (quick.includeSpouse) {
    std::string spouseId = "quick-spouse";
    if (household) {
      // The spouse takes the id of the first household member who is not the primary user; the
      // fixed id serves only when there is none.
      for (const auto& user : household->users) {
        if (!primary || user.id != primary->id) {
          spouseId = user.id;
          break;
        }
      }
    }
    context.users.push_back(engine::quickPlanUserProfile(quick.spouseCurrentAge, today, spouseId));
  }
  context.primaryUserId = context.users.front().id;
  if (household) context.countryCode = household->countryCode;
  context.stateCode = quick.stateCode ? quick.stateCode : (household ? household->stateCode : std::nullopt);
  // The locality is normalized against the state code chosen just above, so that line has to come
  // first.
  context.localityCode = normalizeLocalitySelection(context.stateCode, quick.localityCode);
  if (household) context.currencyCode = household->currencyCode;
  return {std::make_shared<const engine::CurrentFinancialState>(engine::CurrentFinancialState::empty(today)),
          std::make_shared<const engine::UserAccountContext>(std::move(context))};
}

// What the answer depends on, as one text: an answer computed from other inputs is stale.
std::string sourceSignature(const SolverExecutionInput& input) {
  engine::Json signature = engine::Json::object();
  signature["request"] = input.request.toJson();
  // A missing plan or household is written as null, so gaining or losing one also changes the
  // signature.
  signature["plan"] = input.plan ? input.plan->toJson() : engine::Json(nullptr);
  signature["currentDate"] = input.state->currentDate.toIso8601String();
  signature["state"] = input.state->toJson();
  signature["context"] = input.household ? input.household->toJson() : engine::Json(nullptr);
  return signature.dump();
}

// Cuts the time of day: 14:35 on 3 May becomes the start of 3 May. Both assemblies of one run thus
// get the same day unless midnight passes between them.
engine::DateTime localDay(const engine::DateTime& now) {
  const engine::DateTime local = now.toLocal();
  return engine::DateTime::local(local.year(), local.month(), local.day());
}

std::string joinedWarnings(const std::vector<std::string>& warnings) {
  std::string joined;
  for (const auto& warning : warnings) joined += (joined.empty() ? "" : "\n") + warning;
  return joined;
}

SolverKeySet without(const SolverKeySet& keys, const std::string& key) {
  SolverKeySet kept;
  for (const auto& each : keys) {
    if (each != key) kept.insert(each);
  }
  return kept;
}

// The listeners and build() ask this before they read value(), so a loading or failed provider
// leaves the draft as it was.
bool isSettled(const auto& value) {
  return !value.isLoading() && !value.hasError();
}

}  // namespace

struct SolverNotifier::AssembledRun {
  SolverExecutionInput input;
  std::string signature;
};

// The listeners hold weak pointers, so registering them does not prolong the notifier's life. If
// the settings are not settled yet, the draft starts with its default success rate and the first
// listener brings the real target later.
SolverSessionState SolverNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  ref.onDispose([this] { cancelRerun(); });
  ref.listen(globalSettingsProvider, [weak = weak_from_this()](const auto&, const auto& next) {
    const auto self = weak.lock();
    if (self && self->isLive() && isSettled(next)) self->adoptSuccessRateTarget(next.value().successRateTarget);
  });
  ref.listen(plansProvider, [weak = weak_from_this()](const auto&, const auto& next) {
    const auto self = weak.lock();
    if (self && self->isLive() && isSettled(next)) self->dropMissingSourcePlan(next.value());
  });
  SolverSessionState initial;
  const auto settings = ref.read(globalSettingsProvider);
  if (isSettled(settings)) initial.draft.minSuccessRate = settings.value().successRateTarget;
  return initial;
}

void SolverNotifier::cancelRerun() {
  if (rerunTimer_) rerunTimer_->cancel();
  rerunTimer_.reset();
}

// The generation is raised before the handle is stopped, so a run that wakes up because of the
// stop already finds itself superseded and publishes nothing. The exchange empties activeHandle_
// first, and the null listener cuts off further progress events.
void SolverNotifier::abandonRun() {
  cancelRerun();
  ++generation_;
  if (const SolverRunHandlePtr handle = std::exchange(activeHandle_, nullptr)) {
    handle->listen(nullptr);
    handle->stop();
  }
}

void SolverNotifier::adoptSuccessRateTarget(double target) {
  SolverSessionState next = state();
  // A target the user has touched wins over the settings, and a run in progress keeps the one it
  // started with.
  if (next.isRunning() || next.draft.touchedFields.contains("minSuccessRate") || next.draft.minSuccessRate == target) {
    return;
  }
  next.draft.minSuccessRate = target;
  publish(std::move(next));
}

// When the plan a question rests on is no longer in the list, the run is abandoned and the choices
// that point into that plan are cleared, along with the answer. The question itself and the quick
// inputs stay.
void SolverNotifier::dropMissingSourcePlan(const PlanList& plans) {
  SolverSessionState next = state();
  if (!next.draft.sourcePlanId) return;
  for (const auto& plan : plans) {
    if (plan->id == *next.draft.sourcePlanId) return;
  }
  abandonRun();
  next.draft.sourcePlanId.reset();
  next.draft.cashPolicyOverride.reset();
  next.draft.retirementUserId.reset();
  next.draft.targetExpenseIds.clear();
  next.draft.offsetExpenseIds.clear();
  next.draft.targetSavingsRuleIds.clear();
  next.phase = SolverRunPhase::idle;
  next.progress.reset();
  next.result.reset();
  next.lastRequest.reset();
  next.error.reset();
  next.resultStale = false;
  ++next.revision;
  publish(std::move(next));
}

// Ignored during a run, so a draft cannot change under the solver through this path. With
// clearResult the old answer goes at once; otherwise it stays visible, marked stale.
void SolverNotifier::updateDraft(SolverDraft draft, bool clearResult) {
  SolverSessionState next = state();
  if (next.isRunning()) return;
  // Decided from the state before the edit, because the answer and its request may be reset below.
  // Only answers from the deterministic simulator are refreshed unasked.
  const bool rerunDue = !clearResult && next.result && next.lastRequest &&
                        next.lastRequest->evaluation.simulator == engine::SolverSimulator::deterministic;
  next.draft = std::move(draft);
  next.resultStale = next.result.has_value();
  ++next.revision;
  next.error.reset();
  if (clearResult) {
    next.phase = SolverRunPhase::idle;
    next.progress.reset();
    next.result.reset();
    next.lastRequest.reset();
    next.resultStale = false;
  }
  publish(std::move(next));
  // A dropped answer has nothing left to refresh: a re-run scheduled for it would start the new
  // question unasked.
  if (clearResult) cancelRerun();
  if (!rerunDue) return;
  // Each edit restarts the delay, so three quick edits lead to one re-run, counted from the last
  // of them.
  cancelRerun();
  rerunTimer_ = ref().read(delaySchedulerProvider)(rerunDelay, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self || !self->isLive()) return;
    // The timer has fired and is forgotten before run() starts, so the cancelRerun() in there
    // finds nothing to cancel.
    self->rerunTimer_.reset();
    self->run();
  });
}

void SolverNotifier::selectQuestion(SolverQuestion question) {
  SolverDraft draft = state().draft;
  if (draft.question == question) return;
  draft.question = question;
  updateDraft(std::move(draft), true);
}

// Goes back to the quick inputs with a new question. Everything tied to a plan is cleared, while
// the quick numbers and the touched fields carry over.
void SolverNotifier::startStandaloneQuestion(SolverQuestion question) {
  if (state().isRunning()) return;
  cancelRerun();
  SolverDraft draft = state().draft;
  draft.question = question;
  draft.sourcePlanId.reset();
  draft.cashPolicyOverride.reset();
  draft.targetExpenseIds.clear();
  draft.offsetExpenseIds.clear();
  draft.targetSavingsRuleIds.clear();
  draft.retirementUserId.reset();
  updateDraft(std::move(draft), true);
}

// A null plan means the quick inputs. Choices made for the previous plan hold ids that belong to
// it, so they are emptied before the new plan's defaults go in.
void SolverNotifier::selectSourcePlan(const engine::FinancialPlanPtr& plan) {
  SolverDraft draft = state().draft;
  draft.sourcePlanId = plan ? std::optional(plan->id) : std::nullopt;
  draft.cashPolicyOverride.reset();
  draft.retirementUserId.reset();
  draft.targetExpenseIds.clear();
  draft.offsetExpenseIds.clear();
  draft.targetSavingsRuleIds.clear();
  if (plan) {
    for (const auto& expense : plan->expenses) {
      draft.targetExpenseIds.insert(expense->id);
      draft.offsetExpenseIds.insert(expense->id);
    }
    for (const auto& investment : plan->autoInvestments) {
      // Expenses are all preselected, but savings rules only if they invest a fixed amount: of one
      // fixed and one other rule, just the fixed one is chosen.
      if (investment->strategyType() == engine::FixedAmountAutoInvestment::strategyName) {
        draft.targetSavingsRuleIds.insert(investment->id);
      }
    }
  }
  updateDraft(std::move(draft));
}

void SolverNotifier::setNumberFieldValidity(const std::string& fieldKey, bool isValid) {
  SolverSessionState next = state();
  // Leaves when the set already agrees: a valid field that is not listed, or an invalid one that
  // is.
  if (next.invalidNumberFieldKeys.contains(fieldKey) != isValid) return;
  // A pending re-run would reach run() with an invalid field and show a failure nobody asked for.
  if (!isValid) cancelRerun();
  if (isValid) {
    next.invalidNumberFieldKeys = without(next.invalidNumberFieldKeys, fieldKey);
  } else {
    next.invalidNumberFieldKeys.insert(fieldKey);
  }
  next.error.reset();
  publish(std::move(next));
}

void SolverNotifier::clearNumberFieldValidityIfMounted(const std::string& fieldKey) {
  if (isLive()) setNumberFieldValidity(fieldKey, true);
}

QCoro::Task<> SolverNotifier::prefillStandaloneInputs() {
  // Holds the notifier alive across the suspension, since members are used afterwards.
  const auto self = shared_from_this();
  // Fills in only a draft without a plan and without touched fields. The fields filled below are
  // marked as touched, so a later call does not overwrite them.
  if (const SolverSessionState current = state(); current.draft.sourcePlanId || !current.draft.touchedFields.empty()) {
    co_return;
  }
  const RunInputs inputs = co_await readRunInputs(ref());
  if (!isLive()) co_return;
  const engine::UserAccountContext* household = inputs.household.get();
  const engine::DateTime& today = inputs.state->currentDate;
  const std::optional<engine::UserProfile> primary = household ? household->primaryUser() : std::nullopt;
  std::optional<engine::UserProfile> partner;
  if (household) {
    for (const auto& user : household->users) {
      if (!primary || user.id != primary->id) {
        partner = user;
        break;
      }
    }
  }
  double savings = 0;
  for (const auto& account : inputs.state->cashAccounts) savings += account->balance;
  for (const auto& account : inputs.state->investmentAccounts) savings += account->totalBalance();

  SolverSessionState next = state();
  SolverDraft& draft = next.draft;
  QuickSolverInputs& quick = draft.quickInputs;
  if (primary) {
    quick.currentAge = primary->ageOn(today);
    draft.touchedFields.insert("primary.currentAge");
  }
  // With nothing saved, the default amount stays and the field remains untouched.
  if (savings > 0) {
    quick.totalSavings = savings;
    draft.touchedFields.insert("totalSavings");
  }
  const std::optional<std::string> stateCode = household ? household->stateCode : std::nullopt;
  const std::optional<std::string> localityCode = household ? household->localityCode : std::nullopt;
  quick.stateCode = stateCode;
  quick.localityCode = normalizeLocalitySelection(stateCode, localityCode);
  if (stateCode) draft.touchedFields.insert("stateCode");
  if (localityCode) draft.touchedFields.insert("localityCode");
  quick.includeSpouse = partner.has_value();
  if (partner) {
    quick.spouseCurrentAge = partner->ageOn(today);
    draft.touchedFields.insert("spouse");
    draft.touchedFields.insert("spouse.currentAge");
  }
  publish(std::move(next));
}

// Gathers what the solver needs, without publishing anything, which lets run() call it a second
// time just to compare signatures. The plan is changed in a fixed order: prepared, given the cash
// policy override, then the savings rule. The assumptions are summarized from that final plan.
QCoro::Task<SolverNotifier::AssembledRun> SolverNotifier::assembleRun(SolverDraft draft) {
  const RunInputs inputs = co_await readRunInputs(ref());
  if (const auto message = solverStateValidationMessage(draft, inputs.household.get())) {
    // This exception type matters: run() shows its text to the user and replaces others with a
    // generic message.
    throw UserInputValidationError(*message);
  }
  const ExecutionContext context = executionContextFor(draft, inputs.state, inputs.household);
  // The id comes from the execution context, not the recorded household, so it matches the profile
  // made from the quick inputs.
  SolverRequestSources sources{.primaryUserId = context.household ? context.household->primaryUserId : std::nullopt,
                               .today = localDay(ref().read(clockProvider)()),
                               .processorCount = QThread::idealThreadCount()};
  if (draft.sourcePlanId) {
    const PlanReviewState review = co_await ref().readFuture(planReviewProvider(*draft.sourcePlanId));
    engine::FinancialPlanPtr plan = preparePlanForRun(review.draftPlan, *context.state, context.household.get());
    sources.simulationSettings = co_await ref().readFuture(simulationSettingsProvider(*draft.sourcePlanId));
    if (draft.cashPolicyOverride) {
      plan = std::make_shared<const engine::FinancialPlan>(plan->copyWith(
          {.cashManagementPolicy = std::make_shared<const engine::CashManagementPolicy>(*draft.cashPolicyOverride)}));
    }
    plan = withSynthesizedSavingsRule(plan, draft, *context.state, sources.primaryUserId);
    const PlanAssumptionsSummary assumptions = summarizePlanAssumptions(*plan);
    sources.capitalGrowthRate = assumptions.capitalGrowth;
    sources.dividendYield = assumptions.dividendYield;
    sources.plan = std::move(plan);
  }
  AssembledRun assembled{{buildSolverRequest(draft, sources), sources.plan, context.state, context.household}, ""};
  assembled.signature = sourceSignature(assembled.input);
  co_return assembled;
}

QCoro::Task<> SolverNotifier::run() {
  const auto self = shared_from_this();
  SolverSessionState start = state();
  if (start.isRunning()) co_return;
  if (!start.invalidNumberFieldKeys.empty()) {
    start.phase = SolverRunPhase::failed;
    start.error = invalidFieldsMessage;
    publish(std::move(start));
    co_return;
  }
  cancelRerun();
  // If this run gets 5 and abandonRun() raises the counter to 6, superseded() is true at the next
  // check and the run ends without publishing.
  const int64_t generation = ++generation_;
  const int64_t revision = start.revision;
  start.phase = SolverRunPhase::running;
  start.progress.reset();
  start.result.reset();
  start.lastRequest.reset();
  start.error.reset();
  start.resultStale = false;
  // Published before the first suspension, so a second call meanwhile sees a running state and
  // returns. It is a copy, not a move, because start.draft is still needed below.
  publish(start);

  const auto superseded = [this, generation] { return !isLive() || generation != generation_; };
  try {
    const AssembledRun assembled = co_await assembleRun(start.draft);
    if (superseded()) co_return;
    const SolverRunner runner = ref().read(solverRunnerProvider);
    const SolverRunHandlePtr handle = co_await runner(assembled.input);
    if (superseded()) co_return;
    activeHandle_ = handle;
    SolverSessionState requested = state();
    requested.lastRequest = assembled.input.request;
    publish(std::move(requested));
    // The listener checks the generation too, so a late event from an abandoned run cannot
    // overwrite newer progress.
    handle->listen([weak = weak_from_this(), generation](const engine::SolverProgressEvent& event) {
      const auto owner = weak.lock();
      if (!owner || !owner->isLive() || generation != owner->generation_) return;
      SolverSessionState progressed = owner->state();
      progressed.progress = event;
      owner->publish(std::move(progressed));
    });
    const engine::SolverResult result = co_await handle->result();
    if (superseded()) co_return;
    // These failures arrive as results, not exceptions. They are logged here, and the run still
    // completes with the result and its warnings.
    if (result.status == engine::SolverStatus::evaluationFailed ||
        result.status == engine::SolverStatus::invalidRequest) {
      reportUnexpectedError(runContext, std::make_exception_ptr(engine::StateError(joinedWarnings(result.warnings))));
    }
    const AssembledRun again = co_await assembleRun(state().draft);
    if (superseded()) co_return;
    // Read afresh, because `start` has neither the request nor the progress published since.
    SolverSessionState completed = state();
    completed.phase = SolverRunPhase::completed;
    // A plan edited elsewhere during the run leaves the revision alone but changes the signature,
    // so the answer appears already stale.
    completed.resultStale = completed.revision != revision || assembled.signature != again.signature;
    completed.result = result;
    publish(std::move(completed));
    if (result.status == engine::SolverStatus::solved || result.status == engine::SolverStatus::feasibleAtBound) {
      ref().read(analyticsServiceProvider)->trackFirstResult(FirstResultKind::answer);
    }
  } catch (...) {
    // Kept so that the same exception can be reported and then thrown again to choose its message.
    // An error in a superseded run is dropped silently.
    const std::exception_ptr error = std::current_exception();
    if (!superseded()) {
      reportUnexpectedError(runContext, error);
      SolverSessionState failed = state();
      failed.phase = SolverRunPhase::failed;
      try {
        std::rethrow_exception(error);
      } catch (const UserInputValidationError& refusal) {
        failed.error = refusal.what();
      } catch (...) {
        failed.error = genericFailureMessage;
      }
      publish(std::move(failed));
    }
  }
  // A superseded run that failed also gets here; the generation check keeps it from dropping a
  // newer run's handle.
  if (isLive() && generation == generation_ && activeHandle_) {
    activeHandle_->listen(nullptr);
    activeHandle_.reset();
  }
}

// Ends the search early once a feasible candidate exists. Unlike abandonRun() it leaves the
// generation alone, so run(), still waiting for the handle's result, publishes the outcome as
// usual.
QCoro::Task<> SolverNotifier::stopAndUseThis() {
  const auto self = shared_from_this();
  SolverSessionState next = state();
  if (!next.isRunning() || !next.progress || !next.progress->bestFeasible) co_return;
  next.phase = SolverRunPhase::stopping;
  publish(std::move(next));
  // The local copy keeps the handle during the wait, as run() may reset activeHandle_ in the
  // meantime.
  if (const SolverRunHandlePtr handle = activeHandle_) co_await handle->stop();
}

const reactive::NotifierProvider<SolverNotifier> solverProvider("solverProvider");

}  // namespace kestrova::app
