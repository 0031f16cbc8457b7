/*
 * Turns a run's numbered entities back into a financial snapshot at a period's end and records
 * what the period brought. The start snapshot serves as the template: its accounts, assets and
 * debts are walked in order, and each takes its present value from the run's entities, or keeps
 * its start value where the run holds none. The projection comes first because both the detailed
 * record and the summary can use it; when it is not built, the summary gets net worth by owner
 * instead. The closing methods are const yet fill caches kept between periods, without a lock, so
 * one handler serves one thread at a time.
 */
#include "engine/runner/run/snapshot_event_handler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/results/projection_period_summary_builder.h"
#include "engine/runner/state/account_type_treatment.h"
#include "engine/runner/state/derived_entity_labels.h"
#include "engine/runner/state/income_cash_pool.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

using EntityMap = RunEntities;
using AmountsByType = OrderedMap<EntityType, double>;

// Entities of other kinds in a mixed list are passed over, so the same list can be summed once for
// each kind; an empty list gives 0.
template <typename Kind>
double sumOf(const std::vector<EntityPtr>& entities) {
  double sum = 0;
  for (const auto& entity : entities) {
    if (isa<Kind>(*entity)) sum += entity->value;
  }
  return sum;
}

// The basic entities of `entities` whose type passes `select`, in order.
template <typename Select>
std::vector<EntityPtr> basicEntitiesOf(const std::vector<EntityPtr>& entities, Select select) {
  std::vector<EntityPtr> selected;
  for (const auto& entity : entities) {
    if (isa<BasicEntity>(*entity) && select(entity->entityType())) selected.push_back(entity);
  }
  return selected;
}

// A null map sums to 0, as an empty one does.
double sumAmounts(const AmountsByType* amounts) {
  double sum = 0;
  if (amounts) {
    for (const auto& [type, amount] : *amounts) sum += amount;
  }
  return sum;
}

// The fields and value of the run's version of a start holding, the holding itself when the run
// does not know it.
struct CurrentHolding {
  // Refers to the start holding or to the run's entity without owning it, so use it only while
  // both stand.
  const Entity& fields;
  double value;
};

// The entry under `id`, found through the numbering: outputs name entities by id.
std::optional<EntityHandle> entryOf(const EntityMap& entities, const std::string& id) {
  const std::optional<EntityHandle> handle = entities.handles().find(id);
  // An id can have a number while the run holds no entity under it, so both are checked before a
  // handle is used to read a value.
  return handle && entities.holds(*handle) ? handle : std::nullopt;
}

CurrentHolding currentHolding(const Entity& holding, const EntityMap& entities) {
  const std::optional<EntityHandle> current = entryOf(entities, holding.id);
  if (!current) return {holding, holding.value};
  return {entities.fields(*current), entities.value(*current)};
}

// The run keeps an account's cash as an entity of its own, under the account's id with "_cash"
// added: the balance of "checking" is read from "checking_cash". Without that entity the start
// balance stands.
double cashBalance(const SavingAccount& account, const EntityMap& entities) {
  const std::optional<EntityHandle> cash = entryOf(entities, account.id + "_cash");
  return cash ? entities.value(*cash) : account.balance;
}

// The run's own copy of an asset or debt of the start snapshot, which its payments change.
template <typename T>
std::shared_ptr<const T> currentOf(const std::shared_ptr<const T>& started, const EntityMap& entities) {
  const std::optional<EntityHandle> handle = entryOf(entities, started->id);
  // An entity of another type under the same id fails the cast and also falls back to the start
  // object.
  if (auto projected = handle ? dynCast<T>(entities.entity(*handle)) : nullptr) return projected;
  return started;
}

SavingAccountPtr projectCashAccount(const SavingAccount& account, std::vector<std::string> ownerIds,
                                    const EntityMap& entities) {
  return std::make_shared<const SavingAccount>(account.id, account.name, cashBalance(account, entities),
                                               std::move(ownerIds));
}

// The holdings whose cost basis is added up for their account. Other types still count toward its
// value and its allocation.
bool isHoldingType(EntityType type) {
  return type == EntityType::stock || type == EntityType::bond || type == EntityType::cash;
}

// The account re-split by what it now holds, run-made holdings first.
InvestmentAccountPtr projectSummaryAccount(const InvestmentSummaryAccount& account, const AmountsByType* extras,
                                           std::vector<std::string> ownerIds, const EntityMap& entities) {
  AmountsByType amounts;
  double value = 0;
  // Keeps the split by type and the account's total in step: whatever enters one enters the other.
  const auto add = [&](EntityType type, double amount) {
    amounts[type] += amount;
    value += amount;
  };
  if (extras) {
    for (const auto& [type, amount] : *extras) add(type, amount);
  }
  // The flag tells a basis that sums to 0 from no basis at all; only the latter falls back to the
  // account's own figure.
  double basisSum = 0;
  bool basisFound = false;
  for (const auto& holding : account.entities) {
    const CurrentHolding current = currentHolding(*holding, entities);
    const bool basic = isa<BasicEntity>(current.fields);
    // The type comes from the run's version only when that is a basic entity; otherwise the start
    // holding's type files the amount.
    add(basic ? current.fields.entityType() : holding->entityType(), current.value);
    if (!basic || !isHoldingType(current.fields.entityType())) continue;
    const std::optional<EntityHandle> numbered = entities.handles().find(holding->id);
    if (const double* basis = numbered ? entities.costBasis(*numbered) : nullptr) {
      basisSum += *basis;
      basisFound = true;
    }
  }
  const double total = sumAmounts(&amounts);
  // With a total of zero or less the fractions would be undefined or have the wrong sign, so an
  // emptied account keeps its start allocation.
  EntityAllocation allocation = account.allocation;
  if (total > 0) {
    std::vector<EntityType> types;
    std::vector<double> fractions;
    for (const auto& [type, amount] : amounts) {
      types.push_back(type);
      // For example, 10 of run-made stock with start holdings now worth 50 in stock and 40 in
      // bonds gives a total of 100 and the fractions 0.6 and 0.4.
      fractions.push_back(amount / total);
    }
    allocation = EntityAllocation::fromLists(types, fractions);
  }
  // The projected balance is also entered as the prior year-end balance, since the snapshot is
  // taken at the period's end. A basis found among the holdings is marked explicit; otherwise the
  // account's basis and its mark carry over.
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = account.type,
      .allocation = std::move(allocation),
      .id = account.id,
      .name = account.name,
      .ownerIds = std::move(ownerIds),
      .totalBalance = value,
      .costBasis = basisFound ? std::optional(basisSum) : account.costBasis(),
      .costBasisIsExplicit = basisFound || account.costBasisIsExplicit,
      .defaultFrequency = account.defaultFrequency(),
      .priorYearEndBalance = value,
      .reinvestDividends = account.reinvestDividends,
  });
}

}  // namespace

SnapshotEventHandler::SnapshotEventHandler(const FinancialSnapshot& startSnapshot, EntityAccountResolver& resolver,
                                           OwnerLookup ownerLookup, OwnersRevision ownersRevision)
    : startSnapshot_(startSnapshot),
      resolver_(resolver),
      ownerLookup_(std::move(ownerLookup)),
      ownersRevision_(std::move(ownersRevision)) {
  // These ids tell the start holdings from those the run made. Without them a start holding would
  // count twice in its account, once as itself and once among the extras.
  for (const auto& account : startSnapshot_.investmentAccounts) {
    for (const auto& holding : account->entities) snapshotHoldingIds_.insert(holding->id);
  }
  for (const auto& account : startSnapshot_.cashAccounts) {
    for (const auto& holding : account->entities) snapshotHoldingIds_.insert(holding->id);
  }
}

// The entities and the derived and tax lists must not be null. The snapshots list is needed only
// with keepSnapshots, the summaries and the withdrawals by bucket only with keepSummaries. Missing
// lists of figures are passed on as empty spans.
PeriodCloseResult SnapshotEventHandler::handleSnapshotEvent(const PeriodCloseInputs& inputs) const {
  const Period period(inputs.periodStart, TimeSpan::year());
  const EntityMap& entities = *inputs.entities;
  const std::vector<EntityPtr>& derived = *inputs.derivedEntities;
  const std::vector<EntityPtr>& taxes = *inputs.taxEntities;

  std::optional<FinancialSnapshot> projected;
  // Projecting walks the entities and rebuilds the accounts, so it is done only when a caller
  // wants the result.
  if (inputs.keepSnapshots || inputs.captureFinancialSnapshot) {
    projected = buildProjectedFinancialSnapshot(inputs.eventTime, entities);
  }
  const double endValue = entities.netWorth();
  // Covers whatever moved the values, not only cash flow: a period that starts at 100,000 and ends
  // at 108,000 changes by 8,000.
  const double netWorthChange = endValue - inputs.periodStartValue;

  if (inputs.keepSnapshots) {
    auto investmentIncome = basicEntitiesOf(
        derived, [](EntityType type) { return type == EntityType::dividend || type == EntityType::interest; });
    // Income of 120,000 with 2,000 of dividends and interest, less 60,000 of expenses and 25,000
    // of taxes, gives 37,000. Capital gains are listed in the snapshot but left out of this sum.
    const double netCashFlow =
        sumOf<Income>(derived) + sumOf<BasicEntity>(investmentIncome) - sumOf<Expense>(derived) - sumOf<Expense>(taxes);
    std::vector<EntityPtr> endingEntities;
    for (const auto& [id, entity] : entities) endingEntities.push_back(entity);
    // The projection exists here because keepSnapshots alone is enough to build it. It is copied,
    // not moved, as the summary and the result still need it.
    inputs.snapshots->push_back(PlanProjectionSnapshot{
        .period = period,
        .projectedSnapshot = *projected,
        .derivedEntities = derived,
        .taxEntities = taxes,
        .investmentIncomeEntities = std::move(investmentIncome),
        .capitalGainEntities =
            basicEntitiesOf(derived, [](EntityType type) { return type == EntityType::capitalGain; }),
        .netCashFlow = netCashFlow,
        .netWorthChange = netWorthChange,
        .notes = PlanProjectionSnapshot::notesFor(period),
        .endingEntities = std::move(endingEntities),
        .assumptions = inputs.assumptions,
    });
  }

  if (inputs.keepSummaries) {
    std::optional<std::span<const OwnerAmount>> networthByOwner;
    // The summary gets either the projected snapshot or the amounts by owner, so this work is
    // skipped when the snapshot is there.
    if (!projected) {
      if (!ownerNetWorth_)
        ownerNetWorth_.emplace(startSnapshot_, resolver_, ownerLookup_, snapshotHoldingIds_, ownersRevision_);
      networthByOwner = ownerNetWorth_->amounts(entities);
    }
    ProjectionPeriodSummaryBuilder::keep(
        *inputs.summaries, networthByOwner, period, inputs.assumptions, derived, taxes, netWorthChange,
        inputs.inflationIndex, *inputs.withdrawalsByBucket, projected,
        [this](const Entity& entity) { return resolveBucketForEntity(entity); },
        inputs.holdingYields != nullptr ? std::span<const PeriodHoldingYield>(*inputs.holdingYields)
                                        : std::span<const PeriodHoldingYield>(),
        inputs.yieldSources != nullptr ? inputs.yieldSources->sources() : std::span<const PeriodYieldSource>(),
        [this](const PeriodYieldSource& source) { return resolveBucketForYield(source); },
        inputs.expenseFigures != nullptr ? std::span<const PeriodExpenseFigure>(*inputs.expenseFigures)
                                         : std::span<const PeriodExpenseFigure>(),
        inputs.incomeFigures != nullptr ? std::span<const PeriodIncomeFigure>(*inputs.incomeFigures)
                                        : std::span<const PeriodIncomeFigure>(),
        inputs.taxFigures != nullptr ? std::span<const PeriodTaxFigure>(*inputs.taxFigures)
                                     : std::span<const PeriodTaxFigure>(),
        inputs.federalComputation);
  }
  // The projection is moved out last, after the summary has read it. The period's end becomes the
  // next start, so periods join without a gap.
  return {endValue, period.end, std::move(projected)};
}

std::optional<WithdrawalAccountBucket> SnapshotEventHandler::resolveBucketForEntity(const Entity& entity) const {
  const auto type = resolver_.resolveAccountType(entity, accountSourceDepth);
  if (!type) return std::nullopt;
  const WithdrawalAccountBucket bucket = bucketForAccountType(*type);
  // Summaries report cash accounts with the taxable money.
  return bucket == WithdrawalAccountBucket::cash ? WithdrawalAccountBucket::taxable : bucket;
}

std::optional<WithdrawalAccountBucket> SnapshotEventHandler::resolveBucketForYield(
    const PeriodYieldSource& source) const {
  // Holding keys index the table directly, so it grows to the largest key seen: key 7 needs eight
  // slots.
  if (yieldBuckets_.size() <= source.holdingKey) yieldBuckets_.resize(source.holdingKey + 1);
  std::vector<KnownYieldBucket>& known = yieldBuckets_[source.holdingKey];
  auto entry = std::ranges::find_if(
      known, [&source](const KnownYieldBucket& bucket) { return sameIdEnding(bucket.idEnding, source.idEnding); });
  // A new entry has no revision, which makes the check below resolve it at once. It keeps a view
  // of the ending, not a copy, so that text must outlive the handler.
  if (entry == known.end()) entry = known.insert(known.end(), {.idEnding = source.idEnding});
  const uint64_t revision = resolver_.tablesRevision();
  // The revision, not the bucket, marks an entry as known, so the answer "no bucket" is remembered
  // too.
  if (!entry->revision || *entry->revision != revision) {
    // The account is found from the entity's id and sources, never from its value.
    const BasicEntity derived(source.type, DerivedEntityLabels::of(*source.holding).id(source.idEnding), "", 0,
                              Frequency::monthly, source.holding);
    entry->bucket = resolveBucketForEntity(derived);
    entry->revision = revision;
  }
  return entry->bucket;
}

OrderedMap<std::string, SnapshotEventHandler::AmountsByType> SnapshotEventHandler::buildRuntimeExtrasByAccount(
    const EntityMap& entities) const {
  OrderedMap<std::string, AmountsByType> extras;
  for (const EntityHandle handle : entities.inOrder()) {
    const Entity& entity = entities.fields(handle);
    const double value = entities.value(handle);
    if (snapshotHoldingIds_.count(entities.id(handle)) > 0 || !isa<BasicEntity>(entity)) continue;
    // Written as a negated comparison so that a NaN is dropped as well. Negative values beyond the
    // threshold stay and lower their type's sum.
    if (!(std::abs(value) > runtimeExtraThreshold)) continue;
    const auto accountId = resolver_.resolveAccountId(entity, accountSourceDepth);
    if (!accountId) continue;
    // Holdings of one type in one account merge: two run-made stock holdings of 300 and 200 become
    // 500 of stock.
    extras[*accountId][entity.entityType()] += value;
  }
  return extras;
}

FinancialSnapshot SnapshotEventHandler::buildProjectedFinancialSnapshot(const DateTime& time,
                                                                        const EntityMap& entities) const {
  // Gathered in one pass before the accounts are built, so that each account only looks up its own
  // share.
  const auto extras = buildRuntimeExtrasByAccount(entities);
  FinancialSnapshot projected{.date = time};
  for (const auto& account : startSnapshot_.cashAccounts) {
    projected.cashAccounts.push_back(projectCashAccount(*account, ownerLookup_(account->id), entities));
  }
  // The income cash pool belongs to no start account, so it is added as a cash account of its own,
  // without owner ids; left out, its money would be missing from the snapshot.
  if (const std::optional<EntityHandle> pool = incomeCashPoolIn(entities)) {
    projected.cashAccounts.push_back(
        std::make_shared<const SavingAccount>(incomeCashPoolId, entities.fields(*pool).name, entities.value(*pool)));
  }
  for (const auto& account : startSnapshot_.investmentAccounts) {
    auto ownerIds = ownerLookup_(account->id);
    // The casts below are unchecked and rely on kind() naming the account's real class. A new kind
    // needs its own case here, or its accounts drop out of the projection.
    switch (account->kind()) {
      case AccountKind::investmentSummary:
        projected.investmentAccounts.push_back(
            projectSummaryAccount(static_cast<const InvestmentSummaryAccount&>(*account), extras.find(account->id),
                                  std::move(ownerIds), entities));
        break;
      case AccountKind::saving:
        projected.investmentAccounts.push_back(
            projectCashAccount(static_cast<const SavingAccount&>(*account), std::move(ownerIds), entities));
        break;
    }
  }
  // Assets and debts are shared, not copied: each entry is the run's present object or, failing
  // that, the start snapshot's own.
  for (const auto& asset : startSnapshot_.assets) projected.assets.push_back(currentOf(asset, entities));
  for (const auto& debt : startSnapshot_.debts) projected.debts.push_back(currentOf(debt, entities));
  return projected;
}

}  // namespace kestrova::engine
