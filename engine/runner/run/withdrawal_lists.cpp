/*
 * Passes the sets of lists from a run's scratch to its withdrawals and back when the run ends.
 * Lending works as a stack, so sets go back in reverse order.
 */
#include "engine/runner/run/withdrawal_lists.h"

#include <utility>

namespace kestrova::engine {

WithdrawalLists::Scratch::Scratch() = default;
WithdrawalLists::Scratch::~Scratch() = default;
WithdrawalLists::Scratch::Scratch(Scratch&&) noexcept = default;
WithdrawalLists::Scratch& WithdrawalLists::Scratch::operator=(Scratch&&) noexcept = default;

WithdrawalLists::WithdrawalLists(Scratch* scratch) : scratch_(scratch) {
  if (scratch_ != nullptr) sets_ = std::move(scratch_->sets_);
}

WithdrawalLists::~WithdrawalLists() {
  if (scratch_ != nullptr) scratch_->sets_ = std::move(sets_);
}

// Sets are held by pointer, so references lent earlier survive growth.
WithdrawalLists::Lists& WithdrawalLists::lend() {
  if (lent_ == sets_.size()) sets_.push_back(std::make_unique<Lists>());
  return *sets_[lent_++];
}

}  // namespace kestrova::engine
