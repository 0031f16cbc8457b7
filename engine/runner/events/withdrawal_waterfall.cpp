#include "engine/runner/events/withdrawal_waterfall.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/runner/run/account_entities_in_view.h"
#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/replayed_shortfall.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/run/withdrawal_lists.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/setup/retirement_withdrawal_gate.h"
#include "engine/runner/setup/unrouted_rule_error.h"
#include "engine/runner/state/account_type_treatment.h"
#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/runner/state/cash_availability.h"
#include "engine/runner/state/deposit_cash_targets.h"
#include "engine/runner/state/finite_run_figures.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/holding_sales.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"
#include "engine/tax/tax_deferred_distribution_kind.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

constexpr double tolerance = 0.01;
// Expenses and loan payments; only their draws can owe the early-distribution tax.
constexpr std::string_view expenseDistributionSource = "taxDeferredWithdrawal";
// Moves money into a Roth account, so it does not count toward a required minimum.
constexpr std::string_view rothConversionSource = "rothConversion";

bool isHolding(EntityType type) {
  return type == EntityType::stock || type == EntityType::bond;
}

std::string strategyName(const std::optional<WithdrawStrategy>& strategy) {
  if (!strategy) return "legacy";
  return std::visit([](const auto& kind) { return std::string(kind.typeName); }, *strategy);
}

// Covers `unfunded` of a withdrawal of `requested` under `rule`: out of the income cash pool while
// the payment is dated in the replayed past, else throws InsufficientFundsError.
void coverShortfall(RunContext& run, RunState& state, const DateTime& time, double requested, double unfunded,
                    const WithdrawalRule& rule) {
  if (!coverReplayedShortfall(run, state, time, unfunded)) {
    throw InsufficientFundsError("expense withdrawal", requested, unfunded, time.toUtc(),
                                 strategyName(rule.withdrawStrategy));
  }
}

// A draw out of a tax-deferred account: a one-time income of the household, reported as taxable
// and, unless it moves money into a Roth account, counted toward the year's required minimum of
// the account, which stands at `accountPlace` among the keys of the run's accounts table.
void recordTaxDeferredDistributionIncome(RunContext& run, RunState& state, const EntityPtr& source, size_t accountPlace,
                                         const DateTime& time, double amount, const SaleBooking& booking) {
  if (amount <= tolerance) return;
  const DistributionLabels& labels = booking.distribution;
  const auto incomeId = [&] {
    return source->id + "_" + std::string(labels.sourceName) + "_" + std::to_string(time.microsecondsSinceEpoch());
  };
  const auto incomeName = [&] { return std::string(labels.label) + " from " + source->name; };
  if (booking.retainPeriodDerived && state.yieldsAsFigures) {
    keepPeriodIncome(state, IncomeType::customIncome, labels.sourceName, amount);
  } else if (booking.retainPeriodDerived) {
    state.periodDerived.push_back(
        distributionIncome(source, incomeId(), incomeName(), amount, time, std::string(labels.sourceName)));
  }
  if (!booking.recordTaxEffects) return;

  const bool early = labels.sourceName == expenseDistributionSource &&
                     run.retirementGate().chargesEarlyDistributionTaxAt(accountPlace, time);
  run.taxProcessorManager().consumeFlow(
      {.amount = amount,
       .entityType = EntityType::income,
       .taxTreatment = TaxTreatment::taxable,
       .category = PlanActionCategory::income,
       .typeName = jsonName(IncomeType::customIncome),
       .sourceName = labels.sourceName,
       .earlyDistribution = early},
      time,
      [&] {
        TaxableRecordTexts texts{.id = incomeId(), .name = incomeName(), .generatedFromId = source->id};
        texts.metadata["incomeType"] = jsonName(IncomeType::customIncome);
        texts.metadata["sourceName"] = std::string(labels.sourceName);
        if (early) texts.metadata["earlyDistribution"] = true;
        return texts;
      },
      run.flowBucketSlots().distributions);
  const auto kind = labels.sourceName == rothConversionSource ? TaxDeferredDistributionKind::rothConversion
                                                              : TaxDeferredDistributionKind::rmdCreditable;
  run.taxProcessorManager().recordTaxDeferredDistribution(time, accountPlace, kind, amount);
}

// Books a gain or loss of more than the tolerance; bookSale checks.
void bookRealisedGain(RunContext& run, RunState& state, EntityHandle handle, const EntityPtr& holding,
                      TaxTreatment treatment, const DateTime& time, double gain, bool shortTerm,
                      const SaleBooking& booking) {
  if (booking.retainPeriodDerived && state.yieldsAsFigures) {
    keepPeriodYield(state, handle, EntityType::capitalGain, realisedGainIdEnding(shortTerm), gain);
  } else if (booking.retainPeriodDerived) {
    state.periodDerived.push_back(stampDerivedEntity(realisedGainEntity(holding, gain, shortTerm), time, time));
  }
  if (!booking.recordTaxEffects) return;
  // The record of the gain entity, made without the entity itself.
  run.taxProcessorManager().consumeFlow(
      {.amount = gain,
       .entityType = EntityType::capitalGain,
       .taxTreatment = treatment,
       .category = PlanActionCategory::stockGrowth,
       .isRealizedSale = true,
       .isShortTerm = shortTerm},
      time,
      [&] {
        return TaxableRecordTexts{.id = realisedGainId(*holding, shortTerm),
                                  .name = realisedGainName(*holding, shortTerm),
                                  .generatedFromId = holding->id};
      },
      run.flowBucketSlots().realisedGain(treatment, shortTerm));
}

// The account a holding is in, as resolveAccountIdForEntity finds it, by its place among the keys
// of the run's accounts table, and how its type (as accountTypeForEntity finds it) taxes a sale.
struct HoldingAccount {
  size_t place;
  bool taxDeferred;
  TaxTreatment realisedGain;
};

// Books what `sale` of the holding under `handle` realised, as a sale through its map slot leaves
// it, and returns the proceeds.
double bookSale(RunContext& run, RunState& state, EntityHandle handle, const HoldingAccount& account,
                const HoldingSale& sale, const DateTime& time, const SaleBooking& booking) {
  const EntityPtr& holding = state.entities.fieldsSource(handle);
  if (sale.proceeds <= 0) return 0;
  if (account.taxDeferred) {
    recordTaxDeferredDistributionIncome(run, state, holding, account.place, time, sale.proceeds, booking);
  }
  if (booking.retainPeriodDerived && keepsDerivedDetails(state)) {
    state.periodDerived.push_back(stampDerivedEntity(saleCashEntity(holding, sale.proceeds), time, time));
  }
  // Most sales realise one term's gain only.
  const auto bookGain = [&](double gain, bool shortTerm) {
    if (std::abs(gain) > tolerance) {
      bookRealisedGain(run, state, handle, holding, account.realisedGain, time, gain, shortTerm, booking);
    }
  };
  bookGain(sale.shortTermGain, true);
  bookGain(sale.longTermGain, false);
  return sale.proceeds;
}

}  // namespace

namespace {

using WaterfallLists = WithdrawalLists::Lists;
using CashWithdrawalState = WaterfallLists::CashState;
using StrategyTarget = WaterfallLists::Target;
using HandleRange = WaterfallLists::HandleRange;
// Lends a withdrawal a set of the run's lists for as long as it lasts.
class WaterfallListsLoan {
 public:
  explicit WaterfallListsLoan(WithdrawalLists& kept) : kept_(kept), lists_(kept.lend()) {}
  ~WaterfallListsLoan() { kept_.takeBack(); }
  WaterfallListsLoan(const WaterfallListsLoan&) = delete;
  WaterfallListsLoan& operator=(const WaterfallListsLoan&) = delete;

  WaterfallLists& lists() { return lists_; }

 private:
  WithdrawalLists& kept_;
  WaterfallLists& lists_;
};

// What a waterfall sees of the run's entries: every one, and a shortfall it covers itself.
class EveryEntry {
 public:
  static constexpr bool leavesShortfall = false;

  explicit EveryEntry(const HoldingAccounts& accounts) : accounts_(accounts) {}
  const std::vector<EntityHandle>& cash() const { return accounts_.cash(); }
  const std::vector<EntityHandle>& otherHoldings() const { return accounts_.otherHoldings(); }
  bool sees(EntityHandle) const { return true; }

 private:
  const HoldingAccounts& accounts_;
};

// Only the entries held in one account, as if they were the run's only entries; a shortfall is
// left to the caller. Lists them in `lists`.
class OneAccountsEntries {
 public:
  static constexpr bool leavesShortfall = true;

  OneAccountsEntries(const HoldingAccounts& accounts, const NumberedAccount& account, WaterfallLists& lists)
      : accounts_(accounts),
        account_(account),
        cash_(listSeen(accounts.cash(), lists.oneAccountCash)),
        otherHoldings_(listSeen(accounts.otherHoldings(), lists.oneAccountHoldings)) {}
  const std::vector<EntityHandle>& cash() const { return cash_; }
  const std::vector<EntityHandle>& otherHoldings() const { return otherHoldings_; }
  bool sees(EntityHandle handle) const { return accounts_.isHeldIn(handle, account_); }

 private:
  const std::vector<EntityHandle>& listSeen(const std::vector<EntityHandle>& entries,
                                            std::vector<EntityHandle>& seen) const {
    seen.clear();
    for (const EntityHandle handle : entries) {
      if (sees(handle)) seen.push_back(handle);
    }
    return seen;
  }

  const HoldingAccounts& accounts_;
  const NumberedAccount& account_;
  const std::vector<EntityHandle>& cash_;
  const std::vector<EntityHandle>& otherHoldings_;
};

// One withdrawal: the amount still to fund, the household's cash as it falls, and the cash
// entities touched so far, named by their handles. It sees the entries `Sight` shows it.
template <typename Sight>
class Waterfall {
 public:
  // `sight(accounts, lists)` makes the sight of the entries from their accounts.
  template <typename MakeSight>
  Waterfall(RunContext& run, RunState& state, const DateTime& time, double amount,
            const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule, const WithdrawalOptions& options,
            WaterfallLists& lists, const MakeSight& sight)
      : run_(run),
        state_(state),
        time_(time),
        policy_(policy),
        rule_(rule),
        options_(options),
        gate_(run.retirementGate()),
        entities_(state.entities),
        accounts_(run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(),
                                                     run.accounts().accountTypeById)),
        lists_(lists),
        sight_(sight(accounts_, lists_)),
        requested_(amount),
        remaining_(amount) {
    lists_.cashStates.clear();
  }

  // Returns what a sight that leaves a shortfall leaves unfunded.
  double run() {
    requireFinitePayment(requested_, "the expense withdrawal", time_);
    if (rule_.withdrawStrategy) {
      runStrategyOrder(*rule_.withdrawStrategy);
    } else {
      runLegacyOrder();
    }
    if (remaining_ <= tolerance) return 0;
    if constexpr (Sight::leavesShortfall) {
      return remaining_;
    } else {
      coverShortfall(run_, state_, time_, requested_, remaining_, rule_);
      // The pool may be new to the entries.
      if (options_.withdrawalAccumulator != nullptr) {
        accumulate(HoldingAccounts::withdrawalBucketOfType(
                       accountTypeForEntity(run_, entities_.fields(*incomeCashPoolIn(entities_)))),
                   remaining_);
      }
      return 0;
    }
  }

 private:
  bool gateBypassed() const { return options_.bypassRetirementAgeGate; }
  // The floor of the account of the cash entry under `handle`, by the account's number in the
  // set-up's floors of its policy, the only one with floors a run draws by. Out of line: plans
  // seldom name cash floors.
  [[gnu::noinline]] double accountFloor(EntityHandle handle) const {
    const FinancialPlanRunner& setup = run_.setup();
    if (&policy_ != &setup.withdrawalPolicy()) {
      throw UnroutedRuleError("The run's set-up did not number the cash floors of the withdrawal policy");
    }
    return setup.numberedWithdrawalPolicy().cashFloors().at(accounts_.accountPlace(handle));
  }
  // Most withdrawals name no id of their rule, so its numbers are found only when one does: the
  // set-up numbered every rule a run draws by that names one.
  const NumberedWithdrawalRule& numbers() {
    if (numbers_ == nullptr) numbers_ = run_.setup().numberedWithdrawalRuleFor(rule_);
    if (numbers_ == nullptr) throw UnroutedRuleError("The run's set-up did not number the withdrawal rule");
    return *numbers_;
  }
  bool isAllowed(EntityHandle handle) const { return gateBypassed() || !gate_.blocksEntity(handle, time_); }

  // The holding's fields; its value is the entries'.
  const BasicEntity& heldAt(EntityHandle handle) const {
    return static_cast<const BasicEntity&>(entities_.fields(handle));
  }

  // Calls `visit` with the handle of each cash entity that `keep(entity, handle)` accepts, in the
  // entities' order. A withdrawal changes the values of entities, never their kinds.
  template <typename Keep, typename Visit>
  void forEachCashWhere(const Keep& keep, const Visit& visit) const {
    for (const EntityHandle handle : sight_.cash()) {
      if (keep(heldAt(handle), handle)) visit(handle);
    }
  }
  // The cash and the other holdings that `keep` accepts, in the entities' order.
  template <typename Keep>
  const std::vector<EntityHandle>& cashWhere(const Keep& keep) {
    lists_.cash.clear();
    forEachCashWhere(keep, [this](EntityHandle handle) { lists_.cash.push_back(handle); });
    return lists_.cash;
  }
  template <typename Keep>
  const std::vector<SaleCandidate>& nonCashWhere(const Keep& keep) {
    lists_.candidates.clear();
    for (const EntityHandle handle : sight_.otherHoldings()) {
      if (keep(heldAt(handle), handle)) lists_.candidates.push_back(saleCandidate(entities_, handle));
    }
    return lists_.candidates;
  }

  void runLegacyOrder() {
    const std::vector<std::string>& preferred = rule_.preferredCashEntityIds;
    for (size_t i = 0; i < preferred.size(); ++i) {
      if (remaining_ <= tolerance) break;
      const std::optional<EntityHandle> held = entities_.heldAt(numbers().preferredCash[i].entity);
      const std::optional<EntityHandle> handle = held ? entities_.cashHandleAt(*held) : std::nullopt;
      if (handle && sight_.sees(*handle)) deductCashEntity(*handle);
    }
    const auto allowed = [this](const BasicEntity&, EntityHandle handle) { return isAllowed(handle); };
    if (remaining_ > tolerance && rule_.allowUseAllCashProportionally) {
      // Cash that is anybody's to spend goes before cash held inside retirement accounts.
      std::vector<EntityHandle>& plainCash = lists_.cash;
      cashWhere(allowed);
      lists_.accountCash.clear();
      size_t plainCount = 0;
      for (const EntityHandle handle : plainCash) {
        if (acceptsPlainDeposit(run_.entityAccountResolver().resolveAccountType(entities_.fields(handle)))) {
          plainCash[plainCount++] = handle;
        } else {
          lists_.accountCash.push_back(handle);
        }
      }
      plainCash.resize(plainCount);
      deductCashEntities(plainCash);
      deductCashEntities(lists_.accountCash);
    }
    if (remaining_ > tolerance && rule_.allowSellNonCashIfInsufficient) sellEntities(nonCashWhere(allowed));
    if (remaining_ > tolerance && !gateBypassed() && gate_.hasLastResortAccounts()) {
      const auto lastResort = [this](const BasicEntity&, EntityHandle handle) {
        return gate_.isLastResortEntity(handle, time_);
      };
      if (rule_.allowUseAllCashProportionally) deductCashEntities(cashWhere(lastResort));
      if (remaining_ > tolerance && rule_.allowSellNonCashIfInsufficient) sellEntities(nonCashWhere(lastResort));
    }
  }

  void runStrategyOrder(const WithdrawStrategy& strategy) {
    orderStrategyTargets(strategy);
    for (const StrategyTarget& target : lists_.targets) {
      if (remaining_ <= tolerance) break;
      if (!target.isAccount()) {
        const std::optional<EntityHandle>& handle = target.entity;
        if (!handle || !sight_.sees(*handle)) continue;
        const Entity& entity = entities_.fields(*handle);
        if (basicEntityOfType(&entity, EntityType::cash)) {
          deductCashEntity(*handle);
        } else if (dynCast<BasicEntity>(&entity) && rule_.allowSellNonCashIfInsufficient) {
          lists_.candidates.assign(1, saleCandidate(entities_, *handle));
          sellEntities(lists_.candidates);
        }
        continue;
      }
      deductCashEntities(inRange(lists_.targetCash, target.cash));
      if (remaining_ > tolerance && rule_.allowSellNonCashIfInsufficient) {
        const std::span<SaleCandidate> holdings = inRange(lists_.targetHoldings, target.holdings);
        for (SaleCandidate& holding : holdings) holding.value = entities_.value(holding.handle);
        sellEntities(holdings);
      }
    }
  }

  // Lists the strategy's accounts and holdings in drawing order; cash outside any account and,
  // behind everything, the pre-tax accounts kept for last while their owners are young.
  void orderStrategyTargets(const WithdrawStrategy& strategy) {
    const auto* byBucket = std::get_if<ByTaxBucketWithdrawStrategy>(&strategy);
    // Targets listed from one account's entries hold for no other draw.
    const bool keepsTargets = byBucket != nullptr && !Sight::leavesShortfall;
    if (keepsTargets && keptBucketTargetsHold(byBucket->bucketOrder)) return;
    lists_.bucketTargetsRevision = 0;
    const std::optional<DateTime> time = gateBypassed() ? std::nullopt : std::optional<DateTime>(time_);
    std::vector<StrategyTarget>& targets = lists_.targets;
    std::vector<StrategyTarget>& deferred = lists_.deferred;
    targets.clear();
    deferred.clear();
    // A handful of accounts and cash ids: a search beats hashing each one.
    const auto add = [&](const StrategyTarget& target) {
      if (std::none_of(targets.begin(), targets.end(),
                       [&](const StrategyTarget& known) { return known.sameIdAs(target); })) {
        targets.push_back(target);
      }
    };
    bool addedCashOutsideAccounts = false;
    const auto addCashOutsideAccounts = [&] {
      if (addedCashOutsideAccounts) return;
      addedCashOutsideAccounts = true;
      const auto outsideAccounts = [this](const BasicEntity&, EntityHandle handle) {
        return !accounts_.accountId(handle);
      };
      forEachCashWhere(outsideAccounts, [&](EntityHandle handle) {
        add({.accountPlace = accounts_.idPlace(handle), .entity = handle});
      });
    };

    if (byBucket != nullptr) {
      const OrderedMap<std::string, InvestmentAccountType>& accountTypes = run_.accounts().accountTypeById;
      const std::vector<WithdrawalAccountBucket>& order = byBucket->bucketOrder;
      bucketAccounts(accountTypes, order);
      for (size_t bucket = 0; bucket < order.size(); ++bucket) {
        if (order[bucket] == WithdrawalAccountBucket::cash) addCashOutsideAccounts();
        for (size_t k = lists_.bucketStarts[bucket]; k < lists_.bucketStarts[bucket + 1]; ++k) {
          const size_t place = lists_.bucketedAccounts[k];
          const StrategyTarget account{.accountPlace = place};
          if (!time || !gate_.blocksAccountAt(place, *time)) {
            add(account);
          } else if (gate_.isLastResortAccountAt(place, *time)) {
            deferred.push_back(account);
          }
        }
      }
    } else {
      addCashOutsideAccounts();
      const std::vector<std::string>& orderedIds = std::get<ByAccountOrderWithdrawStrategy>(strategy).orderedIds;
      for (size_t i = 0; i < orderedIds.size(); ++i) {
        const NumberedWithdrawalId& numbered = numbers().orderedIds[i];
        // The entity an id outside the accounts table names, found now: a withdrawal enters no
        // entry before it has drawn on every target.
        const StrategyTarget target{.accountPlace = numbered.accountPlace,
                                    .entity = numbered.accountPlace == HoldingAccounts::notInTable
                                                  ? entities_.heldAt(numbered.entity)
                                                  : std::nullopt};
        if (!time || !gate_.blocksRuleId(numbered, *time)) {
          add(target);
        } else if (gate_.isLastResortRuleId(numbered, *time)) {
          deferred.push_back(target);
        }
      }
    }
    addCashOutsideAccounts();
    for (const StrategyTarget& target : deferred) add(target);
    listAccountEntries();
    if (keepsTargets) {
      lists_.bucketTargetsRevision = accounts_.revision();
      lists_.bucketTargetsBypassedGate = gateBypassed();
      if (!gateBypassed()) lists_.bucketTargetsGateSpan = gate_.answersAround(time_);
    }
  }

  // Sorts the cash and the other holdings of the accounts among the targets, in the entries' order.
  void listAccountEntries() {
    lists_.targetCash.clear();
    lists_.targetHoldings.clear();
    const auto listIn = [this](const std::vector<EntityHandle>& entries, size_t accountPlace, auto& listed,
                               const auto& entry) {
      const auto begin = static_cast<uint32_t>(listed.size());
      for (const EntityHandle handle : entries) {
        if (accounts_.accountPlace(handle) == accountPlace) listed.push_back(entry(handle));
      }
      return HandleRange{.begin = begin, .end = static_cast<uint32_t>(listed.size())};
    };
    const auto asHandle = [](EntityHandle handle) { return handle; };
    const auto asCandidate = [this](EntityHandle handle) { return saleCandidate(entities_, handle); };
    for (StrategyTarget& target : lists_.targets) {
      if (!target.isAccount()) continue;
      target.cash = listIn(sight_.cash(), target.accountPlace, lists_.targetCash, asHandle);
      target.holdings = listIn(sight_.otherHoldings(), target.accountPlace, lists_.targetHoldings, asCandidate);
    }
  }

  template <typename Entry>
  static std::span<Entry> inRange(std::vector<Entry>& entries, HandleRange range) {
    return std::span<Entry>(entries).subspan(range.begin, range.end - range.begin);
  }

  bool keptBucketTargetsHold(const std::vector<WithdrawalAccountBucket>& order) const {
    return lists_.bucketTargetsRevision == accounts_.revision() &&
           lists_.bucketedRevision == run_.accounts().accountTypeById.keyRevision() && lists_.bucketedOrder == order &&
           lists_.bucketTargetsBypassedGate == gateBypassed() &&
           (gateBypassed() || lists_.bucketTargetsGateSpan.holdsAt(time_, gate_.ownershipRevision()));
  }

  void bucketAccounts(const OrderedMap<std::string, InvestmentAccountType>& accountTypes,
                      const std::vector<WithdrawalAccountBucket>& order) {
    if (lists_.bucketedRevision == accountTypes.keyRevision() && lists_.bucketStarts.size() == order.size() + 1 &&
        lists_.bucketedOrder == order) {
      return;
    }
    lists_.bucketedAccounts.clear();
    lists_.bucketStarts.clear();
    for (const WithdrawalAccountBucket bucket : order) {
      lists_.bucketStarts.push_back(lists_.bucketedAccounts.size());
      size_t position = 0;
      for (const auto& [accountId, type] : accountTypes) {
        if (bucketForAccountType(type) == bucket) lists_.bucketedAccounts.push_back(position);
        ++position;
      }
    }
    lists_.bucketStarts.push_back(lists_.bucketedAccounts.size());
    lists_.bucketedOrder = order;
    lists_.bucketedRevision = accountTypes.keyRevision();
  }

  double ensureTotalCashValue() {
    if (!totalCash_) {
      double total = 0.0;
      for (const EntityHandle handle : sight_.cash()) total += entities_.value(handle);
      totalCash_ = total;
    }
    return *totalCash_;
  }

  // The index of the cash entity's withdrawal state, made on first use after crediting its
  // interest up to now. Making one may move the others.
  size_t ensureCashState(EntityHandle handle) {
    for (size_t index = 0; index < lists_.cashStates.size(); ++index) {
      if (lists_.cashStates[index].handle == handle) return index;
    }
    ensureTotalCashValue();
    const double before = entities_.value(handle);
    advanceCashEntityTo(run_, state_, handle, time_);
    const double after = entities_.value(handle);
    *totalCash_ += after - before;
    lists_.cashStates.push_back({handle, after});
    return lists_.cashStates.size() - 1;
  }

  double availableCashForState(const CashWithdrawalState& cash) {
    const double floor = policy_.minimumCashByAccountId.empty() ? 0.0 : accountFloor(cash.handle);
    return availableCashForEntity(floor, policy_.minimumTotalCash, cash.balance, ensureTotalCashValue());
  }

  // Whether the cash entry under `handle` is empty and valued up to now: a draw on it then has no
  // interest to credit first and gives nothing.
  bool isSpentUpToNow(EntityHandle handle) const {
    if (entities_.value(handle) > tolerance) return false;
    const DateTime* valued = entities_.lastValued(handle);
    return valued != nullptr && !valued->isBefore(time_);
  }

  double deductCashEntity(EntityHandle handle, std::optional<double> requested = std::nullopt) {
    if (isSpentUpToNow(handle)) return 0;
    return deductCashState(ensureCashState(handle), requested);
  }

  // Draws on the cash entity of the withdrawal state at `index`; states keep their places.
  double deductCashState(size_t index, std::optional<double> requested = std::nullopt) {
    // An empty entry gives nothing: the set-up refuses account floors below zero.
    if (lists_.cashStates[index].balance <= tolerance) return 0;
    const EntityHandle handle = lists_.cashStates[index].handle;
    const double want = requested ? std::min(remaining_, *requested) : remaining_;
    const double take = std::max(0.0, std::min(want, availableCashForState(lists_.cashStates[index])));
    if (take <= tolerance) return 0;

    entities_.setValue(handle, entities_.value(handle) - take);
    if (double* basis = entities_.costBasis(handle)) *basis = std::max(0.0, *basis - take);
    lists_.cashStates[index].balance = entities_.value(handle);
    *totalCash_ -= take;
    remaining_ -= take;

    recordWithdrawal(handle, take);
    if (accounts_.isTaxDeferred(handle)) {
      recordTaxDeferredDistributionIncome(run_, state_, entities_.fieldsSource(handle), accounts_.accountPlace(handle),
                                          time_, take, options_.booking);
    }
    return take;
  }

  void deductCashEntities(std::span<const EntityHandle> handles) {
    if (handles.empty() || remaining_ <= 0) return;
    // Most accounts hold one cash entry.
    if (handles.size() == 1) {
      deductCashEntity(handles.front());
      return;
    }
    deductSeveralCashEntities(handles);
  }

  // deductCashEntities of two entries or more. Out of line, so that a draw on an account's one cash
  // entry, as most are, is made without this function's frame.
  [[gnu::noinline]] void deductSeveralCashEntities(std::span<const EntityHandle> handles) {
    std::vector<size_t>& drawn = lists_.drawn;
    drawn.clear();
    for (const EntityHandle handle : handles) drawn.push_back(ensureCashState(handle));
    if (!rule_.allowUseAllCashProportionally || drawn.size() <= 1) {
      for (const size_t index : drawn) {
        if (remaining_ <= 0) break;
        deductCashState(index);
      }
      return;
    }

    std::vector<double>& available = lists_.available;
    available.clear();
    double sum = 0.0;
    for (const size_t index : drawn) {
      available.push_back(availableCashForState(lists_.cashStates[index]));
      sum += available.back();
    }
    if (sum <= tolerance) return;
    const double target = std::min(remaining_, sum);
    double left = target;
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (remaining_ <= 0 || left <= 0) break;
      if (available[i] <= tolerance) continue;
      const double share = i + 1 == drawn.size() ? left : std::clamp(available[i] / sum * target, 0.0, left);
      if (share <= tolerance) continue;
      const double before = remaining_;
      deductCashState(drawn[i], share);
      left = std::max(0.0, left - (before - remaining_));
    }
  }

  // Sells the candidates kind by kind in the rule's order, each kind pro rata by value.
  void sellEntities(std::span<const SaleCandidate> candidates) {
    if (candidates.empty() || !rule_.allowSellNonCashIfInsufficient || remaining_ <= tolerance) return;
    sellByKindInProportion(
        entities_, candidates, rule_.nonCashSellOrder, remaining_, 0, [this](EntityHandle handle, double amount) {
          const HoldingSale sale =
              sellFromHolding(state_, handle, time_, amount, isHolding(heldAt(handle).entityType()));
          const double proceeds = bookSale(run_, state_, handle,
                                           {accounts_.accountPlace(handle), accounts_.isTaxDeferred(handle),
                                            accounts_.realisedGainTreatment(handle)},
                                           sale, time_, options_.booking);
          recordWithdrawal(handle, proceeds);
          return proceeds;
        });
  }

  // Adds a draw on the entry under `handle` under its account's bucket, when the options ask.
  void recordWithdrawal(EntityHandle handle, double amount) {
    if (options_.withdrawalAccumulator != nullptr && amount > 0) accumulate(accounts_.withdrawalBucket(handle), amount);
  }
  void accumulate(WithdrawalAccountBucket bucket, double amount) {
    (*options_.withdrawalAccumulator)[bucket] += amount;
  }

  RunContext& run_;
  RunState& state_;
  const DateTime& time_;
  const ExpenseWithdrawalPolicy& policy_;
  const WithdrawalRule& rule_;
  // The set-up's numbers of the rule's ids once asked for.
  const NumberedWithdrawalRule* numbers_ = nullptr;
  const WithdrawalOptions& options_;
  const RetirementWithdrawalGate& gate_;
  RunEntities& entities_;
  // The accounts of the entries by handle; a withdrawal adds no holding to the run until it
  // overdraws the income cash pool.
  const HoldingAccounts& accounts_;
  WaterfallLists& lists_;
  // The cash and the other holdings the waterfall sees, in the entries' order.
  Sight sight_;
  double requested_;
  double remaining_;
  std::optional<double> totalCash_;
};

}  // namespace

void deductByPolicy(RunContext& run, RunState& state, const DateTime& time, double amount,
                    const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule,
                    const WithdrawalOptions& options) {
  if (!(amount > 0)) return;
  WaterfallListsLoan loan(run.withdrawalLists());
  const auto everyEntry = [](const HoldingAccounts& accounts, WaterfallLists&) { return EveryEntry(accounts); };
  Waterfall<EveryEntry>(run, state, time, amount, policy, rule, options, loan.lists(), everyEntry).run();
}

double drawOnAccountAlone(RunContext& run, RunState& state, const DateTime& time, double amount,
                          const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule,
                          const NumberedAccount& account, const WithdrawalOptions& options) {
  double unfunded = 0;
  if (amount > 0) {
    WaterfallListsLoan loan(run.withdrawalLists());
    const auto oneAccount = [&](const HoldingAccounts& accounts, WaterfallLists& lists) {
      return OneAccountsEntries(accounts, account, lists);
    };
    unfunded =
        Waterfall<OneAccountsEntries>(run, state, time, amount, policy, rule, options, loan.lists(), oneAccount).run();
  }
  if (unfunded <= tolerance) return accountBalance(run, account, state);
  // The account's entries alone in sight, as they were drawn on.
  const AccountEntitiesInView view(run, state, account);
  coverShortfall(run, state, time, amount, unfunded, rule);
  return view.balance();
}

double sellSingleEntity(RunContext& run, RunState& state, EntityHandle holding, const DateTime& time, double amount,
                        const SaleBooking& booking) {
  const HoldingSale sale =
      sellFromHolding(state, holding, time, amount, isHolding(state.entities.fields(holding).entityType()));
  const HoldingAccounts& accounts =
      run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
  return bookSale(
      run, state, holding,
      {accounts.accountPlace(holding), accounts.isTaxDeferred(holding), accounts.realisedGainTreatment(holding)}, sale,
      time, booking);
}

}  // namespace kestrova::engine
