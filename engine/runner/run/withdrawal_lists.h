#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/withdrawal_account_bucket.h"
#include "engine/runner/setup/retirement_withdrawal_gate.h"
#include "engine/runner/state/entity_handles.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/runner/state/holding_sales.h"

namespace kestrova::engine {

// The lists a run's withdrawals build, kept from one withdrawal to the next, and on the run's
// scratch from one run to the next, so that the steady state allocates nothing. Each set is lent
// to one withdrawal at a time: a withdrawal made while another is under way gets a set of its own.
class WithdrawalLists {
 public:
  struct Lists;

  // The sets a run leaves to the next: one for each withdrawal that was under way at once.
  class Scratch {
   public:
    Scratch();
    ~Scratch();
    Scratch(Scratch&&) noexcept;
    Scratch& operator=(Scratch&&) noexcept;

   private:
    friend class WithdrawalLists;
    std::vector<std::unique_ptr<Lists>> sets_;
  };

  explicit WithdrawalLists(Scratch* scratch = nullptr);
  ~WithdrawalLists();
  WithdrawalLists(const WithdrawalLists&) = delete;
  WithdrawalLists& operator=(const WithdrawalLists&) = delete;

  // A set no withdrawal under way holds.
  Lists& lend();
  // Takes back the set lend lent last.
  void takeBack() { --lent_; }

 private:
  // Where the sets go back to; none for sets of this run alone.
  Scratch* scratch_;
  // The first `lent_` are lent, in the order they were.
  std::vector<std::unique_ptr<Lists>> sets_;
  size_t lent_ = 0;
};

// The lists one withdrawal builds.
struct WithdrawalLists::Lists {
  // Entries from begin up to end of one of the lists.
  struct HandleRange {
    uint32_t begin = 0;
    uint32_t end = 0;
  };

  // What the withdrawal knows of one cash entity it has drawn on or may draw on: its handle and
  // its balance.
  struct CashState {
    EntityHandle handle;
    double balance;
  };

  // An account or entity id in a strategy's drawing order, by number: an id of the accounts table
  // names its account, else the entity it names, if the entries hold one, is drawn.
  struct Target {
    // Where the id stands among the accounts table's keys; notInTable for an entity's id.
    size_t accountPlace;
    // The entry the id names; none when the entries hold none.
    std::optional<EntityHandle> entity;
    // Where an account's cash and other holdings stand in the lists' targetCash and
    // targetHoldings, as the targets were listed; empty for an entity's id.
    HandleRange cash;
    HandleRange holdings;

    bool isAccount() const { return accountPlace != HoldingAccounts::notInTable; }
    // Ids of the table are equal when their places are; other ids when their entries are (one
    // numbering gives equal ids equal numbers), and an id that names no entry is drawn on by none.
    bool sameIdAs(const Target& other) const {
      return isAccount() || other.isAccount() ? accountPlace == other.accountPlace : entity == other.entity;
    }
  };

  // Accounts and entity ids in drawing order.
  std::vector<Target> targets;
  std::vector<Target> deferred;
  // The cash and the other holdings of the account targets, target by target in the entries'
  // order: an account's entries change only when the entries are sorted again, which lists the
  // targets anew. The holdings stand as sale candidates of the kinds they were listed with, which
  // no entry changes unsorted, and take their values anew when offered.
  std::vector<EntityHandle> targetCash;
  std::vector<SaleCandidate> targetHoldings;
  // The accounts of a tax-bucket order, bucket by bucket in that order and each bucket in the
  // order of the run's accounts table, by their positions in the table: those of bucket i of the
  // order are bucketedAccounts[bucketStarts[i]] up to bucketedAccounts[bucketStarts[i + 1]].
  // Kept for the order and the table's key revision they were worked out for: a table's types
  // never change once it is built, so tables of one revision bucket their accounts alike.
  std::vector<size_t> bucketedAccounts;
  std::vector<size_t> bucketStarts;
  std::vector<WithdrawalAccountBucket> bucketedOrder;
  uint64_t bucketedRevision = 0;
  // The targets of that order as last listed, kept for the accounts' revision and, unless the
  // gate was bypassed, the span of the gate's answers they were listed in: between the same
  // openings of retirement accounts, the order lists the same targets. None kept at 0.
  uint64_t bucketTargetsRevision = 0;
  bool bucketTargetsBypassedGate = false;
  RetirementWithdrawalGate::AnswerSpan bucketTargetsGateSpan;
  // The cash and the other holdings of the one account a draw on one account sees, in the
  // entries' order.
  std::vector<EntityHandle> oneAccountCash;
  std::vector<EntityHandle> oneAccountHoldings;
  // Cash entities to draw on.
  std::vector<EntityHandle> cash;
  std::vector<EntityHandle> accountCash;
  std::vector<SaleCandidate> candidates;
  std::vector<CashState> cashStates;
  // Indexes into cashStates of one proportional draw, and what each may give.
  std::vector<size_t> drawn;
  std::vector<double> available;
};

}  // namespace kestrova::engine
