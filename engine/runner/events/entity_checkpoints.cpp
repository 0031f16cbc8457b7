#include "engine/runner/events/entity_checkpoints.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/derived_tax_records.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/assumption_kind_set.h"
#include "engine/runner/setup/assumption_lookup.h"
#include "engine/runner/setup/bond_calculator.h"
#include "engine/runner/setup/calculator_registry.h"
#include "engine/runner/setup/cash_calculator.h"
#include "engine/runner/setup/derived_entity_kind.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/setup/holding_yield_ids.h"
#include "engine/runner/setup/stock_calculator.h"
#include "engine/runner/setup/yield_slot_kinds.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/runner/state/derived_yield_treatment.h"
#include "engine/runner/state/dividend_payout_cash.h"
#include "engine/runner/state/finite_run_figures.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/preview_accrual_profiles.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

// Amounts of a cent or less are not moved, reinvested or given a lot of their own.
constexpr double tolerance = 0.01;

constexpr DerivedEntityKind payoutKind{dividendPayoutCashSuffix, "Cash from Dividend", EntityType::cash,
                                       Frequency::monthly};
constexpr std::string_view payoutIdEnding = "_cash_from_dividend";
constexpr std::string_view bondInterestIdEnding = "_bond_interest";

// The assumptions the lean valuation of each kind of holding reads.
constexpr std::array stockKinds{AssumptionKind::dividendYield, AssumptionKind::capitalGrowthRate};
constexpr std::array bondKinds{AssumptionKind::bondYield, AssumptionKind::bondInterestYield};
constexpr std::array cashKinds{AssumptionKind::cashInterestRate};
constexpr AssumptionKindSet stockAssumptionKinds{stockKinds};
constexpr AssumptionKindSet bondAssumptionKinds{bondKinds};
constexpr AssumptionKindSet cashAssumptionKinds{cashKinds};

const AssumptionKindSet& leanAssumptionKinds(EntityType type) {
  switch (type) {
    case EntityType::stock: return stockAssumptionKinds;
    case EntityType::bond: return bondAssumptionKinds;
    default: return cashAssumptionKinds;
  }
}

bool isSheltered(TaxTreatment treatment) {
  return treatment == TaxTreatment::taxFree || treatment == TaxTreatment::taxDeferred;
}

// Reinvested income is new money in the holding: it raises the basis, which a holding without
// an entry takes to be its value. Inlined: most valuations of a stock or bond reinvest.
[[gnu::always_inline]] inline void addToCostBasis(RunState& state, EntityHandle holding, double holdingValue,
                                                  double amount) {
  if (double* basis = state.entities.costBasis(holding)) {
    *basis += amount;
  } else {
    state.entities.setCostBasis(holding, holdingValue + amount);
  }
}

// The sum of the `type` flows derived from the holding whose ids end with `idEnding`.
double derivedSum(const std::vector<EntityPtr>& results, const std::string& holdingId, EntityType type,
                  std::string_view idEnding) {
  double sum = 0;
  for (const EntityPtr& entity : results) {
    if (basicEntityOfType(entity.get(), type) != nullptr && entity->generatedFrom &&
        entity->generatedFrom->id == holdingId && entity->id.ends_with(idEnding)) {
      sum += entity->value;
    }
  }
  return sum;
}

// The dividends or bond interest that stayed in the holding, added to its cost basis.
double updateInvestmentBasisForReinvestedIncome(RunContext& run, RunState& state, EntityHandle handle,
                                                const Entity& advanced, const std::vector<EntityPtr>& results,
                                                const std::string& holdingId) {
  double reinvested = 0;
  if (basicEntityOfType(&advanced, EntityType::stock) != nullptr) {
    if (!run.reinvestsDividends(handle)) return 0;
    reinvested = derivedSum(results, holdingId, EntityType::dividend, "");
    if (reinvested == 0) return 0;
  } else if (basicEntityOfType(&advanced, EntityType::bond) != nullptr) {
    // Bond interest stays in the bond whatever the account's dividend setting.
    reinvested = derivedSum(results, holdingId, EntityType::interest, bondInterestIdEnding);
    if (reinvested <= tolerance) return 0;
  } else {
    return 0;
  }
  addToCostBasis(state, handle, advanced.value, reinvested);
  return reinvested;
}

// Keeps the long- and short-term split of the stock or bond holding `holdingId` worth
// `valueBefore` in step with its new value `valueAfter`; reinvested income is a purchase made at
// the checkpoint. Inlined: the lean valuation of every holding ends here.
[[gnu::always_inline]] inline void updateHoldingLedger(RunState& state, EntityHandle handle, const DateTime& instant,
                                                       double valueBefore, const std::string& holdingId,
                                                       double valueAfter, double reinvested) {
  requireFiniteValue(holdingId, valueAfter, instant);
  HoldingPeriodLedger& ledger = state.entities.ledgerEntry(handle);
  ledger.revalue(instant, valueBefore, valueAfter, reinvested);
  if (ledger.isDepleted()) state.entities.eraseLedger(handle);
}

// updateHoldingLedger when `before` is a stock or bond holding and `after` one of the same type.
void updateHoldingLedgerAfterCheckpoint(RunState& state, EntityHandle handle, const DateTime& instant,
                                        const Entity& before, const Entity& after, double reinvested) {
  const auto* held = dynCast<BasicEntity>(&before);
  if (held == nullptr || (held->entityType() != EntityType::stock && held->entityType() != EntityType::bond) ||
      basicEntityOfType(&after, held->entityType()) == nullptr) {
    return;
  }
  updateHoldingLedger(state, handle, instant, before.value, after.id, after.value, reinvested);
}

// The first cash holding of `account` among the entries `accounts` answers for, other than
// `except`.
std::optional<EntityHandle> firstCashOfAccount(const HoldingAccounts& accounts, const NumberedAccount& account,
                                               EntityHandle except) {
  for (const EntityHandle handle : accounts.cash()) {
    if (handle != except && accounts.isHeldIn(handle, account)) return handle;
  }
  return std::nullopt;
}

// Puts a paid-out dividend of the holding under `holding` into cash of the holding's account: an
// existing cash holding, or else the payout itself becomes one. A holding without an account pays
// into household cash.
void creditDividendPayoutCash(RunContext& run, RunState& state, const DateTime& instant, const BasicEntity& payout,
                              EntityHandle holding) {
  if (!(payout.value > tolerance)) return;
  // The answers by handle read no id; they stand until the entries or the resolver's tables change.
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  const std::optional<std::string>& accountId = accounts.accountId(holding);
  if (!accountId) {
    creditCash(run, state, instant, payout.value);
    return;
  }
  const EntityHandle handle = state.entities.handles().dividendCashOf(holding);
  const NumberedAccount account{*accountId, accounts.accountPlace(holding)};
  if (const std::optional<EntityHandle> receiver = firstCashOfAccount(accounts, account, handle)) {
    // Interest up to now is earned on the balance before the payout.
    advanceCashEntityTo(run, state, *receiver, instant);
    state.entities.setValue(*receiver, state.entities.value(*receiver) + payout.value);
    return;
  }
  // A payout cash the run keeps already is entered in the account tables as well; an account
  // outside the table has no place to compare.
  if (!run.runtimeCash().contains(handle)) {
    if (account.place == HoldingAccounts::notInTable || run.entryAccounts().enteredPlace(handle) != account.place) {
      run.registerRuntimeHolding(handle, payout.id, *accountId);
    }
    run.runtimeCash().insert(handle);
  }
  const std::optional<EntityHandle> existing = state.entities.cashHandleAt(handle);
  if (existing && hasCashInterestAssumption(run, instant)) {
    advanceCashEntityTo(run, state, *existing, instant);
  }
  const double balance = (existing ? state.entities.value(*existing) : 0) + payout.value;
  state.entities.insertOrAssign(handle, std::make_shared<const BasicEntity>(payout.copyWith({.value = balance})));
  state.entities.setLastValued(handle, instant);
}

// The checkpoint of a run that keeps no detail: the calculators' arithmetic without their
// derived entities, reporting the same amounts for tax as the full valuation. It writes the
// holding's values in the run's entries.
class LeanAccrual {
 public:
  // `handle` names the run's entry of a stock, bond or cash holding.
  LeanAccrual(RunContext& run, RunState& state, EntityHandle handle, const DateTime& start, const DateTime& time,
              const TimeSpan& span, const std::vector<FinancialAssumption>& assumptions)
      : run_(run),
        state_(state),
        entities_(state.entities),
        handle_(handle),
        before_(static_cast<const BasicEntity&>(entities_.fields(handle))),
        valueBefore_(entities_.value(handle)),
        start_(start),
        time_(time),
        span_(span),
        assumptions_(assumptions) {}

  int64_t stock() {
    profile_ = &profileOfHolding();
    if (valueBefore_ < 0) return 0;
    const double dividendYield = requiredAssumptionOfType(assumptions_, AssumptionKind::dividendYield).annualRate;
    const double growthRate = requiredAssumptionOfType(assumptions_, AssumptionKind::capitalGrowthRate).annualRate;
    const bool reinvests = profile_->previewProfileReinvests;
    const StockReturnResult result =
        StockCalculator::accrue(run_.valuationSteps(), time_, before_.eventFrequency, reinvests, start_, span_,
                                growthRate, dividendYield, valueBefore_);
    // The valuation leaves a stock with its id, name and frequency only, both values its new one.
    // The entity as found stays alive while the new one takes its place: the labels read it.
    EntityPtr replaced;
    if (before_.startDate || before_.endDate || before_.generatedFrom) {
      replaced = entities_.fieldsSource(handle_);
      entities_.insertOrAssign(handle_, std::make_shared<BasicEntity>(BasicEntity::stock(
                                            before_.id, before_.name, result.newValue, before_.eventFrequency)));
    } else {
      entities_.setValue(handle_, result.newValue);
      entities_.setInflationAdjustedValue(handle_, result.newValue);
    }
    const bool paysDividends = !FinancialCalculator::isCloseToZero(result.dividends);
    const double reinvested = reinvests && paysDividends ? result.dividends : 0;
    if (reinvested != 0) addToCostBasis(state_, handle_, result.newValue, reinvested);
    settleHolding(result.newValue, reinvested);
    if (!reinvests && paysDividends) {
      const BasicEntity payout(payoutKind.type, labels().id(payoutKind.suffix), labels().name(payoutKind.label),
                               result.dividends, payoutKind.frequency, entities_.fieldsSource(handle_));
      creditDividendPayoutCash(run_, state_, time_, payout, handle_);
      // Cash paid out takes no treatment from its account: only a yield held there does.
      constexpr TaxTreatment treatment = TaxTreatment::unknown;
      recordIncome(PlanActionCategory::stockGrowth, payoutKind, result.dividends, treatment,
                   run_.flowBucketSlots().dividendPayout(treatment), false);
      ++count_;
    }
    record(PreviewDerivedSlot::stockGain, result.capitalGrowth, PlanActionCategory::stockGrowth);
    record(PreviewDerivedSlot::stockDividend, result.dividends, PlanActionCategory::stockGrowth);
    return count_;
  }

  int64_t bond() {
    profile_ = &profileOfHolding();
    const BondReturnResult result =
        BondCalculator::accrue(run_.valuationSteps(), span_, assumptions_, valueBefore_, before_.id);
    entities_.setValue(handle_, result.newValue);
    const double reinvested = result.interest > tolerance ? result.interest : 0;
    if (reinvested != 0) addToCostBasis(state_, handle_, result.newValue, reinvested);
    settleHolding(result.newValue, reinvested);
    record(PreviewDerivedSlot::bondInterest, result.interest, PlanActionCategory::interestAccrual);
    record(PreviewDerivedSlot::bondPriceChange, result.priceChange, PlanActionCategory::interestAccrual);
    return count_;
  }

  int64_t cash() {
    const CompoundResult result = CashCalculator::accrue(run_.valuationSteps(), span_, assumptions_, valueBefore_);
    entities_.setValue(handle_, result.balance);
    run_.taxProcessorManager().forTime(time_);
    // An account that earned nothing, such as an empty one, reports nothing and needs no profile.
    if (FinancialCalculator::isCloseToZero(result.growth)) return count_;
    profile_ = &profileOfHolding();
    record(PreviewDerivedSlot::cashInterest, result.growth, PlanActionCategory::interestAccrual);
    return count_;
  }

 private:
  // The labels read the entity as found, which stays alive while the valuation lasts.
  DerivedEntityLabels labels() const { return DerivedEntityLabels::of(before_); }

  PreviewAccrualProfile& profileOfHolding() {
    return run_.previewAccrualProfiles().profileFor(entities_.sharedHandles(), handle_,
                                                    [this] { return run_.reinvestsDividends(handle_); });
  }

  // Inlined: every stock and bond valuation ends here.
  [[gnu::always_inline]] void settleHolding(double valueAfter, double reinvested) {
    updateHoldingLedger(state_, handle_, time_, valueBefore_, before_.id, valueAfter, reinvested);
    run_.taxProcessorManager().forTime(time_);
  }

  // Reports the slot's amount unless the account shelters it; the treatment is worked out once
  // per holding and slot.
  void record(PreviewDerivedSlot slot, double amount, PlanActionCategory category) {
    if (FinancialCalculator::isCloseToZero(amount)) return;
    ++count_;
    const DerivedEntityKind& kind = yieldSlotKind(slot);
    if (state_.keepDetail) keepPeriodYield(state_, handle_, kind.type, kind.suffix, amount);
    std::optional<TaxTreatment>& known = profile_->treatment(slot);
    const TaxTreatment treatment = known ? *known : resolveTreatment(known, slot);
    if (isSheltered(treatment)) return;
    recordIncome(category, kind, amount, treatment, run_.flowBucketSlots().yield(slot, treatment),
                 run_.setup().holdingYieldIds().isSaleGain(handle_, slot));
  }

  // The slot's treatment, worked out when it first has an amount and kept in `known`: by the
  // account the yield's own id names, else by the holding's account. Out of record, which runs for
  // every slot at every checkpoint and mostly returns at once.
  [[gnu::noinline]] TaxTreatment resolveTreatment(std::optional<TaxTreatment>& known, PreviewDerivedSlot slot) {
    const HoldingYieldIds& yields = run_.setup().holdingYieldIds();
    std::optional<InvestmentAccountType> accountType = yields.ownAccountType(handle_, slot);
    if (!accountType) {
      accountType = run_.holdingAccounts()
                        .withPlacesIn(entities_, run_.entityAccountResolver(), run_.accounts().accountTypeById)
                        .accountType(handle_);
    }
    known = derivedYieldTreatment(yieldSlotKind(slot).type, accountType, yields.isSaleGain(handle_, slot));
    return *known;
  }

  // Books the yield's amount; whether a gain is a sale's, which its bucket reads, is worked out
  // at set-up, so the id and name are made only with the texts. Out of record, which stays small
  // enough to be inlined into every valuation.
  [[gnu::noinline]] void recordIncome(PlanActionCategory category, const DerivedEntityKind& kind, double amount,
                                      TaxTreatment treatment, TaxableBucketSlot& bucketSlot, bool saleGain) {
    const TaxableFlow flow{.amount = amount,
                           .entityType = kind.type,
                           .taxTreatment = treatment,
                           .category = category,
                           .isRealizedSale = saleGain};
    run_.taxProcessorManager().consumeFlow(
        flow, time_,
        [&] {
          return TaxableRecordTexts{
              .id = labels().id(kind.suffix), .name = labels().name(kind.label), .generatedFromId = before_.id};
        },
        bucketSlot);
  }

  RunContext& run_;
  RunState& state_;
  RunEntities& entities_;
  const EntityHandle handle_;
  // The holding's entity as the valuation found it.
  const BasicEntity& before_;
  // Looked up by stock, bond and cash before anything reads it.
  PreviewAccrualProfile* profile_ = nullptr;
  const double valueBefore_;
  // The valuation's own, which outlive it.
  const DateTime& start_;
  const DateTime& time_;
  const TimeSpan& span_;
  // The run's assumption buffer: read first thing in stock, bond and cash, before anything else
  // can ask for assumptions.
  const std::vector<FinancialAssumption>& assumptions_;
  int64_t count_ = 0;
};

// Where a valuation from `from` starts: not before the plan's start nor the entity's own.
DateTime accrualStart(RunContext& run, const Entity& entity, const DateTime& from) {
  DateTime start = run.setup().plan().startDate;
  if (entity.startDate && entity.startDate->isAfter(start)) start = *entity.startDate;
  if (from.isAfter(start)) start = from;
  return start;
}

// The checkpoint of an entity no calculator values (a plain asset or a debt): the full valuation
// hands it back as it stands, so it is only marked valued, and entered when the entries lack it
// (`held` tells).
int64_t markUnvaluedEntity(RunContext& run, RunState& state, EntityHandle handle, bool held, const DateTime& from,
                           const DateTime& time, const EntityPtr& scheduled, const Entity& described) {
  state.entities.setLastValued(handle, time);
  if (!accrualStart(run, described, from).isBefore(time)) return 0;
  if (!held) state.entities.insertOrAssign(handle, scheduled);
  run.taxProcessorManager().forTime(time);
  return 0;
}

// The checkpoint of a holding of `type` less than a day after its last valuation, whose calculator
// values no such span: the holding keeps its value, and a stock or bond's ledger is matured at it,
// as the full valuation does.
int64_t markValuedWithinADay(RunContext& run, RunState& state, EntityHandle handle, bool held, const DateTime& time,
                             const EntityPtr& scheduled, EntityType type) {
  state.entities.setLastValued(handle, time);
  if (!held) state.entities.insertOrAssign(handle, scheduled);
  if (type == EntityType::stock || type == EntityType::bond) {
    const double value = state.entities.value(handle);
    updateHoldingLedger(state, handle, time, value, state.entities.id(handle), value, 0);
  }
  run.taxProcessorManager().forTime(time);
  return 0;
}

// The lean valuation of a cash, stock or bond holding, `holding` being its entry's fields or, for a
// holding the entries lack (`held` tells), the scheduled entity; none, with the entries as they
// were, when the full one must run.
std::optional<int64_t> accrueHoldingForPreview(RunContext& run, RunState& state, EntityHandle handle, bool held,
                                               const DateTime& from, const DateTime& time, const EntityPtr& scheduled,
                                               const BasicEntity& holding) {
  const EntityType type = holding.entityType();
  if (type != EntityType::stock && type != EntityType::bond && type != EntityType::cash) return std::nullopt;
  const DateTime start = accrualStart(run, holding, from);
  if (!start.isBefore(time)) {
    state.entities.setLastValued(handle, time);
    return 0;
  }
  const TimeSpan span = computeYearFractionSpan(start, time);
  if (!(span.numOfUnits > 0)) {
    if (run.setup().calculators().forEntity(holding) == nullptr) return std::nullopt;
    return markValuedWithinADay(run, state, handle, held, time, scheduled, type);
  }
  if (!held) state.entities.insertOrAssign(handle, scheduled);
  LeanAccrual accrual(run, state, handle, start, time, span,
                      run.assumptions().assumptionsForKinds(leanAssumptionKinds(type), time, span));
  state.entities.setLastValued(handle, time);
  switch (type) {
    case EntityType::stock: return accrual.stock();
    case EntityType::bond: return accrual.bond();
    default: return accrual.cash();
  }
}

// The checkpoint through the holding's calculator, keeping its derived entities. Out of line: a
// run that keeps no detail values its holdings lean, and this would give every checkpoint its frame.
[[gnu::noinline]] int64_t accrueHolding(RunContext& run, RunState& state, EntityHandle handle, const DateTime& from,
                                        const DateTime& time, const EntityPtr& holding) {
  const std::vector<EntityPtr> results = run.runByOneEvent(holding, from, time, run.reinvestsDividends(handle));
  state.entities.setLastValued(handle, time);
  if (results.empty()) return 0;

  size_t advancedAt = results.size();
  for (size_t i = 0; i < results.size(); ++i) {
    if (results[i]->id == holding->id) advancedAt = i;
  }
  const EntityPtr advanced = advancedAt < results.size() ? results[advancedAt] : holding;
  const PlanActionCategory category = basicEntityOfType(advanced.get(), EntityType::stock) != nullptr
                                          ? PlanActionCategory::stockGrowth
                                          : PlanActionCategory::interestAccrual;
  state.entities.insertOrAssign(handle, advanced);
  const double reinvested =
      updateInvestmentBasisForReinvestedIncome(run, state, handle, *advanced, results, holding->id);
  updateHoldingLedgerAfterCheckpoint(state, handle, time, *holding, *advanced, reinvested);
  run.taxProcessorManager().forTime(time);

  int64_t derivedCount = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    if (i == advancedAt) continue;
    const Entity& derived = *results[i];
    ++derivedCount;
    if (const BasicEntity* payout = basicEntityOfType(&derived, EntityType::cash);
        payout != nullptr && derived.id.ends_with(payoutIdEnding)) {
      creditDividendPayoutCash(run, state, time, *payout, handle);
    }
    keepPeriodDerived(state, results[i], from, time);
    const TaxTreatment treatment = resolveTaxTreatmentForDerived(run, derived);
    if (isSheltered(treatment)) continue;
    reportDerivedRecord(run, derived, category, derived.generatedFrom ? derived.generatedFrom->id : holding->id,
                        treatment, time);
  }
  return derivedCount;
}

}  // namespace

int64_t handleCheckPointEvent(RunContext& run, RunState& state, const CheckPointEvent& event) {
  RunEntities& entities = state.entities;
  const EntityHandle handle = event.entityHandleIn(entities.handles());
  const DateTime* lastProcessed = entities.lastValued(handle);
  const DateTime from = lastProcessed != nullptr ? *lastProcessed : event.windowStart;
  const bool held = entities.holds(handle);
  const Entity& described = held ? entities.fields(handle) : *event.entity;
  if (const auto* basic = dynCast<BasicEntity>(&described);
      basic != nullptr && (!state.keepDetail || state.yieldsAsFigures)) {
    if (const auto count = accrueHoldingForPreview(run, state, handle, held, from, event.time, event.entity, *basic)) {
      return *count;
    }
  }
  if (run.setup().calculators().forEntity(described) == nullptr) {
    return markUnvaluedEntity(run, state, handle, held, from, event.time, event.entity, described);
  }
  return accrueHolding(run, state, handle, from, event.time, held ? entities.entity(handle) : event.entity);
}

}  // namespace kestrova::engine
