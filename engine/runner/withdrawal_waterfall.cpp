/*
 * Funds an amount by drawing down cash and selling holdings, changing the run state as it goes.
 * deductByPolicy makes one Waterfall per withdrawal, which follows either the rule's strategy or
 * the legacy order until at most the tolerance is left to fund. Both orders draw through
 * deductCashEntity and sellSingleEntity, which also book the income of tax-deferred draws; sales
 * book realised gains too. A remainder goes to coverReplayedShortfall, and the withdrawal throws
 * if that does not cover it. The remaining amount, the cash total and the cash states are shared
 * by the steps and have to move together.
 */
#include "engine/runner/withdrawal_waterfall.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/runner/account_type_treatment.h"
#include "engine/runner/cash_availability.h"
#include "engine/runner/cash_interest.h"
#include "engine/runner/deposit_cash_targets.h"
#include "engine/runner/entity_bookkeeping.h"
#include "engine/runner/finite_run_figures.h"
#include "engine/runner/holding_sales.h"
#include "engine/runner/income_deposits.h"
#include "engine/runner/insufficient_funds_error.h"
#include "engine/runner/period_derived.h"
#include "engine/runner/replayed_shortfall.h"
#include "engine/runner/retirement_withdrawal_gate.h"
#include "engine/runner/run_context.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"
#include "engine/tax/tax_deferred_distribution_kind.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {
namespace {

// Amounts up to this count as nothing: with 0.01 left the withdrawal is done, so rounding residue
// causes neither a further sale nor an error.
constexpr double tolerance = 0.01;
// Expenses and loan payments; only their draws can owe the early-distribution tax.
constexpr std::string_view expenseDistributionSource = "taxDeferredWithdrawal";
// Moves money into a Roth account, so it does not count toward a required minimum.
constexpr std::string_view rothConversionSource = "rothConversion";

// Sets the flag sellSingleEntity hands to sellFromHolding; a basic entity of another type can
// still be sold, with the flag false.
bool isHolding(const Entity& entity) {
  return entity.entityType() == EntityType::stock || entity.entityType() == EntityType::bond;
}

// Names the strategy in the insufficient funds error. Each alternative of the variant needs a
// typeName, or the visit does not compile.
std::string strategyName(const std::optional<WithdrawStrategy>& strategy) {
  if (!strategy) return "legacy";
  return std::visit([](const auto& kind) { return std::string(kind.typeName); }, *strategy);
}

// A draw out of a tax-deferred account: a one-time income of the household, reported as taxable
// and, unless it moves money into a Roth account, counted toward the year's required minimum.
void recordTaxDeferredDistributionIncome(RunContext& run, RunState& state, const EntityPtr& source,
                                         const DateTime& time, double amount, const SaleBooking& booking) {
  if (amount <= tolerance) return;
  const DistributionLabels& labels = booking.distribution;
  // Built on demand, since a booking that neither keeps entities nor records tax needs no texts.
  // Source "a", source name "rothConversion" and time 5 give "a_rothConversion_5", so two draws
  // alike in all three share an id.
  const auto incomeId = [&] {
    return source->id + "_" + labels.sourceName + "_" + std::to_string(time.microsecondsSinceEpoch());
  };
  const auto incomeName = [&] { return labels.label + " from " + source->name; };
  // Keeping the entity and recording its tax are separate choices: either can be on without the
  // other.
  if (booking.retainPeriodDerived) {
    state.periodDerived.push_back(
        distributionIncome(source, incomeId(), incomeName(), amount, time, labels.sourceName));
  }
  if (!booking.recordTaxEffects) return;

  const std::optional<std::string> accountId = resolveAccountIdForEntity(run, *source);
  // The order matters: accountId is tested before it is dereferenced. A source outside any
  // account, or a draw made for another purpose, is not marked early.
  const bool early = labels.sourceName == expenseDistributionSource && accountId &&
                     run.retirementGate().chargesEarlyDistributionTax(*accountId, time);
  run.taxProcessorManager().consumeFlow({.amount = amount,
                                         .entityType = EntityType::income,
                                         .taxTreatment = TaxTreatment::taxable,
                                         .category = PlanActionCategory::income,
                                         .typeName = jsonName(IncomeType::customIncome),
                                         .sourceName = labels.sourceName,
                                         .earlyDistribution = early},
                                        time, [&] {
                                          TaxableRecordTexts texts{
                                              .id = incomeId(), .name = incomeName(), .generatedFromId = source->id};
                                          texts.metadata["incomeType"] = jsonName(IncomeType::customIncome);
                                          texts.metadata["sourceName"] = labels.sourceName;
                                          if (early) texts.metadata["earlyDistribution"] = true;
                                          return texts;
                                        });
  // Anything but a Roth conversion is creditable, including a draw marked early above.
  const auto kind = labels.sourceName == rothConversionSource ? TaxDeferredDistributionKind::rothConversion
                                                          : TaxDeferredDistributionKind::rmdCreditable;
  run.taxProcessorManager().recordTaxDeferredDistribution(time, accountId, kind, amount);
}

// Taxable where the holding's account taxes realised gains; unknown outside any account.
TaxTreatment realisedGainTreatment(RunContext& run, const Entity& holding) {
  const auto accountType = accountTypeForEntity(run, holding);
  if (!accountType) return TaxTreatment::unknown;
  return InvestmentAccountMetaRegistry::getMeta(*accountType).isCapitalGainTaxable ? TaxTreatment::taxable
                                                                                   : TaxTreatment::taxFree;
}

void bookRealisedGain(RunContext& run, RunState& state, const EntityPtr& holding, const DateTime& time, double gain,
                      bool shortTerm, const SaleBooking& booking) {
  // The absolute value lets losses through: -50 is booked, 0.005 is not. Written as a negated
  // comparison so that a NaN gain is dropped too.
  if (!(std::abs(gain) > tolerance)) return;
  if (booking.retainPeriodDerived) {
    state.periodDerived.push_back(stampDerivedEntity(realisedGainEntity(holding, gain, shortTerm), time, time));
  }
  if (!booking.recordTaxEffects) return;
  // The record of the gain entity, made without the entity itself.
  run.taxProcessorManager().consumeFlow({.amount = gain,
                                         .entityType = EntityType::capitalGain,
                                         .taxTreatment = realisedGainTreatment(run, *holding),
                                         .category = PlanActionCategory::stockGrowth,
                                         .isRealizedSale = true,
                                         .isShortTerm = shortTerm},
                                        time, [&] {
                                          return TaxableRecordTexts{.id = realisedGainId(*holding, shortTerm),
                                                                    .name = realisedGainName(*holding, shortTerm),
                                                                    .generatedFromId = holding->id};
                                        });
}

// One withdrawal: the amount still to fund, the household's cash as it falls, and the cash
// entities touched so far.
class Waterfall {
public:
  Waterfall(RunContext& run, RunState& state, const DateTime& time, double amount,
            const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule, const WithdrawalOptions& options)
      : run_(run),
        state_(state),
        time_(time),
        policy_(policy),
        rule_(rule),
        options_(options),
        gate_(run.retirementGate()),
        requested_(amount),
        remaining_(amount) {}

  void run() {
    // Comes before the first draw, while the state is untouched. An infinite amount gets this far
    // because it passes the amount > 0 test in deductByPolicy; NaN does not.
    requireFinitePayment(requested_, "the expense withdrawal", time_);
    if (rule_.withdrawStrategy) {
      runStrategyOrder(*rule_.withdrawStrategy);
    } else {
      runLegacyOrder();
    }
    if (remaining_ <= tolerance) return;
    // By now the draws that did succeed are in the state, and they stay there if this throws. The
    // error carries both the full request and the part left unfunded.
    if (!coverReplayedShortfall(run_, state_, time_, remaining_)) {
      throw InsufficientFundsError("expense withdrawal", requested_, remaining_, time_.toUtc(),
                                   strategyName(rule_.withdrawStrategy));
    }
    // The covered part is counted under the income cash pool's bucket. The pool has to be in the
    // map, as at throws for a missing id.
    recordWithdrawal(*state_.entitiesById.at(incomeCashPoolId), remaining_);
  }

private:
  // What a withdrawal remembers of a cash entity it has touched. The balance repeats the entity's
  // value in the state, so a change to one has to be made to the other.
  struct CashWithdrawalState {
    std::string entityId;
    std::optional<std::string> accountId;
    double balance;
  };

  bool gateBypassed() const { return options_.bypassRetirementAgeGate; }
  // With the bypass on, the gate is not asked at all, so even last-resort accounts count as
  // ordinary ones.
  bool isAllowed(const std::string& entityId) const {
    return gateBypassed() || !gate_.blocksEntity(entityId, time_);
  }

  // Look the entity up again after a draw instead of keeping the pointer, because deductCashEntity
  // puts a new object in the map.
  const BasicEntity* cashEntity(const std::string& id) const {
    return basicEntityOfType(state_.entity(id), EntityType::cash);
  }

  // Calls `visit` with the id of each cash entity of the map that `keep(entity, accountId)`
  // accepts, in map order.
  template <typename Keep, typename Visit>
  void forEachCashIdWhere(const Keep& keep, const Visit& visit) const {
    const std::vector<std::optional<std::string>>& accounts = holdingAccounts();
    size_t position = 0;
    for (const auto& [id, entity] : state_.entitiesById) {
      const BasicEntity* cash = basicEntityOfType(entity.get(), EntityType::cash);
      if (cash && keep(*cash, accounts[position])) visit(id);
      // Advances for skipped entries too: the accounts are matched to map entries by position, so
      // counting just the cash would pair an entity with another one's account.
      ++position;
    }
  }
  // The cash ids and the other holdings of the map that `keep` accepts, in map order.
  template <typename Keep>
  std::vector<std::string> cashIdsWhere(const Keep& keep) const {
    // The ids are copied out first, so that callers can replace map entries while working through
    // the list.
    std::vector<std::string> ids;
    forEachCashIdWhere(keep, [&ids](const std::string& id) { ids.push_back(id); });
    return ids;
  }
  template <typename Keep>
  std::vector<SaleCandidate> nonCashWhere(const Keep& keep) const {
    const std::vector<std::optional<std::string>>& accounts = holdingAccounts();
    std::vector<SaleCandidate> holdings;
    size_t position = 0;
    for (const auto& [id, entity] : state_.entitiesById) {
      const auto* basic = dynCast<BasicEntity>(entity.get());
      if (basic && basic->entityType() != EntityType::cash && keep(*basic, accounts[position])) {
        holdings.push_back(saleCandidate(id, *basic));
      }
      // Counts cash and other skipped entries as well, to stay in step with the accounts.
      ++position;
    }
    return holdings;
  }

  // The account of each entry of the map by position.
  const std::vector<std::optional<std::string>>& holdingAccounts() const {
    return run_.holdingAccounts().of(state_.entitiesById, run_.entityAccountResolver());
  }

  // Goes from preferred cash to all allowed cash, then to sales, and last to the accounts the gate
  // holds back as a last resort. Each stage runs only if the ones before left more than the
  // tolerance.
  void runLegacyOrder() {
    // Preferred entities are emptied one after another in the listed order, and the gate is not
    // asked about them.
    for (const std::string& id : rule_.preferredCashEntityIds) {
      if (remaining_ <= tolerance) break;
      deductCashEntity(id);
    }
    const auto allowed = [this](const BasicEntity& entity, const std::optional<std::string>&) {
      return isAllowed(entity.id);
    };
    if (remaining_ > tolerance && rule_.allowUseAllCashProportionally) {
      // Cash that is anybody's to spend goes before cash held inside retirement accounts.
      const CashSpendingPartition partition =
          partitionCashForSpending(cashIdsWhere(allowed), state_.entitiesById, run_.entityAccountResolver());
      // Plain cash is used up as far as its minimums allow before account cash is touched; the
      // second call does nothing once the amount is funded.
      deductCashEntities(partition.plainCash);
      deductCashEntities(partition.accountCash);
    }
    if (remaining_ > tolerance && rule_.allowSellNonCashIfInsufficient) sellEntities(nonCashWhere(allowed));
    // A second round for entities that the first one skipped as blocked. Under the bypass nothing
    // was skipped, so there is nothing to come back for.
    if (remaining_ > tolerance && !gateBypassed() && gate_.hasLastResortAccounts()) {
      const auto lastResort = [this](const BasicEntity& entity, const std::optional<std::string>&) {
        return gate_.isLastResortEntity(entity.id, time_);
      };
      if (rule_.allowUseAllCashProportionally) deductCashEntities(cashIdsWhere(lastResort));
      if (remaining_ > tolerance && rule_.allowSellNonCashIfInsufficient) sellEntities(nonCashWhere(lastResort));
    }
  }

  // Exhausts one target before turning to the next. With 100 to fund, a loose cash entity giving
  // 30 leaves 70 for the next account. The gate is not asked here, because orderedStrategyTargets
  // has already left out or put back what it blocks.
  void runStrategyOrder(const WithdrawStrategy& strategy) {
    const AccountTables& accounts = run_.accounts();
    for (const std::string& target : orderedStrategyTargets(strategy)) {
      if (remaining_ <= tolerance) break;
      // A target that is not an account id is taken as an entity id: cash is drawn, another basic
      // entity is sold if the rule allows it, and an id that matches neither is passed over.
      if (!accounts.accountTypeById.contains(target)) {
        if (cashEntity(target)) {
          deductCashEntity(target);
        } else if (const EntityPtr* entity = state_.entitiesById.find(target);
                   entity && dynCast<BasicEntity>(entity->get()) && rule_.allowSellNonCashIfInsufficient) {
          sellEntities({saleCandidate(target, **entity)});
        }
        continue;
      }
      const auto inAccount = [&](const BasicEntity&, const std::optional<std::string>& accountId) {
        // An empty account id compares unequal to any target, so entities outside accounts are not
        // picked up here.
        return accountId == target;
      };
      // The account's cash goes first, and its holdings are sold just for what that cash could not
      // cover.
      deductCashEntities(cashIdsWhere(inAccount));
      if (remaining_ > tolerance && rule_.allowSellNonCashIfInsufficient) sellEntities(nonCashWhere(inAccount));
    }
  }

  // The strategy's accounts and holdings in drawing order; cash outside any account and, behind
  // everything, the pre-tax accounts kept for last while their owners are young.
  std::vector<std::string> orderedStrategyTargets(const WithdrawStrategy& strategy) const {
    // An empty time stands for the bypass: the checks below then accept each account and token
    // without asking the gate.
    const std::optional<DateTime> time = gateBypassed() ? std::nullopt : std::optional<DateTime>(time_);
    // Room for every account and listed id and a few cash entities outside accounts.
    const size_t listed = std::holds_alternative<ByAccountOrderWithdrawStrategy>(strategy)
                              ? std::get<ByAccountOrderWithdrawStrategy>(strategy).orderedIds.size()
                              : run_.accounts().accountTypeById.size();
    std::vector<std::string> targets;
    targets.reserve(listed + 4);
    std::vector<std::string> deferred;
    // A handful of accounts and cash ids: a search beats hashing each one.
    const auto add = [&](const std::string& token) {
      // The first mention fixes the place: a, b, a gives a, b.
      if (std::find(targets.begin(), targets.end(), token) == targets.end()) targets.push_back(token);
    };
    // Cash outside accounts is placed once, at the first point that asks for it, so the later
    // calls cost nothing.
    bool addedCashOutsideAccounts = false;
    const auto addCashOutsideAccounts = [&] {
      if (addedCashOutsideAccounts) return;
      addedCashOutsideAccounts = true;
      const auto outsideAccounts = [](const BasicEntity&, const std::optional<std::string>& accountId) {
        return !accountId;
      };
      forEachCashIdWhere(outsideAccounts, add);
    };

    if (const auto* byBucket = std::get_if<ByTaxBucketWithdrawStrategy>(&strategy)) {
      for (const WithdrawalAccountBucket bucket : byBucket->bucketOrder) {
        // No continue here: accounts whose type falls in the cash bucket still follow the loose
        // cash.
        if (bucket == WithdrawalAccountBucket::cash) addCashOutsideAccounts();
        for (const auto& [accountId, type] : run_.accounts().accountTypeById) {
          if (bucketForAccountType(type) != bucket) continue;
          if (!time || !gate_.blocksAccount(accountId, *time)) {
            // A blocked account that is not a last resort lands in neither list, so this strategy
            // does not draw on it.
            add(accountId);
          } else if (gate_.isLastResortAccount(accountId, *time)) {
            deferred.push_back(accountId);
          }
        }
      }
    } else {
      addCashOutsideAccounts();
      for (const std::string& token : std::get<ByAccountOrderWithdrawStrategy>(strategy).orderedIds) {
        // A token may name an account or a single entity, so the gate is asked about both
        // readings, and either one can block it.
        if (!time || (!gate_.blocksAccount(token, *time) && !gate_.blocksEntity(token, *time))) {
          add(token);
        } else if (gate_.isLastResortAccount(token, *time) || gate_.isLastResortEntity(token, *time)) {
          deferred.push_back(token);
        }
      }
    }
    // Matters when a bucket order has no cash bucket. The loose cash then goes behind the listed
    // accounts but still ahead of the deferred ones.
    addCashOutsideAccounts();
    for (const std::string& token : deferred) add(token);
    return targets;
  }

  // Sums the map once. After that, ensureCashState and deductCashEntity adjust the figure, so
  // another step that changes cash during a withdrawal has to adjust it as well. It covers all
  // cash entities, including those the gate blocks.
  double ensureTotalCashValue() {
    if (!totalCash_) {
      double total = 0.0;
      for (const auto& [id, entity] : state_.entitiesById) {
        if (basicEntityOfType(entity.get(), EntityType::cash)) total += entity->value;
      }
      totalCash_ = total;
    }
    return *totalCash_;
  }

  // A withdrawal touches a handful of cash entities: a search beats hashing each id.
  CashWithdrawalState* findCashState(const std::string& id) {
    for (CashWithdrawalState& known : cashStates_) {
      if (known.entityId == id) return &known;
    }
    return nullptr;
  }

  // The entity's withdrawal state, made on first use after crediting its interest up to now.
  // Making one may move the others.
  CashWithdrawalState* ensureCashState(const std::string& id) {
    if (CashWithdrawalState* known = findCashState(id)) return known;
    const BasicEntity* cash = cashEntity(id);
    if (cash == nullptr) return nullptr;
    // Must come before the interest is credited. Were the total first summed afterwards, it would
    // already hold the interest, and adding the difference would count it twice.
    ensureTotalCashValue();
    const double before = cash->value;
    advanceCashEntityTo(run_, state_, id, time_);
    // Looked up again, since crediting interest may have put another object in the map. If 100
    // became 101, a total of 500 goes to 501.
    const Entity& advanced = *state_.entitiesById.at(id);
    *totalCash_ += advanced.value - before;
    return &cashStates_.emplace_back(
        CashWithdrawalState{id, resolveAccountIdForEntity(run_, advanced), advanced.value});
  }

  double availableCashForState(const CashWithdrawalState& cash) {
    return availableCashForEntity(cash.accountId, policy_.minimumCashByAccountId, policy_.minimumTotalCash,
                                  cash.balance, ensureTotalCashValue());
  }

  // Returns what was really taken, which can be less than asked for, or 0 for an id that is not
  // cash.
  double deductCashEntity(const std::string& id, std::optional<double> requested = std::nullopt) {
    CashWithdrawalState* cash = ensureCashState(id);
    if (cash == nullptr) return 0;
    // Fetched after ensureCashState, so it includes the interest just credited. Do not read it
    // once the map entry is replaced below, as that may free the object.
    const BasicEntity& current = *cashEntity(id);
    const double want = requested ? std::min(remaining_, *requested) : remaining_;
    // The smallest of the three limits wins: with 500 left to fund, a share of 300 and 120
    // available, 120 is taken. The outer max turns a negative limit into no draw.
    const double take = std::max(0.0, std::min(want, availableCashForState(*cash)));
    if (take <= tolerance) return 0;

    // A changed copy replaces the entity, so whoever still holds the old pointer keeps seeing the
    // old value.
    const auto updated = std::make_shared<BasicEntity>(current.copyWith({.value = current.value - take}));
    state_.entitiesById.insertOrAssign(id, updated);
    // The figure kept under the same id falls by the same amount, but not below zero; an id
    // without one does not gain one.
    if (double* basis = state_.valuesById.find(id)) *basis = std::max(0.0, *basis - take);
    // The balance, the cash total and the remaining amount all fall by the same take. Missing one
    // would make the next availability or share wrong.
    cash->balance = updated->value;
    *totalCash_ -= take;
    remaining_ -= take;

    recordWithdrawal(*updated, take);
    if (resolveTaxTreatmentForEntity(run_, *updated) == TaxTreatment::taxDeferred) {
      recordTaxDeferredDistributionIncome(run_, state_, updated, time_, take, options_.booking);
    }
    return take;
  }

  // Draws on the group either in order, each entity as far as it can go, or pro rata to what each
  // has available. Ids that are not cash get no state and drop out.
  void deductCashEntities(const std::vector<std::string>& ids) {
    if (ids.empty() || remaining_ <= 0) return;
    // Every state is made before any is pointed at.
    for (const std::string& id : ids) ensureCashState(id);
    // These pointers stay valid during the draws below, because deductCashEntity finds the
    // existing state and adds none to the vector.
    std::vector<CashWithdrawalState*> states;
    for (const std::string& id : ids) {
      if (CashWithdrawalState* cash = findCashState(id)) states.push_back(cash);
    }
    if (!rule_.allowUseAllCashProportionally || states.size() <= 1) {
      for (const CashWithdrawalState* cash : states) {
        if (remaining_ <= 0) break;
        deductCashEntity(cash->entityId);
      }
      return;
    }

    // Measured for all entities before the first draw, so that the shares rest on the same
    // figures. deductCashEntity checks the availability again when it takes the share.
    std::vector<double> available;
    double sum = 0.0;
    for (const CashWithdrawalState* cash : states) {
      available.push_back(availableCashForState(*cash));
      sum += available.back();
    }
    if (sum <= tolerance) return;
    // With 300 and 100 available and 200 to fund, the shares are 150 and 50. If 600 were needed,
    // the target would be the 400 there is.
    const double target = std::min(remaining_, sum);
    double left = target;
    for (size_t i = 0; i < states.size(); ++i) {
      if (remaining_ <= 0 || left <= 0) break;
      if (available[i] <= tolerance) continue;
      // The last entity is asked for all that is left, which picks up rounding and what earlier
      // ones fell short by. The clamp keeps the others from going past the target.
      const double share =
          i + 1 == states.size() ? left : std::clamp(available[i] / sum * target, 0.0, left);
      if (share <= tolerance) continue;
      const double before = remaining_;
      deductCashEntity(states[i]->entityId, share);
      // Uses the real fall in the remaining amount, because a draw may give less than its share.
      left = std::max(0.0, left - (before - remaining_));
    }
  }

  // Sells the candidates kind by kind in the rule's order, each kind pro rata by value.
  void sellEntities(const std::vector<SaleCandidate>& candidates) {
    if (!rule_.allowSellNonCashIfInsufficient || remaining_ <= tolerance) return;
    sellByKindInProportion(state_.entitiesById, candidates, rule_.nonCashSellOrder, remaining_, 0,
                           [this](const EntityPtr& entry, double amount) {
                             // The sale is booked in sellSingleEntity; the lambda just counts the
                             // proceeds by bucket and reports them back.
                             const double proceeds =
                                 sellSingleEntity(run_, state_, entry, time_, amount, options_.booking);
                             recordWithdrawal(*entry, proceeds);
                             return proceeds;
                           });
  }

  void recordWithdrawal(const Entity& entity, double amount) {
    if (options_.withdrawalAccumulator == nullptr || amount <= 0) return;
    const auto accountType = accountTypeForEntity(run_, entity);
    // An entity outside any account counts as cash here, even when it is a holding that was sold.
    const WithdrawalAccountBucket bucket =
        accountType ? bucketForAccountType(*accountType) : WithdrawalAccountBucket::cash;
    (*options_.withdrawalAccumulator)[std::string(jsonName(bucket))] += amount;
  }

  // These refer to the caller's arguments, so a Waterfall must not outlive them; deductByPolicy
  // uses it as a temporary.
  RunContext& run_;
  RunState& state_;
  const DateTime& time_;
  const ExpenseWithdrawalPolicy& policy_;
  const WithdrawalRule& rule_;
  const WithdrawalOptions& options_;
  const RetirementWithdrawalGate& gate_;
  // Stays at the full request for the error, while remaining_ falls with the draws.
  double requested_;
  double remaining_;
  // Empty until first needed. deductCashEntity may dereference it unchecked because
  // ensureCashState has filled it by then.
  std::optional<double> totalCash_;
  std::vector<CashWithdrawalState> cashStates_;
};

}  // namespace

void deductByPolicy(RunContext& run, RunState& state, const DateTime& time, double amount,
                    const ExpenseWithdrawalPolicy& policy, const WithdrawalRule& rule,
                    const WithdrawalOptions& options) {
  // Written as a negation so that NaN is turned away along with zero and negative amounts.
  if (!(amount > 0)) return;
  Waterfall(run, state, time, amount, policy, rule, options).run();
}

double sellSingleEntity(RunContext& run, RunState& state, const EntityPtr& holding, const DateTime& time, double amount,
                        const SaleBooking& booking) {
  // The holding passed in still serves below as the source of ids, names and account, whatever the
  // sale does to the map.
  const HoldingSale sale =
      sellFromHolding(state, holding, time, amount, isHolding(*holding), &run.previewAccrualProfiles());
  if (sale.proceeds <= 0) return 0;
  if (resolveTaxTreatmentForEntity(run, *holding) == TaxTreatment::taxDeferred) {
    // The whole proceeds count as income here, not just the gain.
    recordTaxDeferredDistributionIncome(run, state, holding, time, sale.proceeds, booking);
  }
  if (booking.retainPeriodDerived) {
    state.periodDerived.push_back(stampDerivedEntity(saleCashEntity(holding, sale.proceeds), time, time));
  }
  // The two gains are booked separately and not netted: 100 short-term and -40 long-term make two
  // records, not one of 60.
  bookRealisedGain(run, state, holding, time, sale.shortTermGain, true, booking);
  bookRealisedGain(run, state, holding, time, sale.longTermGain, false, booking);
  return sale.proceeds;
}

}  // namespace kestrova::engine
