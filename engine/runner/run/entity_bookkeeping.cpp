#include "engine/runner/run/entity_bookkeeping.h"

#include <algorithm>
#include <memory>

#include "engine/runner/run/run_context.h"
#include "engine/runner/state/account_type_treatment.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// Amounts within a cent of a limit do not cross it.
constexpr double tolerance = 0.01;
// How far along an entity's sources its account is looked for.
constexpr int64_t accountTypeDepth = 4;

double basicValueOrZero(const RunEntities& entities, const SetUpHandle& known) {
  const std::optional<EntityHandle> handle = entities.heldAt(known);
  if (!handle || dynCast<BasicEntity>(&entities.fields(*handle)) == nullptr) return 0.0;
  return entities.value(*handle);
}

bool isTaxableIncomeEntity(RunContext& run, const Entity& entity) {
  if (dynCast<BasicEntity>(&entity) == nullptr) return true;
  const auto accountType = accountTypeForEntity(run, entity);
  if (!accountType) return true;
  const InvestmentAccountMeta& meta = InvestmentAccountMetaRegistry::getMeta(*accountType);
  switch (entity.entityType()) {
    case EntityType::dividend: return meta.isDividendTaxable;
    case EntityType::interest: return meta.isInterestTaxable;
    case EntityType::capitalGain:
      // Unrealised growth is never taxed while it is held.
      return EntityAccountResolver::isRealizedSaleEntityId(entity.id) && meta.isCapitalGainTaxable;
    default: return true;
  }
}

}  // namespace

std::optional<InvestmentAccountType> accountTypeForEntity(RunContext& run, const Entity& entity) {
  return run.entityAccountResolver().resolveAccountType(entity, accountTypeDepth);
}

std::optional<std::string> resolveAccountIdForEntity(RunContext& run, const Entity& entity) {
  return run.entityAccountResolver().resolveAccountId(entity, accountSourceDepth);
}

bool isHeldInAccount(RunContext& run, const Entity& entity, const std::string& accountId) {
  const std::string* found = run.entityAccountResolver().findAccountId(entity, accountSourceDepth);
  return found != nullptr && *found == accountId;
}

bool isHeldInAnAccount(RunContext& run, const Entity& entity) {
  return run.entityAccountResolver().findAccountId(entity, accountSourceDepth) != nullptr;
}

TaxTreatment resolveTaxTreatmentForEntity(RunContext& run, const Entity& entity) {
  const auto type = accountTypeForEntity(run, entity);
  return type ? taxTreatmentForAccountType(*type) : TaxTreatment::unknown;
}

double accountBalance(RunContext& run, const NumberedAccount& account, const RunState& state) {
  // The run's answers by handle, as isHeldInAccount finds them, hash no id.
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  double balance = 0.0;
  for (const EntityHandle handle : state.entities.inOrder()) {
    if (accounts.isHeldIn(handle, account)) balance += state.entities.value(handle);
  }
  return balance;
}

double totalCashValue(RunContext& run, const RunState& state) {
  // The set-up's tables, which the handles follow; a run's copy lists the same holdings.
  const OrderedSet<std::string>& snapshotCash = run.setup().accounts().snapshotCashEntityIds;
  const std::vector<SetUpHandle>& snapshotCashHandles = run.setup().snapshotCashHandles();
  const EntityHandles* numbering = &state.entities.handles();
  double total = 0.0;
  // Whether every snapshot cash holding is known by its number in these entries, which then tells
  // a runtime cash holding from a snapshot one without hashing its id again.
  bool allNumbered = true;
  for (size_t place = 0; place < snapshotCash.size(); ++place) {
    total += basicValueOrZero(state.entities, snapshotCashHandles[place]);
    allNumbered = allNumbered && snapshotCashHandles[place].setUp == numbering;
  }
  const auto isSnapshotCash = [&](EntityHandle handle) {
    if (!allNumbered) return snapshotCash.contains(state.entities.id(handle));
    return std::any_of(snapshotCashHandles.begin(), snapshotCashHandles.end(),
                       [handle](const SetUpHandle& known) { return known.handle == handle; });
  };
  for (const EntityHandle handle : run.runtimeCash()) {
    // Neither a holding the entries lack nor one of another kind counts (the total, from +0, is
    // never -0, so leaving out a zero changes nothing).
    if (!state.entities.holds(handle) || isSnapshotCash(handle) ||
        dynCast<BasicEntity>(&state.entities.fields(handle)) == nullptr) {
      continue;
    }
    total += state.entities.value(handle);
  }
  return total;
}

bool holdingsOverdrawn(const RunState& state) {
  double invested = 0.0;
  for (const EntityHandle handle : state.entities.inOrder()) {
    const auto* holding = dynCast<BasicEntity>(&state.entities.fields(handle));
    if (holding == nullptr) continue;
    const EntityType type = holding->entityType();
    if (type == EntityType::cash || type == EntityType::stock || type == EntityType::bond) {
      invested += state.entities.value(handle);
    }
  }
  // NaN compares false and so never stops a run.
  return invested < -tolerance;
}

std::vector<EntityPtr> filterTaxableIncomeEntities(RunContext& run, const std::vector<EntityPtr>& entities) {
  std::vector<EntityPtr> taxable;
  for (const EntityPtr& entity : entities) {
    if (isTaxableIncomeEntity(run, *entity)) taxable.push_back(entity);
  }
  return taxable;
}

double summarizeTaxableInvestmentIncome(const std::vector<EntityPtr>& entities) {
  double total = 0.0;
  for (const EntityPtr& entity : entities) {
    if (dynCast<BasicEntity>(entity.get()) != nullptr && entity->entityType() == EntityType::capitalGain) {
      total += entity->value;
    }
  }
  return total;
}

void appendInvestmentIncomeSummaries(const DateTime& eventTime, const DateTime& periodStart, double total,
                                     std::vector<EntityPtr>& taxEntities) {
  if (!(total > tolerance)) return;
  const std::string year = std::to_string(eventTime.year());
  const BasicEntity summary = BasicEntity::capitalGain("tax_summary_capital_gains_" + year,
                                                       "Taxable Capital Gains " + year, total, Frequency::annual);
  taxEntities.push_back(
      std::make_shared<const BasicEntity>(summary.copyWith({.startDate = periodStart, .endDate = eventTime})));
}

}  // namespace kestrova::engine
