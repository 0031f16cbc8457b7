// The answer operations of SolverNotifier: an answer into its plan's draft, or saved as a new
// plan.

#include "app/state/solver/solver_answer_to_plan.h"

#include "app/data/id_generator.h"
#include "app/state/core/container_reload.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/settings/simulation_settings_provider.h"
#include "app/state/solver/solver_answer_household.h"
#include "app/state/solver/solver_provider.h"
#include "app/state/solver/solver_request_builder.h"
#include "engine/base/text.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/solver/total_stock_return_variable.h"

namespace kestrova::app {

std::vector<engine::AssumptionGeneratorPtr> replaceCapitalGrowthRate(
    const std::vector<engine::AssumptionGeneratorPtr>& generators, double rate) {
  const auto constant = std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(rate);
  std::vector<engine::AssumptionGeneratorPtr> replaced;
  bool placed = false;
  for (const auto& generator : generators) {
    if (generator->assumptionType() != engine::AssumptionKind::capitalGrowthRate) {
      replaced.push_back(generator);
    } else if (!placed) {
      replaced.push_back(constant);
      placed = true;
    }
  }
  if (!placed) replaced.push_back(constant);
  return replaced;
}

QCoro::Task<bool> SolverNotifier::openPlan(std::string planId, PlanWorkspaceTab tab) {
  return ref().notifier(navigatorProvider)->openPlan(std::move(planId), tab);
}

QCoro::Task<> SolverNotifier::syncTerminalNetWorthFloor(const std::string& planId) {
  const SolverDraft draft = state().draft;
  const std::optional<double> floor =
      draft.requireTerminalNetWorth ? std::optional(draft.terminalNetWorth) : std::nullopt;
  const SimulationSettings settings = co_await ref().readFuture(simulationSettingsProvider(planId));
  if (settings.terminalNetWorthFloor == floor) co_return;
  co_await ref()
      .notifier(simulationSettingsProvider(planId))
      ->save(settings.copyWith({.terminalNetWorthFloor = floor, .clearTerminalNetWorthFloor = !floor}));
}

QCoro::Task<> SolverNotifier::applyToPlan() {
  const auto self = shared_from_this();
  const SolverSessionState session = state();
  if (!session.result || !session.lastRequest || !session.draft.sourcePlanId || session.resultStale ||
      !session.result->resolvedPlan) {
    co_return;
  }
  const engine::SolverResult& result = *session.result;
  const engine::SolverVariable& variable = *session.lastRequest->variable;
  if (variable.type() == engine::SolverVariableType::totalStockReturn && !result.answer) co_return;
  const std::string planId = *session.draft.sourcePlanId;
  co_await ref().readFuture(planReviewProvider(planId));
  if (!isLive()) co_return;
  const engine::FinancialPlanPtr draftPlan = ref().read(draftPlanProvider(planId));
  const engine::FinancialPlan& resolved = *result.resolvedPlan;

  engine::FinancialPlanPatch patch{.cashManagementPolicy = resolved.cashManagementPolicy};
  PlanWorkspaceTab tab = PlanWorkspaceTab::cashFlow;
  switch (variable.type()) {
    case engine::SolverVariableType::monthlySpending: patch.expenses = resolved.expenses; break;
    case engine::SolverVariableType::savingsRate:
      patch.expenses = resolved.expenses;
      patch.autoInvestments = resolved.autoInvestments;
      break;
    case engine::SolverVariableType::retirementDate:
      patch.milestones = resolved.milestones;
      patch.incomes = resolved.incomes;
      patch.expenses = resolved.expenses;
      patch.autoInvestments = resolved.autoInvestments;
      patch.endDate = resolved.endDate;
      tab = PlanWorkspaceTab::assumptions;
      break;
    case engine::SolverVariableType::totalStockReturn: {
      const auto& stockReturn = static_cast<const engine::TotalStockReturnVariable&>(variable);
      const double rate = *result.answer - stockReturn.fixedDividendYield();
      patch.assumptionGenerators = replaceCapitalGrowthRate(draftPlan->assumptionGenerators, rate);
      tab = PlanWorkspaceTab::assumptions;
      if (session.lastRequest->evaluation.simulator == engine::SolverSimulator::randomAnnualRate) {
        const SimulationSettings settings = co_await ref().readFuture(simulationSettingsProvider(planId));
        SimulationAssumptionsSettings assumptions = settings.assumptions;
        assumptions.capitalGrowthRate.mean = rate;
        co_await ref()
            .notifier(simulationSettingsProvider(planId))
            ->save(settings.copyWith({.assumptions = assumptions}));
      }
      break;
    }
    case engine::SolverVariableType::assumptionRate: co_return;
  }
  co_await syncTerminalNetWorthFloor(planId);
  if (!isLive()) co_return;
  ref()
      .notifier(draftPlanProvider(planId))
      ->update(std::make_shared<const engine::FinancialPlan>(draftPlan->copyWith(patch)));
  QCoro::Task<bool> opening = openPlan(planId, tab);
  co_await std::move(opening);
}

QCoro::Task<engine::FinancialPlanPtr> SolverNotifier::saveStandalonePlan(std::string name,
                                                                         SolverCurrentFinancialsChoice choice) {
  const auto self = shared_from_this();
  const SolverSessionState session = state();
  if (!session.result || session.draft.sourcePlanId || session.resultStale || !session.result->resolvedPlan) {
    co_return engine::FinancialPlanPtr();
  }
  const engine::SolverResult& result = *session.result;
  const GlobalSettings settings = co_await ref().readFuture(globalSettingsProvider);
  const std::optional<engine::UserAccountContext> household =
      quickPlanHouseholdToSave(result.resolvedUserContext, settings.userContext.get());
  const CurrentFinancialStatePtr recorded = co_await ref().readFuture(currentFinancialStateProvider);
  if (!isLive()) co_return engine::FinancialPlanPtr();
  std::optional<engine::CurrentFinancialState> financials;
  if (choice == SolverCurrentFinancialsChoice::useSynthesized && result.currentFinancialState) {
    financials = result.currentFinancialState->copyWith({.assets = recorded->assets, .debts = recorded->debts});
  }
  const engine::FinancialPlan plan =
      result.resolvedPlan->copyWith({.id = IdGenerator::generate(), .name = engine::trim(name)});
  const SimulationSettings simulationSettings = simulationSettingsForSolverDraft(session.draft, plan.id);

  const auto settingsService = ref().read(globalSettingsServiceProvider);
  const auto stateService = ref().read(currentFinancialStateServiceProvider);
  const auto plansService = ref().read(plansServiceProvider);
  const auto simulationSettingsService = ref().read(simulationSettingsServiceProvider);
  TavorinDatabase& database = requireInjectedDatabase(ref().read(tavorinDatabaseProvider).get());
  std::optional<engine::FinancialPlan> created;
  std::exception_ptr failure;
  try {
    co_await database.writeUserData([&](UserDataWriteContext& unit) {
      if (household) {
        GlobalSettings withHousehold = settings;
        withHousehold.userContext = std::make_shared<const engine::UserAccountContext>(*household);
        settingsService->saveSettings(unit, withHousehold);
      }
      if (financials) stateService->repository().save(unit, *financials);
      created = plansService->repository().create(unit, plan);
      simulationSettingsService->repository().upsert(unit, simulationSettings);
      return true;
    });
  } catch (...) {
    failure = std::current_exception();
  }

  if (isLive()) {
    if (household || failure) ref().notifier(globalSettingsProvider)->adopt(settingsService->loadSettings());
    if (financials || failure) co_await reload(ref(), currentFinancialStateProvider);
    if (isLive()) co_await ref().notifier(plansProvider)->reloadFromStorage();
  }
  if (failure) std::rethrow_exception(failure);
  if (!isLive()) co_return engine::FinancialPlanPtr();
  ref().notifier(simulationSettingsProvider(plan.id))->show(nullptr, simulationSettings);
  const auto saved = std::make_shared<const engine::FinancialPlan>(std::move(*created));
  QCoro::Task<bool> opening = openPlan(plan.id, PlanWorkspaceTab::projection);
  co_await std::move(opening);
  co_return saved;
}

}  // namespace kestrova::app
