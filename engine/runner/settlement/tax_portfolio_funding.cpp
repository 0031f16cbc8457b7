/*
 * Pays a tax out of a run's cash and other holdings, and picks the cash entry that a refund goes
 * to. deductSettlementFromPortfolio refreshes the withdrawal index, then pays in one or two parts
 * through deductTaxesFromPortfolio. Each part builds a Call, which draws by the rule's strategy or
 * in the legacy order and keeps count of what remains and what was realised. What is still unpaid
 * goes to the shortfall cover, or ends in InsufficientFundsError. The index, the listed holdings
 * and the strategy targets are shared between the parts, so the refresh has to come before the
 * first draw.
 */
#include "engine/runner/settlement/tax_portfolio_funding.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <variant>

#include "engine/runner/state/account_type_treatment.h"
#include "engine/runner/state/cash_availability.h"
#include "engine/runner/state/deposit_cash_targets.h"
#include "engine/runner/state/finite_run_figures.h"
#include "engine/runner/state/holding_sales.h"
#include "engine/runner/state/insufficient_funds_error.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

// Amounts of a cent or less count as nothing: a payment with 0.01 left is done, one with 0.02 left
// goes on to the next source.
constexpr double kMoneyTolerance = 0.01;

// What each cash payment is called, made once rather than at every payment.
const std::string kPreferredCashPayment = "Tax payment from preferred cash";
const std::string kProportionalPayment = "Tax payment (proportional)";
const std::string kAccountCashPayment = "Tax payment (account cash)";
const std::string kLastResortPayment = "Tax payment (last resort)";
const std::string kStrategyCashEntityPayment = "Tax payment from strategy cash entity";
const std::string kStrategyCashAccountPayment = "Tax payment from strategy cash account";

// The accounts and entities in the order the strategy draws on them, each at most once: an entity
// whose id is an account's stands for the account. Accounts the gate closes at `time` are dropped,
// or put last when they are last-resort accounts and `includeLastResort` holds. A strategy names a
// few accounts, so a look through the list finds repeats. Fills `targets` with them; `deferred` is
// working room, so that lists filled again reuse their storage.
void listStrategyTargets(const WithdrawStrategy& strategy, const NumberedWithdrawalRule& ids,
                         const RunEntities& entities, const WithdrawalIndex& index, const AccountTables& accounts,
                         const RetirementWithdrawalGate& gate, const DateTime& time, bool includeLastResort,
                         std::vector<TaxPortfolioFunding::StrategyTarget>& targets,
                         std::vector<TaxPortfolioFunding::StrategyTarget>& deferred) {
  using StrategyTarget = TaxPortfolioFunding::StrategyTarget;
  targets.clear();
  deferred.clear();
  const OrderedMap<std::string, InvestmentAccountType>& accountTypes = accounts.accountTypeById;
  // A place is the position of an account in accountTypeById, and the index and the gate are asked
  // by the same number. The type is therefore read by offset, without hashing the id, and this
  // holds only while the table keeps its order.
  const auto account = [&](size_t place) {
    const InvestmentAccountType type = accountTypes.begin()[static_cast<std::ptrdiff_t>(place)].second;
    return StrategyTarget{.accountPlace = place,
                          .bucket = bucketForAccountType(type),
                          .cash = index.cashInAccount(place),
                          .holdings = index.nonCashInAccount(place)};
  };
  // Looks through both lists, so the first mention decides: an account already deferred is not
  // moved forward by a later add.
  const auto seen = [&](const StrategyTarget& target) {
    const auto same = [&target](const StrategyTarget& listed) { return listed.sameAs(target); };
    return std::any_of(targets.begin(), targets.end(), same) || std::any_of(deferred.begin(), deferred.end(), same);
  };
  const auto add = [&](const StrategyTarget& target) {
    if (!seen(target)) targets.push_back(target);
  };
  // Without includeLastResort the target is dropped here and leaves no trace in either list.
  const auto defer = [&](const StrategyTarget& target) {
    if (includeLastResort && !seen(target)) deferred.push_back(target);
  };
  // addOutsideCash is reached from the cash bucket and again at the end; the flag turns the second
  // call into nothing.
  bool outsideAdded = false;
  const auto addOutsideCash = [&] {
    if (outsideAdded) return;
    outsideAdded = true;
    for (const WithdrawalIndex::OutsideCash& cash : index.outsideCash()) {
      // Cash whose id is also an account's id becomes the target of that account, so sameAs can
      // match it with the account listed by its bucket or by its rule id.
      add(cash.idPlace != WithdrawalIndex::notInTable ? account(cash.idPlace) : StrategyTarget{.entity = cash.handle});
    }
  };
  // Goes through the whole accounts table once per bucket, so accounts of one bucket keep their
  // table order. With the order taxable, taxDeferred the targets are the open taxable accounts,
  // the open tax-deferred ones, the outside cash, and then the last-resort accounts.
  if (const auto* byBucket = std::get_if<ByTaxBucketWithdrawStrategy>(&strategy)) {
    for (const WithdrawalAccountBucket bucket : byBucket->bucketOrder) {
      if (bucket == WithdrawalAccountBucket::cash) addOutsideCash();
      size_t place = 0;
      for (const auto& [accountId, type] : accountTypes) {
        if (bucketForAccountType(type) == bucket) {
          if (!gate.blocksAccountAt(place, time)) {
            add(account(place));
          } else if (gate.isLastResortAccountAt(place, time)) {
            defer(account(place));
          }
        }
        // Counts accounts of other buckets and closed ones too; otherwise place would no longer be
        // the position in the table.
        ++place;
      }
    }
  } else {
    // Here the outside cash comes before the ids the strategy orders, whereas a bucket order
    // decides for itself where cash stands.
    addOutsideCash();
    for (const NumberedWithdrawalId& id : ids.orderedIds) {
      if (id.repeats) continue;
      // An id that names no account keeps both its handle of now and the numbered id, since the
      // list may be used again for a later payment.
      const StrategyTarget target = id.namesAccount()
                                        ? account(id.accountPlace)
                                        : StrategyTarget{.entity = entities.heldAt(id.entity), .named = id};
      if (!gate.blocksRuleId(id, time)) {
        add(target);
      } else if (gate.isLastResortRuleId(id, time)) {
        defer(target);
      }
    }
  }
  // Does something only for a bucket order without the cash bucket: its outside cash comes after
  // the named buckets but still before the last-resort accounts.
  addOutsideCash();
  // Appended after everything else, in the order in which they were met.
  for (const StrategyTarget& target : deferred) targets.push_back(target);
}

// Lists the index's holdings other than cash in `listed` as candidates at their values in `entities` now.
void listNonCash(const WithdrawalIndex& index, const RunEntities& entities, std::vector<SaleCandidate>& listed) {
  // The list follows nonCashHandles one for one. candidatesAt looks holdings up by their place in
  // it, so an entry left out here would shift the others.
  listed.clear();
  listed.reserve(index.nonCashHandles().size());
  for (const EntityHandle handle : index.nonCashHandles()) listed.push_back(saleCandidate(entities, handle));
}

std::string strategyName(const std::optional<WithdrawStrategy>& strategy) {
  // The name that InsufficientFundsError gives to a payment made without a strategy.
  if (!strategy) return "legacy";
  return std::string(std::visit([](const auto& kind) { return kind.typeName; }, *strategy));
}

}  // namespace

// The working state of one deductTaxesFromPortfolio call.
class TaxPortfolioFunding::Call {
 public:
  // Keeps references to the state, time, callback, index and ids, so a Call must not outlive the
  // deductTaxesFromPortfolio call that makes it. periodDerived may be null: the totals are still
  // counted, but no entities are recorded.
  Call(TaxPortfolioFunding& funding, RunState& state, const DateTime& time, double amount,
       const TaxCashWithdrawal& withdraw, std::vector<EntityPtr>* periodDerived, bool allowLastResort,
       const WithdrawalIndex& index, WithdrawalRuleView rule, const NumberedWithdrawalRule& ids)
      : funding_(funding),
        state_(state),
        time_(time),
        withdraw_(withdraw),
        periodDerived_(periodDerived),
        allowLastResort_(allowLastResort),
        index_(index),
        rule_(rule),
        ids_(ids),
        remaining_(amount) {}

  void run() {
    if (rule_.withdrawStrategy) {
      drawByStrategy(*rule_.withdrawStrategy);
    } else {
      drawInLegacyOrder();
    }
  }

  double remaining() const { return remaining_; }
  const TaxFundingLiquidationResult& result() const { return result_; }
  const std::optional<WithdrawStrategy>& strategy() const { return rule_.withdrawStrategy; }

 private:
  const RetirementWithdrawalGate& gate() const { return funding_.gate_; }
  // The holdings other than cash as they stood when the payment started, in the index's order.
  const std::vector<SaleCandidate>& listed() { return funding_.listedHoldings(state_.entities); }

  // Goes from preferred cash to the other cash, then to sales, and last to the accounts the gate
  // keeps as a last resort. A stage is entered only while more than a cent remains and the rule
  // allows it, so holdings are not sold while the cash stages suffice.
  void drawInLegacyOrder() {
    for (const NumberedWithdrawalId& id : ids_.preferredCash) {
      if (remaining_ <= kMoneyTolerance) return;
      deductCashEntity(id, kPreferredCashPayment);
    }
    const auto allowed = [&](EntityHandle handle) { return !gate().blocksEntity(handle, time_); };
    if (remaining_ > kMoneyTolerance && rule_.allowUseAllCashProportionally) {
      const CashSpendingPartition partition =
          partitionCashForSpending(cashWhere(allowed), state_.entities, funding_.resolver_);
      // plainCash goes first and accountCash pays only what is then left; with nothing left the
      // second call returns at once.
      deductCashEntities(partition.plainCash, kProportionalPayment);
      deductCashEntities(partition.accountCash, kAccountCashPayment);
    }
    if (remaining_ > kMoneyTolerance && rule_.allowSellNonCashIfInsufficient) {
      sellEntities(nonCashWhere(allowed));
    }
    // Asks first whether there are such accounts at all, which spares two passes over the
    // holdings. The same two permissions of the rule apply here as above.
    if (allowLastResort_ && gate().hasLastResortAccounts() && remaining_ > kMoneyTolerance) {
      const auto lastResort = [&](EntityHandle handle) { return gate().isLastResortEntity(handle, time_); };
      if (rule_.allowUseAllCashProportionally) {
        deductCashEntities(cashWhere(lastResort), kLastResortPayment);
      }
      if (remaining_ > kMoneyTolerance && rule_.allowSellNonCashIfInsufficient) {
        sellEntities(nonCashWhere(lastResort));
      }
    }
  }

  template <typename Predicate>
  std::vector<EntityHandle> cashWhere(Predicate predicate) const {
    // Only handles are collected, in the index's order. Values are read at the draw, so earlier
    // draws of this payment are taken into account.
    std::vector<EntityHandle> cash;
    std::copy_if(index_.cashHandles().begin(), index_.cashHandles().end(), std::back_inserter(cash), predicate);
    return cash;
  }

  template <typename Predicate>
  std::vector<SaleCandidate> nonCashWhere(Predicate predicate) {
    std::vector<SaleCandidate> holdings;
    for (const SaleCandidate& candidate : listed()) {
      if (predicate(candidate.handle)) holdings.push_back(candidate);
    }
    return holdings;
  }

  // The listed holdings at `places` in the index, in the funding's list of offers.
  const std::vector<SaleCandidate>& candidatesAt(const std::vector<size_t>& places) {
    // `places` are positions in the index's list of holdings other than cash, the order
    // listHoldings keeps. The list returned is shared with candidateOf and refilled by the next
    // call of either, so it has to be sold from before then.
    const std::vector<SaleCandidate>& holdings = listed();
    std::vector<SaleCandidate>& offered = funding_.saleLists_->offered;
    offered.clear();
    offered.reserve(places.size());
    for (const size_t place : places) offered.push_back(holdings[place]);
    return offered;
  }
  // The holding under `handle` alone, at its value now, in the funding's list of offers. The
  // holdings are listed before its sale, which a later listing would see.
  const std::vector<SaleCandidate>& candidateOf(EntityHandle handle) {
    listed();
    std::vector<SaleCandidate>& offered = funding_.saleLists_->offered;
    offered.assign(1, saleCandidate(state_.entities, handle));
    return offered;
  }

  // Takes what it can from one target before it turns to the next. Without cash floors, a tax of
  // 1000 against a first account with 300 in cash and 500 in stock takes 300, then sells 500, and
  // leaves 200 for the next target.
  void drawByStrategy(const WithdrawStrategy& strategy) {
    for (const StrategyTarget& target :
         funding_.strategyTargets(strategy, ids_, state_.entities, index_, time_, allowLastResort_)) {
      if (remaining_ <= kMoneyTolerance) return;
      if (!target.isAccount()) {
        // The entry is looked up at the time of its turn. One that is no longer there, or is not a
        // BasicEntity, is passed over.
        const std::optional<EntityHandle> handle = target.entryIn(state_.entities);
        const auto* holding = handle ? dynCast<BasicEntity>(&state_.entities.fields(*handle)) : nullptr;
        if (holding && holding->entityType() == EntityType::cash) {
          deductCashEntity(*handle, kStrategyCashEntityPayment);
        } else if (holding && rule_.allowSellNonCashIfInsufficient) {
          sellEntities(candidateOf(*handle));
        }
        continue;
      }
      // An account's cash goes before its holdings. The bucket is handed on because the target
      // already knows it, which spares bucketOf for the entries.
      if (target.cash) deductCashEntities(*target.cash, kStrategyCashAccountPayment, target.bucket);
      if (target.holdings && remaining_ > kMoneyTolerance && rule_.allowSellNonCashIfInsufficient) {
        sellEntities(candidatesAt(*target.holdings), target.bucket);
      }
    }
  }

  // Both ways add the same values in the same order. Sums of doubles depend on their order, so a
  // different one could change the last digits of the total.
  double totalCash() const {
    double total = 0;
    if (index_.listsEntriesOf(state_.entities)) {
      // The same holdings in the same order, without looking at every entry.
      for (const EntityHandle handle : index_.cashHandles()) total += state_.entities.value(handle);
      return total;
    }
    for (const EntityHandle handle : state_.entities.inOrder()) {
      const auto* basic = dynCast<BasicEntity>(&state_.entities.fields(handle));
      if (basic && basic->entityType() == EntityType::cash) total += state_.entities.value(handle);
    }
    return total;
  }

  // What an entry can give is bounded by the floor of its account and by the policy's minimum over
  // the total cash. The total is added up anew at each call, since the draws before it have
  // lowered it.
  double maxCashWithdraw(EntityHandle cash) {
    const ExpenseWithdrawalPolicy& policy = funding_.policy_;
    const double floor = funding_.numberedPolicy_->cashFloors().at(accountPlaceOf(cash, state_.entities.fields(cash)));
    return availableCashForEntity(floor, policy.minimumTotalCash, state_.entities.value(cash), totalCash());
  }

  // The place in the accounts table of the account of `entity`, the entity of the entry at
  // `handle` now or before the payment changed it: the index's answer for a holding it lists,
  // which is the resolver's own for the id, found without hashing the id. notInTable outside the
  // table's accounts, which neither the gate nor a cash floor knows.
  size_t accountPlaceOf(EntityHandle handle, const Entity& entity) const {
    if (const std::optional<size_t> listed = index_.listedAccountPlace(handle, funding_.resolver_)) return *listed;
    const std::string* accountId = funding_.resolver_.findAccountId(entity, accountSourceDepth);
    return accountId ? HoldingAccounts::placeIn(funding_.accounts_.accountTypeById, *accountId)
                     : WithdrawalIndex::notInTable;
  }

  // The cash holding a preferred id names, or a handle of the index holds, while it is one.
  std::optional<EntityHandle> cashEntry(const NumberedWithdrawalId& id) const {
    // Gives nothing when the id has no entry now, or when the entry is not cash; callers then skip
    // it.
    const std::optional<EntityHandle> handle = state_.entities.heldAt(id.entity);
    return handle ? state_.entities.cashHandleAt(*handle) : std::nullopt;
  }
  std::optional<EntityHandle> cashEntry(EntityHandle handle) const { return state_.entities.cashHandleAt(handle); }

  template <typename CashRef>
  double availableIn(const CashRef& ref) {
    const std::optional<EntityHandle> cash = cashEntry(ref);
    // A missing entry counts as 0, so it adds nothing to the sum of a proportional draw.
    return cash ? maxCashWithdraw(*cash) : 0;
  }

  // `accountBucket`, when given, is the bucket of the account that holds the entry.
  template <typename CashRef>
  void deductCashEntity(const CashRef& ref, const std::string& description,
                        std::optional<double> requested = std::nullopt,
                        std::optional<WithdrawalAccountBucket> accountBucket = std::nullopt) {
    const std::optional<EntityHandle> cash = cashEntry(ref);
    // The cheap test for an empty entry comes first, because maxCashWithdraw may walk the whole
    // portfolio to total its cash.
    if (!cash || isEmpty(*cash)) return;
    // A requested share is held between 0 and what remains; without one the entry is asked for the
    // whole rest.
    const double want = requested ? std::max(0.0, std::min(remaining_, *requested)) : remaining_;
    // With 500 remaining, a request of 200 and 150 available, want is 200 and take is 150.
    const double take = std::max(0.0, std::min(want, maxCashWithdraw(*cash)));
    if (take <= kMoneyTolerance) return;
    // The payment may give the entry another entity; a draw is booked under the one it had.
    const WithdrawalAccountBucket bucket =
        accountBucket ? *accountBucket : bucketOf(*cash, state_.entities.fields(*cash));
    const bool taxDeferred = bucket == WithdrawalAccountBucket::taxDeferred;
    // Holding the pointer keeps the entity as it was before the payment alive. It is fetched for
    // tax-deferred cash only, the one bucket whose cash draws are recorded.
    const EntityPtr drawnFrom = taxDeferred ? state_.entities.fieldsSource(*cash) : nullptr;
    // The callback, when there is one, moves the cash itself and reports how much. The bookkeeping
    // below uses that figure and not `take`, so the two may differ.
    const double moved = withdraw_ ? withdraw_(*cash, take, description) : lowerInPlace(*cash, take);
    if (taxDeferred) recordTaxDeferredFunding(*cash, drawnFrom, moved);
    // The cost basis falls by the full amount moved and stops at 0: a basis of 100 after a draw of
    // 150 is 0, not -50. An entry without a basis gives a null pointer.
    if (double* basis = state_.entities.costBasis(*cash)) *basis = std::max(0.0, *basis - moved);
    remaining_ -= moved;
  }

  // An empty entry gives nothing: the set-up refuses account floors below zero.
  bool isEmpty(EntityHandle cash) const { return state_.entities.value(cash) <= kMoneyTolerance; }

  double lowerInPlace(EntityHandle cash, double amount) {
    state_.entities.setValue(cash, state_.entities.value(cash) - amount);
    return amount;
  }

  template <typename CashRef>
  void deductCashEntities(const std::vector<CashRef>& ids, const std::string& description,
                          std::optional<WithdrawalAccountBucket> accountBucket = std::nullopt) {
    if (ids.empty() || remaining_ <= kMoneyTolerance) return;
    // Without the proportional permission, or with a single entry, the entries are emptied one
    // after another in the given order.
    if (!rule_.allowUseAllCashProportionally || ids.size() == 1) {
      for (const CashRef& id : ids) {
        if (remaining_ <= kMoneyTolerance) return;
        deductCashEntity(id, description, std::nullopt, accountBucket);
      }
      return;
    }
    // Shares follow what each entry can give: with 300 and 100 available and 200 to pay, sum is
    // 400 and target 200, so the shares are 150 and 50.
    double sum = 0;
    for (const CashRef& id : ids) sum += availableIn(id);
    if (sum <= kMoneyTolerance) return;
    const double target = std::min(remaining_, sum);
    double left = target;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (remaining_ <= kMoneyTolerance || left <= kMoneyTolerance) return;
      // Read again rather than kept from the sum above, because a draw from one entry lowers the
      // total cash that limits the others.
      const double available = availableIn(ids[i]);
      if (available <= kMoneyTolerance) continue;
      // The last entry is asked for all that is left, so rounding in the earlier shares is not
      // lost. The clamp keeps an earlier share from exceeding what is left.
      const double share = i + 1 == ids.size() ? left : std::clamp(available / sum * target, 0.0, left);
      if (share <= kMoneyTolerance) continue;
      const double before = remaining_;
      deductCashEntity(ids[i], description, share, accountBucket);
      // Lowered by what really moved, not by the share. What an entry failed to give stays in
      // `left` and is asked of the last one.
      left = std::max(0.0, left - (before - remaining_));
    }
  }

  void sellEntities(const std::vector<SaleCandidate>& candidates,
                    std::optional<WithdrawalAccountBucket> accountBucket = std::nullopt) {
    if (!rule_.allowSellNonCashIfInsufficient || remaining_ <= kMoneyTolerance) return;
    // sellByKindInProportion decides how much of which holding to sell and calls back for each
    // sale. sellEntity returns the proceeds and does not touch remaining_, which is handed over
    // here.
    sellByKindInProportion(state_.entities, candidates, rule_.nonCashSellOrder, remaining_, kMoneyTolerance,
                           [this, accountBucket](EntityHandle holding, double amount) {
                             return sellEntity(holding, amount, accountBucket);
                           });
  }

  // Only stocks keep holding periods here; a bond sale counts as long-term whatever its ledger holds.
  double sellEntity(EntityHandle handle, double amount, std::optional<WithdrawalAccountBucket> accountBucket) {
    const Entity& listed = state_.entities.fields(handle);
    // Worked out before the sale, while the entry still holds the entity that was listed.
    const WithdrawalAccountBucket bucket = accountBucket ? *accountBucket : bucketOf(handle, listed);
    const HoldingSale sale = sellFromHolding(state_, handle, time_, amount, listed.entityType() == EntityType::stock);
    // A sale that brings nothing leaves no entity and no total behind.
    if (sale.proceeds <= 0) return 0;
    const EntityPtr& holding = state_.entities.fieldsSource(handle);
    if (periodDerived_) {
      periodDerived_->push_back(std::make_shared<const BasicEntity>(saleCashEntity(holding, sale.proceeds)));
    }
    // For a tax-deferred account the whole proceeds count as a distribution and the gain is not
    // booked; for a taxable one only the gains count. Selling 1000 with a long-term gain of 200
    // adds 1000 to taxDeferredAmount in the first case and 200 to longTermGain in the second.
    // soldAmount grows by 1000 in both, and in other buckets it is the only total that does.
    if (bucket == WithdrawalAccountBucket::taxDeferred) recordTaxDeferredFunding(handle, holding, sale.proceeds);
    if (bucket == WithdrawalAccountBucket::taxable) {
      if (periodDerived_) {
        addRealisedGain(holding, sale.shortTermGain, true);
        addRealisedGain(holding, sale.longTermGain, false);
      }
      result_.shortTermGain += sale.shortTermGain;
      result_.longTermGain += sale.longTermGain;
    }
    result_.soldAmount += sale.proceeds;
    return sale.proceeds;
  }

  void addRealisedGain(const EntityPtr& holding, double gain, bool shortTerm) {
    // Losses are recorded as well, since the size of the gain is tested. Written as a negation,
    // the test also turns away NaN, for which every comparison is false.
    if (!(std::abs(gain) > kMoneyTolerance)) return;
    periodDerived_->push_back(std::make_shared<const BasicEntity>(realisedGainEntity(holding, gain, shortTerm)));
  }

  // A holding whose account or account type is unknown counts as taxable.
  WithdrawalAccountBucket bucketOf(EntityHandle handle, const Entity& entity) const {
    const size_t place = accountPlaceOf(handle, entity);
    // Cash and holdings outside the accounts table end here, so a draw on them is not booked as a
    // distribution.
    if (place == WithdrawalIndex::notInTable) return WithdrawalAccountBucket::taxable;
    return bucketForAccountType(funding_.accounts_.accountTypeById.begin()[static_cast<std::ptrdiff_t>(place)].second);
  }

  // `entity` is the entry's entity at `handle` as the payment found it.
  void recordTaxDeferredFunding(EntityHandle handle, const EntityPtr& entity, double amount) {
    // The full amount counts as a distribution, and the part the gate charges early is counted a
    // second time in its own total: earlyDistributionAmount is contained in taxDeferredAmount, not
    // added to it.
    result_.taxDeferredAmount += amount;
    if (gate().chargesEarlyDistributionTaxAt(accountPlaceOf(handle, *entity), time_)) {
      result_.earlyDistributionAmount += amount;
    }
    if (!periodDerived_) return;
    periodDerived_->push_back(distributionIncome(entity, entity->id + "_tax_funding_distribution",
                                                 "Tax Funding Distribution from " + entity->name, amount, time_,
                                                 "taxFunding"));
  }

  TaxPortfolioFunding& funding_;
  RunState& state_;
  const DateTime& time_;
  const TaxCashWithdrawal& withdraw_;
  std::vector<EntityPtr>* periodDerived_;
  bool allowLastResort_;
  const WithdrawalIndex& index_;
  WithdrawalRuleView rule_;
  const NumberedWithdrawalRule& ids_;
  double remaining_;
  TaxFundingLiquidationResult result_;
};

// A null kept argument makes the funding use its own index or lists, which end with it. Kept ones
// carry their contents and storage over to the next funding.
TaxPortfolioFunding::TaxPortfolioFunding(const ExpenseWithdrawalPolicy& policy, const AccountTables& accounts,
                                         EntityAccountResolver& resolver, const RetirementWithdrawalGate& gate,
                                         const NumberedWithdrawalPolicy& numberedPolicy, ShortfallCover coverShortfall,
                                         WithdrawalIndex* keptIndex, KeptTargetLists* keptTargets,
                                         uint64_t tablesRevision, SaleLists* keptSaleLists)
    : policy_(policy),
      accounts_(accounts),
      resolver_(resolver),
      gate_(gate),
      numberedPolicy_(&numberedPolicy),
      coverShortfall_(std::move(coverShortfall)),
      keptIndex_(keptIndex),
      // Targets point into their index, so only those of a kept index outlive the funding.
      keptTargets_(keptIndex && keptTargets ? keptTargets : &ownTargets_),
      tablesRevision_(tablesRevision),
      saleLists_(keptSaleLists ? keptSaleLists : &ownSaleLists_) {}

// The funding's own index is made at its first use, so one that is given a kept index never builds
// it.
WithdrawalIndex& TaxPortfolioFunding::index() {
  if (keptIndex_) return *keptIndex_;
  if (!ownIndex_) ownIndex_.emplace();
  return *ownIndex_;
}

void TaxPortfolioFunding::listHoldings(const RunEntities& entities) {
  listNonCash(index(), entities, saleLists_->listed);
  holdingsListed_ = true;
}

// Frees the slots but leaves their lists in place, so strategyTargets can refill them without new
// storage. Slots are matched by the strategy's address, so they have to be released before another
// strategy can come to lie at the same address.
void TaxPortfolioFunding::releaseKeptTargets(KeptTargetLists& kept) {
  for (KeptTargets& targets : kept) {
    targets.strategy = nullptr;
    targets.index = nullptr;
  }
}

const WithdrawalIndex& TaxPortfolioFunding::indexFor(const RunEntities& entities) {
  WithdrawalIndex& index = this->index();
  index.refresh(entities, resolver_, accounts_.accountTypeById);
  return index;
}

// Returns a kept list when the strategy, the last-resort flag, the index listing, the tables'
// revision and the gate's answers all match, and lists anew otherwise. The result is a reference
// into the kept lists, so releasing or refilling them changes what a caller holds.
std::vector<TaxPortfolioFunding::StrategyTarget>& TaxPortfolioFunding::strategyTargets(
    const WithdrawStrategy& strategy, const NumberedWithdrawalRule& ids, const RunEntities& entities,
    const WithdrawalIndex& index, const DateTime& time, bool includeLastResort) {
  const auto listFor = [&](KeptTargets& kept) -> std::vector<StrategyTarget>& {
    // Notes the conditions the list is made under; the reuse test below compares against these.
    kept.index = &index;
    kept.listing = index.listing();
    kept.tablesRevision = tablesRevision_;
    kept.gateAnswers = gate_.answersAround(time);
    listStrategyTargets(strategy, ids, entities, index, accounts_, gate_, time, includeLastResort, kept.targets,
                        kept.deferred);
    return kept.targets;
  };
  KeptTargets* released = nullptr;
  for (KeptTargets& kept : *keptTargets_) {
    // Remembers the first free slot but keeps looking, since a slot for this very strategy may
    // come later.
    if (kept.strategy == nullptr && released == nullptr) released = &kept;
    if (kept.strategy != &strategy || kept.includeLastResort != includeLastResort) continue;
    // Time itself is not compared: a list serves other dates too, as long as the gate would answer
    // there as it did when the list was made.
    if (kept.index == &index && kept.listing == index.listing() && kept.tablesRevision == tablesRevision_ &&
        kept.gateAnswers.holdsAt(time, gate_.ownershipRevision())) {
      return kept.targets;
    }
    // The targets no longer hold: those of the strategy's next settlements replace them.
    return listFor(kept);
  }
  if (released == nullptr) released = &keptTargets_->emplace_back();
  released->strategy = &strategy;
  released->includeLastResort = includeLastResort;
  return listFor(*released);
}

TaxFundingLiquidationResult TaxPortfolioFunding::deductSettlementFromPortfolio(RunState& state, const DateTime& time,
                                                                               double healthCarePart, double amount,
                                                                               const TaxCashWithdrawal& withdraw,
                                                                               std::vector<EntityPtr>* periodDerived,
                                                                               bool allowLastResort) {
  // Both parts draw on the index as the payment found it, and share its listing of holdings.
  const auto start = [&] {
    // Refreshing and marking the holdings as not listed belong together: candidates are found by
    // place, and places from a new index do not fit an old listing.
    indexFor(state.entities);
    holdingsListed_ = false;
  };
  if (healthCarePart <= 0) {
    // Nothing is looked at for a payment of nothing.
    requireFinitePayment(amount, "the tax payment", time);
    // A negative amount is treated like 0; refunds do not pass through here.
    if (amount <= 0) return {};
    start();
    return deductTaxesFromPortfolio(state, time, amount, withdraw, periodDerived, allowLastResort,
                                    ExpenseType::customExpense);
  }
  // The health-care part cannot exceed the payment: 1200 out of 900 becomes 900 and leaves 0 for
  // the second part. With 300 out of 1000, 300 is paid under the healthCare rule and then 700
  // under the customExpense rule.
  const double healthCare = std::clamp(healthCarePart, 0.0, std::max(0.0, amount));
  start();
  TaxFundingLiquidationResult result = deductTaxesFromPortfolio(state, time, healthCare, withdraw, periodDerived,
                                                                allowLastResort, ExpenseType::healthCare);
  // Runs on the state the first part left behind, without a new refresh, and its totals are added
  // to those of the first.
  result += deductTaxesFromPortfolio(state, time, amount - healthCare, withdraw, periodDerived, allowLastResort,
                                     ExpenseType::customExpense);
  return result;
}

TaxFundingLiquidationResult TaxPortfolioFunding::deductTaxesFromPortfolio(
    RunState& state, const DateTime& time, double amount, const TaxCashWithdrawal& withdraw,
    std::vector<EntityPtr>* periodDerived, bool allowLastResort, ExpenseType expenseType) {
  requireFinitePayment(amount, "the tax payment", time);
  if (amount <= 0) return {};
  // The rule and the numbered ids have to be asked for the same expense type, since the ids are
  // that rule's own ids in numbered form.
  Call call(*this, state, time, amount, withdraw, periodDerived, allowLastResort, index(),
            policy_.ruleViewFor(expenseType), numberedPolicy_->ruleFor(expenseType));
  call.run();
  if (call.remaining() > kMoneyTolerance) {
    // Throws when there is no cover or when the cover returns false. The draws made up to then
    // stay in the state; nothing here takes them back.
    if (!(coverShortfall_ && coverShortfall_(state, time, call.remaining()))) {
      throw InsufficientFundsError("tax payment", amount, call.remaining(), time, strategyName(call.strategy()));
    }
  }
  // Holds what the Call drew and sold; what the shortfall cover did is not part of it.
  return call.result();
}

// Tries the strategy's targets, then the preferred cash, then the first depositable cash, and
// gives nullopt when none will do. The customExpense rule is used, the same one that pays a
// settlement without a health-care part.
std::optional<EntityHandle> TaxPortfolioFunding::refundCash(const RunEntities& entities, const DateTime& time) {
  const WithdrawalIndex& index = indexFor(entities);
  const WithdrawalRuleView rule = policy_.ruleViewFor(ExpenseType::customExpense);
  const NumberedWithdrawalRule& ids = numberedPolicy_->ruleFor(ExpenseType::customExpense);
  const auto plainDepositCash = [&](std::optional<EntityHandle> handle) -> std::optional<EntityHandle> {
    const std::optional<EntityHandle> cash = handle ? entities.cashHandleAt(*handle) : std::nullopt;
    // Cash in an account whose type takes no plain deposit is passed over, even when the rule
    // prefers it.
    if (cash && acceptsPlainDeposit(resolver_.resolveAccountType(entities.fields(*cash)))) return cash;
    return std::nullopt;
  };
  if (rule.withdrawStrategy) {
    // The list is asked for without last-resort accounts, so it is kept apart from the one a
    // payment with last resort uses.
    for (const StrategyTarget& target : strategyTargets(*rule.withdrawStrategy, ids, entities, index, time, false)) {
      if (!target.isAccount()) {
        if (const std::optional<EntityHandle> cash = plainDepositCash(target.entryIn(entities))) return cash;
        continue;
      }
      const InvestmentAccountType accountType =
          accounts_.accountTypeById.begin()[static_cast<std::ptrdiff_t>(target.accountPlace)].second;
      // Takes the account's first cash entry. front() needs a list that is not empty, so the index
      // must give null for an account without cash.
      if (acceptsPlainDeposit(accountType) && target.cash) return target.cash->front();
    }
  }
  for (const NumberedWithdrawalId& id : ids.preferredCash) {
    if (const std::optional<EntityHandle> cash = plainDepositCash(entities.heldAt(id.entity))) return cash;
  }
  const std::vector<EntityHandle> depositable = depositableCash(entities, resolver_);
  if (depositable.empty()) return std::nullopt;
  return depositable.front();
}

}  // namespace kestrova::engine
