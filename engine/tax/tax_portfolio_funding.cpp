#include "engine/tax/tax_portfolio_funding.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <variant>

#include "engine/runner/cash_availability.h"
#include "engine/runner/deposit_cash_targets.h"
#include "engine/runner/entity_bookkeeping.h"
#include "engine/runner/insufficient_funds_error.h"
#include "engine/state/basic_entity.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

constexpr double kMoneyTolerance = 0.01;
constexpr int64_t kAccountResolutionDepth = 6;

const BasicEntity* cashEntityOf(const OrderedMap<std::string, EntityPtr>& entities, const std::string& id) {
  const EntityPtr* entry = entities.find(id);
  const auto* basic = entry ? dynamic_cast<const BasicEntity*>(entry->get()) : nullptr;
  return basic && basic->entityType() == EntityType::cash ? basic : nullptr;
}

// The cash candidates of one funding call, fixed when the call starts.
struct WithdrawalIndex {
  // Every cash holding, in map order.
  std::vector<std::string> cashIds;
  // The cash holdings whose account resolves, by account.
  OrderedMap<std::string, std::vector<std::string>> cashIdsByAccount;
  // The cash holdings without an account, such as the income cash pool.
  std::vector<std::string> outsideCashIds;

  static WithdrawalIndex build(const OrderedMap<std::string, EntityPtr>& entities, EntityAccountResolver& resolver) {
    WithdrawalIndex index;
    for (const auto& [id, entity] : entities) {
      if (!cashEntityOf(entities, id)) continue;
      index.cashIds.push_back(id);
      if (const auto accountId = resolver.resolveAccountId(*entity, kAccountResolutionDepth)) {
        index.cashIdsByAccount[*accountId].push_back(id);
      } else {
        index.outsideCashIds.push_back(id);
      }
    }
    return index;
  }
};

// Account ids and entity ids in the order the strategy draws on them, each at most once. Accounts
// the gate closes at `time` are dropped, or put last when they are last-resort accounts and
// `includeLastResort` holds.
std::vector<std::string> orderedStrategyTargets(const WithdrawStrategy& strategy, const WithdrawalIndex& index,
                                                const AccountTables& accounts, const RetirementWithdrawalGate& gate,
                                                const DateTime& time, bool includeLastResort) {
  std::vector<std::string> targets;
  std::vector<std::string> deferred;
  std::unordered_set<std::string> seen;
  const auto add = [&](const std::string& token) {
    if (seen.insert(token).second) targets.push_back(token);
  };
  const auto defer = [&](const std::string& token) {
    if (includeLastResort && seen.insert(token).second) deferred.push_back(token);
  };
  bool outsideAdded = false;
  const auto addOutsideCash = [&] {
    if (outsideAdded) return;
    outsideAdded = true;
    for (const std::string& id : index.outsideCashIds) add(id);
  };
  if (const auto* byBucket = std::get_if<ByTaxBucketWithdrawStrategy>(&strategy)) {
    for (const WithdrawalAccountBucket bucket : byBucket->bucketOrder) {
      if (bucket == WithdrawalAccountBucket::cash) addOutsideCash();
      for (const auto& [accountId, type] : accounts.accountTypeById) {
        if (bucketForAccountType(type) != bucket) continue;
        if (!gate.blocksAccount(accountId, time)) {
          add(accountId);
        } else if (gate.isLastResortAccount(accountId, time)) {
          defer(accountId);
        }
      }
    }
  } else {
    addOutsideCash();
    for (const std::string& token : std::get<ByAccountOrderWithdrawStrategy>(strategy).orderedIds) {
      if (!gate.blocksAccount(token, time) && !gate.blocksEntity(token, time)) {
        add(token);
      } else if (gate.isLastResortAccount(token, time) ||
                 (gate.hasLastResortAccounts() && gate.isLastResortEntity(token, time))) {
        defer(token);
      }
    }
  }
  addOutsideCash();
  targets.insert(targets.end(), deferred.begin(), deferred.end());
  return targets;
}

std::string strategyName(const std::optional<WithdrawStrategy>& strategy) {
  if (!strategy) return "legacy";
  return std::string(std::visit([](const auto& kind) { return kind.typeName; }, *strategy));
}

}  // namespace

// The working state of one deductTaxesFromPortfolio call.
class TaxPortfolioFunding::Call {
public:
  Call(TaxPortfolioFunding& funding, OrderedMap<std::string, EntityPtr>& entities,
       OrderedMap<std::string, double>& costBasis, const DateTime& time, double amount, const TaxCashMove& withdraw,
       std::vector<EntityPtr>* periodDerived, WithdrawalRule rule)
      : funding_(funding),
        entities_(entities),
        costBasis_(costBasis),
        time_(time),
        withdraw_(withdraw),
        periodDerived_(periodDerived),
        rule_(std::move(rule)),
        index_(WithdrawalIndex::build(entities, funding.resolver_)),
        remaining_(amount) {}

  void run() {
    if (rule_.withdrawStrategy) {
      drawByStrategy(*rule_.withdrawStrategy);
    } else {
      drawInLegacyOrder();
    }
  }

  double remaining() const { return remaining_; }
  const std::optional<WithdrawStrategy>& strategy() const { return rule_.withdrawStrategy; }

private:
  void drawInLegacyOrder() {
    for (const std::string& id : rule_.preferredCashEntityIds) {
      if (remaining_ <= kMoneyTolerance) return;
      deductCashEntity(id, "Tax payment from preferred cash");
    }
    if (remaining_ > kMoneyTolerance && rule_.allowUseAllCashProportionally) {
      const CashSpendingPartition partition =
          partitionCashForSpending(cashIdsWhere([&](const std::string& id) { return !funding_.gate_.blocksEntity(id, time_); }),
                                   entities_, funding_.resolver_);
      deductCashEntities(partition.plainCash, "Tax payment (proportional)");
      deductCashEntities(partition.accountCash, "Tax payment (account cash)");
    }
    if (remaining_ > kMoneyTolerance && rule_.allowUseAllCashProportionally && funding_.gate_.hasLastResortAccounts()) {
      deductCashEntities(cashIdsWhere([&](const std::string& id) { return funding_.gate_.isLastResortEntity(id, time_); }),
                         "Tax payment (last resort)");
    }
  }

  template <typename Predicate>
  std::vector<std::string> cashIdsWhere(Predicate predicate) const {
    std::vector<std::string> ids;
    std::copy_if(index_.cashIds.begin(), index_.cashIds.end(), std::back_inserter(ids), predicate);
    return ids;
  }

  void drawByStrategy(const WithdrawStrategy& strategy) {
    for (const std::string& target :
         orderedStrategyTargets(strategy, index_, funding_.accounts_, funding_.gate_, time_, true)) {
      if (remaining_ <= kMoneyTolerance) return;
      if (funding_.accounts_.accountTypeById.contains(target)) {
        const std::vector<std::string>* ids = index_.cashIdsByAccount.find(target);
        if (ids) deductCashEntities(*ids, "Tax payment from strategy cash account");
      } else {
        deductCashEntity(target, "Tax payment from strategy cash entity");
      }
    }
  }

  double totalCash() const {
    double total = 0;
    for (const auto& [id, entity] : entities_) {
      if (cashEntityOf(entities_, id)) total += entity->value;
    }
    return total;
  }

  double maxCashWithdraw(const std::string& id) {
    const BasicEntity* cash = cashEntityOf(entities_, id);
    if (!cash) return 0;
    const ExpenseWithdrawalPolicy& policy = funding_.policy_;
    return availableCashForEntity(funding_.resolver_.resolveAccountId(*cash, kAccountResolutionDepth),
                                  policy.minimumCashByAccountId, policy.minimumTotalCash, cash->value, totalCash());
  }

  void deductCashEntity(const std::string& id, const std::string& description,
                        std::optional<double> requested = std::nullopt) {
    const EntityPtr* entry = entities_.find(id);
    if (!entry || !cashEntityOf(entities_, id)) return;
    const EntityPtr entity = *entry;
    const double want = requested ? std::max(0.0, std::min(remaining_, *requested)) : remaining_;
    const double take = std::max(0.0, std::min(want, maxCashWithdraw(id)));
    if (take <= kMoneyTolerance) return;
    const double moved = withdraw_(id, take, description);
    if (bucketForEntity(*entity) == WithdrawalAccountBucket::taxDeferred) recordTaxDeferredFunding(entity, moved);
    if (double* basis = costBasis_.find(id)) *basis = std::max(0.0, *basis - moved);
    remaining_ -= moved;
  }

  void deductCashEntities(const std::vector<std::string>& ids, const std::string& description) {
    if (ids.empty() || remaining_ <= kMoneyTolerance) return;
    if (!rule_.allowUseAllCashProportionally || ids.size() == 1) {
      for (const std::string& id : ids) {
        if (remaining_ <= kMoneyTolerance) return;
        deductCashEntity(id, description);
      }
      return;
    }
    double sum = 0;
    for (const std::string& id : ids) sum += maxCashWithdraw(id);
    if (sum <= kMoneyTolerance) return;
    const double target = std::min(remaining_, sum);
    double left = target;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (remaining_ <= kMoneyTolerance || left <= kMoneyTolerance) return;
      const double available = maxCashWithdraw(ids[i]);
      if (available <= kMoneyTolerance) continue;
      const double share = i + 1 == ids.size() ? left : std::clamp(available / sum * target, 0.0, left);
      if (share <= kMoneyTolerance) continue;
      const double before = remaining_;
      deductCashEntity(ids[i], description, share);
      left = std::max(0.0, left - (before - remaining_));
    }
  }

  // A holding whose account or account type is unknown counts as taxable.
  WithdrawalAccountBucket bucketForEntity(const Entity& entity) {
    const auto accountId = funding_.resolver_.resolveAccountId(entity, kAccountResolutionDepth);
    const InvestmentAccountType* type = accountId ? funding_.accounts_.accountTypeById.find(*accountId) : nullptr;
    return type ? bucketForAccountType(*type) : WithdrawalAccountBucket::taxable;
  }

  void recordTaxDeferredFunding(const EntityPtr& entity, double amount) {
    if (!periodDerived_) return;
    periodDerived_->push_back(std::make_shared<const Income>(IncomeParams{
        .id = entity->id + "_tax_funding_distribution",
        .name = "Tax Funding Distribution from " + entity->name,
        .value = amount,
        .type = IncomeType::customIncome,
        .annualAmount = amount,
        .frequency = Frequency::oneTime,
        .generatedFrom = entity,
        .startDate = time_,
        .endDate = time_,
        .sourceName = "taxFunding",
    }));
  }

  TaxPortfolioFunding& funding_;
  OrderedMap<std::string, EntityPtr>& entities_;
  OrderedMap<std::string, double>& costBasis_;
  const DateTime& time_;
  const TaxCashMove& withdraw_;
  std::vector<EntityPtr>* periodDerived_;
  WithdrawalRule rule_;
  WithdrawalIndex index_;
  double remaining_;
};

TaxPortfolioFunding::TaxPortfolioFunding(const ExpenseWithdrawalPolicy& policy, const AccountTables& accounts,
                                         EntityAccountResolver& resolver, const RetirementWithdrawalGate& gate)
    : policy_(policy), accounts_(accounts), resolver_(resolver), gate_(gate) {}

void TaxPortfolioFunding::deductTaxesFromPortfolio(OrderedMap<std::string, EntityPtr>& entities,
                                                   OrderedMap<std::string, double>& costBasis, const DateTime& time,
                                                   double amount, const TaxCashMove& withdraw,
                                                   std::vector<EntityPtr>* periodDerived, ExpenseType expenseType) {
  if (amount <= 0) return;
  Call call(*this, entities, costBasis, time, amount, withdraw, periodDerived, policy_.ruleFor(expenseType));
  call.run();
  if (call.remaining() > kMoneyTolerance) {
    throw InsufficientFundsError("tax payment", amount, call.remaining(), time, strategyName(call.strategy()));
  }
}

std::optional<std::string> TaxPortfolioFunding::findCashEntityId(const OrderedMap<std::string, EntityPtr>& entities,
                                                                 const WithdrawalRule& rule, const DateTime& time) {
  const WithdrawalIndex index = WithdrawalIndex::build(entities, resolver_);
  const auto plainDepositCash = [&](const std::string& id) {
    const BasicEntity* cash = cashEntityOf(entities, id);
    return cash && acceptsPlainDeposit(resolver_.resolveAccountType(*cash));
  };
  if (rule.withdrawStrategy) {
    for (const std::string& token : orderedStrategyTargets(*rule.withdrawStrategy, index, accounts_, gate_, time, false)) {
      const InvestmentAccountType* accountType = accounts_.accountTypeById.find(token);
      if (!accountType) {
        if (plainDepositCash(token)) return token;
        continue;
      }
      const std::vector<std::string>* ids = index.cashIdsByAccount.find(token);
      if (acceptsPlainDeposit(*accountType) && ids && !ids->empty()) return ids->front();
    }
  }
  for (const std::string& id : rule.preferredCashEntityIds) {
    if (plainDepositCash(id)) return id;
  }
  const std::vector<std::string> depositable = depositableCashIds(entities, resolver_);
  if (depositable.empty()) return std::nullopt;
  return depositable.front();
}

}  // namespace kestrova::engine
