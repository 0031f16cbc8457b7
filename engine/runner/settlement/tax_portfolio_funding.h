#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/setup/numbered_withdrawal_policy.h"
#include "engine/runner/setup/retirement_withdrawal_gate.h"
#include "engine/runner/state/account_tables.h"
#include "engine/runner/state/holding_sales.h"
#include "engine/runner/state/run_state.h"
#include "engine/runner/state/tax_cash_move.h"
#include "engine/runner/state/withdrawal_index.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/income_type.h"
#include "engine/tax/tax_funding_liquidation_result.h"

namespace kestrova::engine {

// Pays a year's tax out of the household's money by the plan's withdrawal policy: cash, then
// sales of holdings, as an expense would be paid, but reporting nothing to the tax processor. It
// returns what the payment produced instead, so the settlement can tax it.
//
// A funding works on the entities, cost basis and holding-period ledgers of the state it is given
// (the run's, or a copy of them in a preview) and changes them in place, step by step; nothing is
// undone when it fails. Cash leaves through `withdraw`, which lowers the cash entity's value and
// returns what it moved; an empty `withdraw` lowers the entry's value in place by what it takes, as
// a trial on a copy does, without looking the entry up again.
class TaxPortfolioFunding {
 public:
  // An account or entity a strategy draws on, with what the tables and the index hold for it.
  struct StrategyTarget {
    // The account's place among the keys of the accounts table; notInTable for an entity.
    size_t accountPlace = WithdrawalIndex::notInTable;
    // The entity's entry, when the entries held one as the targets were listed, and the id the
    // strategy names it by, when it does (no id for cash outside the accounts).
    std::optional<EntityHandle> entity;
    NumberedWithdrawalId named;
    // The bucket of the account's type, under which its cash and holdings are drawn.
    WithdrawalAccountBucket bucket = WithdrawalAccountBucket::taxable;
    // An account's cash holdings and its other holdings, as places in the index's list; null
    // without any.
    const std::vector<EntityHandle>* cash = nullptr;
    const std::vector<size_t>* holdings = nullptr;

    bool isAccount() const { return accountPlace != WithdrawalIndex::notInTable; }
    // The entity's entry in `entities` now: a payment may take an entry out or enter one.
    std::optional<EntityHandle> entryIn(const RunEntities& entities) const {
      if (named.id != nullptr) return entities.heldAt(named.entity);
      return entity && entities.holds(*entity) ? entity : std::nullopt;
    }
    // Whether both draw on the same account or the same entry.
    bool sameAs(const StrategyTarget& other) const {
      if (isAccount() || other.isAccount()) return accountPlace == other.accountPlace;
      return entity && entity == other.entity;
    }
  };
  // The targets of one strategy and last-resort choice, with what they were worked out from.
  struct KeptTargets {
    const WithdrawStrategy* strategy = nullptr;
    bool includeLastResort = false;
    const WithdrawalIndex* index = nullptr;
    uint64_t listing = 0;
    uint64_t tablesRevision = 0;
    RetirementWithdrawalGate::AnswerSpan gateAnswers;
    std::vector<StrategyTarget> targets;
    // Working room of the listing, kept with the targets so that listing again reuses it.
    std::vector<StrategyTarget> deferred;
  };
  // A list, so that targets handed out stay where they are while others are added, and fundings
  // that draw on no strategy allocate nothing for them.
  using KeptTargetLists = std::list<KeptTargets>;
  // Frees every entry of `kept` for the targets of a strategy to come, keeping its storage: the
  // tables and index they were listed from are gone.
  static void releaseKeptTargets(KeptTargetLists& kept);
  // The holdings other than cash a payment lists, and those it offers for sale at one target.
  struct SaleLists {
    std::vector<SaleCandidate> listed;
    std::vector<SaleCandidate> offered;
  };

  // Without `coverShortfall` every shortfall fails. `keptIndex`, when given, is the candidate
  // list that fundings of the same resolver share and keep up to date; without it the funding
  // keeps its own. `numberedPolicy` numbers the ids of `policy` over the tables the funding is
  // given. `resolver` must be the only one `keptIndex` is refreshed with. `keptTargets`, given with `keptIndex`, keeps
  // the strategies' targets for the fundings that share the index, from one settlement to the next; `tablesRevision`
  // names the state of the tables the gate reads, which must not change during the funding's life. `keptSaleLists`,
  // when given, are the lists its payments work in, shared by fundings whose payments never overlap, so that a payment
  // lists its holdings in the storage an earlier one grew; without them the funding keeps its own.
  TaxPortfolioFunding(const ExpenseWithdrawalPolicy& policy, const AccountTables& accounts,
                      EntityAccountResolver& resolver, const RetirementWithdrawalGate& gate,
                      const NumberedWithdrawalPolicy& numberedPolicy, ShortfallCover coverShortfall = {},
                      WithdrawalIndex* keptIndex = nullptr, KeptTargetLists* keptTargets = nullptr,
                      uint64_t tablesRevision = 0, SaleLists* keptSaleLists = nullptr);

  // Pays `healthCarePart` of `amount` (limited to 0..amount) by the policy's health-care rule,
  // then the rest by its custom-expense rule; the results are summed. Each part pays around the
  // retirement accounts the gate keeps closed, which serve last only when `allowLastResort` holds
  // and they are last-resort accounts. Both parts offer the holdings for sale at the values they
  // held when the payment started. Sales and tax-deferred draws add their entities to
  // `periodDerived` when given. Throws InsufficientFundsError when more than 0.01 of a part stays
  // unpaid and the shortfall cover refuses it.
  TaxFundingLiquidationResult deductSettlementFromPortfolio(RunState& state, const DateTime& time,
                                                            double healthCarePart, double amount,
                                                            const TaxCashWithdrawal& withdraw,
                                                            std::vector<EntityPtr>* periodDerived,
                                                            bool allowLastResort = true);

  // The cash entry of `entities` that receives a refund under the policy's custom-expense rule:
  // the strategy's first plain-deposit cash, then a plain-deposit preferred id, then the first
  // depositable cash; none without one.
  std::optional<EntityHandle> refundCash(const RunEntities& entities, const DateTime& time);

 private:
  class Call;

  // Pays `amount` by the policy's rule for `expenseType`, offering the payment's listed holdings
  // for sale.
  TaxFundingLiquidationResult deductTaxesFromPortfolio(RunState& state, const DateTime& time, double amount,
                                                       const TaxCashWithdrawal& withdraw,
                                                       std::vector<EntityPtr>* periodDerived, bool allowLastResort,
                                                       ExpenseType expenseType);
  // The kept index, or else the funding's own, made at its first use.
  WithdrawalIndex& index();
  // The holdings other than cash in the index, at their values in `entities` when the payment
  // under way first asks: before its first sale the payment moves only cash.
  const std::vector<SaleCandidate>& listedHoldings(const RunEntities& entities) {
    if (!holdingsListed_) listHoldings(entities);
    return saleLists_->listed;
  }
  void listHoldings(const RunEntities& entities);
  // The index, refreshed for `entities`.
  const WithdrawalIndex& indexFor(const RunEntities& entities);
  // The targets `strategy` draws on at `time`, in order, looking into `ids` (its numbered ids),
  // the account tables, `index` and the entries it lists. Kept per strategy and last-resort choice while the index
  // keeps its listing, the tables their revision and the gate its answers around `time` for the same owners, since a
  // settlement's trials and its payment, and most settlements of a run, draw alike. The strategy must be the policy's
  // own, which outlives the kept targets.
  std::vector<StrategyTarget>& strategyTargets(const WithdrawStrategy& strategy, const NumberedWithdrawalRule& ids,
                                               const RunEntities& entities, const WithdrawalIndex& index,
                                               const DateTime& time, bool includeLastResort);

  const ExpenseWithdrawalPolicy& policy_;
  const AccountTables& accounts_;
  EntityAccountResolver& resolver_;
  const RetirementWithdrawalGate& gate_;
  const NumberedWithdrawalPolicy* numberedPolicy_;
  ShortfallCover coverShortfall_;
  std::optional<WithdrawalIndex> ownIndex_;
  WithdrawalIndex* keptIndex_;
  KeptTargetLists ownTargets_;
  KeptTargetLists* keptTargets_;
  uint64_t tablesRevision_;
  // Kept from one payment to the next, so that a settlement's trials and its payment list their
  // holdings in the storage the first one grew.
  SaleLists ownSaleLists_;
  SaleLists* saleLists_;
  // Whether the payment under way has listed its holdings.
  bool holdingsListed_ = false;
};

}  // namespace kestrova::engine
