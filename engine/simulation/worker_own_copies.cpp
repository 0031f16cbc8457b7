/*
 * Copies a plan or a state in two steps: an ordinary copy, whose lists still point to the original
 * objects, then a pass that puts a fresh object in each slot of the lists to be separated. Only
 * the copy's slots are rewritten, so the originals stay as they were.
 */
#include "engine/simulation/worker_own_copies.h"

#include <memory>
#include <vector>

#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

template <typename T>
void copyEach(std::vector<std::shared_ptr<const T>>& entities) {
  // The cast is unchecked, so clone() has to return a T.
  for (std::shared_ptr<const T>& entity : entities) entity = std::static_pointer_cast<const T>(entity->clone());
}

template <typename Account>
std::shared_ptr<const Account> accountCopy(const Account& account) {
  // Made non-const so that its holdings, still shared after the copy, can be replaced before it is
  // handed out as const.
  auto copy = std::make_shared<Account>(account);
  copyEach(copy->entities);
  return copy;
}

// Finds the concrete type first, because accountCopy builds exactly the type it is given. An
// account of neither kind is returned as the same shared object.
InvestmentAccountPtr investmentAccountCopy(const InvestmentAccountPtr& account) {
  if (const auto* saving = dynCast<SavingAccount>(account.get())) return accountCopy(*saving);
  if (const auto* summary = dynCast<InvestmentSummaryAccount>(account.get())) return accountCopy(*summary);
  return account;
}

}  // namespace

FinancialPlan workerOwnCopy(const FinancialPlan& plan) {
  FinancialPlan copy = plan;
  copyEach(copy.incomes);
  copyEach(copy.expenses);
  if (copy.taxPolicy) copy.taxPolicy = std::make_shared<const ExpenseWithdrawalPolicy>(*copy.taxPolicy);
  return copy;
}

CurrentFinancialState workerOwnCopy(const CurrentFinancialState& state) {
  CurrentFinancialState copy = state;
  for (SavingAccountPtr& account : copy.cashAccounts) account = accountCopy(*account);
  for (InvestmentAccountPtr& account : copy.investmentAccounts) account = investmentAccountCopy(account);
  copyEach(copy.assets);
  copyEach(copy.debts);
  return copy;
}

}  // namespace kestrova::engine
