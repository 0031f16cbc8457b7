/*
 * Turns a few quick-plan figures into a full set of household accounts, and makes sure a state has
 * the accounts that contributions go into. When nothing is saved, one total is split into
 * household cash, a traditional and a Roth account per member, and a joint taxable account. A
 * later step fills gaps in any state with zero-balance accounts and returns the retirement account
 * ids in member order. The taxable id is looked up separately, and that lookup throws unless
 * exactly one account matches. Matching goes by account type and exact owners, never by id or
 * name, so accounts the user entered are reused.
 */
#include "engine/solver/quick_plan_financial_state.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/base/errors.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view cashAccountId = "quick-cash";
constexpr std::string_view taxableAccountId = "quick-taxable";
constexpr std::string_view taxableAccountName = "Taxable investments";

// The made-up retirement account of one member and type.
struct RetirementAccountKind {
  InvestmentAccountType type;
  // Only a stem: the member's role key is appended, giving ids such as "quick-roth-spouse".
  std::string_view baseId;
  // The role label goes in front, so the shown name reads "Spouse Roth IRA".
  std::string_view name;
};

constexpr RetirementAccountKind traditional401k{InvestmentAccountType::traditional401k, "quick-401k",
                                                "Traditional 401(k)"};
constexpr RetirementAccountKind rothIra{InvestmentAccountType::rothIRA, "quick-roth", "Roth IRA"};

std::vector<std::string> idsOf(const std::vector<UserProfile>& members) {
  std::vector<std::string> ids;
  for (const auto& member : members) ids.push_back(member.id);
  return ids;
}

std::string memberAccountBaseId(const RetirementAccountKind& kind, size_t memberIndex) {
  return fmt::format("{}-{}", kind.baseId, quickPlanRole(memberIndex).key);
}

// The member is the sole owner, which is what ownedAccountFor looks for when it decides whether an
// account already exists.
InvestmentAccountPtr retirementAccount(const RetirementAccountKind& kind, std::string id, size_t memberIndex,
                                       const std::string& memberId, double balance,
                                       const QuickPlanAllocation& allocation) {
  InvestmentSummaryAccountParams params{
      .type = kind.type,
      .allocation = allocation.toEntityAllocation(),
      .id = std::move(id),
      .name = fmt::format("{} {}", quickPlanRole(memberIndex).label, kind.name),
      .ownerIds = {memberId},
      .totalBalance = balance,
  };
  // A traditional account's first-year minimum distribution is based on what it holds today.
  if (kind.type == InvestmentAccountType::traditional401k) params.priorYearEndBalance = balance;
  return std::make_shared<const InvestmentSummaryAccount>(std::move(params));
}

// Owned by the whole household, so hasExactOwnerSet recognises it later. The basis is marked
// explicit even when it is zero, as it is for a newly added empty account.
InvestmentAccountPtr taxableAccount(std::string id, const std::vector<std::string>& owners, double balance,
                                    double costBasis, const QuickPlanAllocation& allocation) {
  return std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .type = InvestmentAccountType::taxableInvestment,
      .allocation = allocation.toEntityAllocation(),
      .id = std::move(id),
      .name = std::string(taxableAccountName),
      .ownerIds = owners,
      .totalBalance = balance,
      .costBasis = costBasis,
      .costBasisIsExplicit = true,
  });
}

// The id is fixed and not checked for clashes, so call this only when the state has no cash
// accounts, as both callers do.
SavingAccountPtr householdCashAccount(const std::vector<std::string>& owners, double balance) {
  return std::make_shared<const SavingAccount>(std::string(cashAccountId), "Household cash", balance, owners);
}

// One account per member, the primary holding `primaryShare` of `amount` and a spouse the rest.
void appendRetirementAccounts(std::vector<InvestmentAccountPtr>& accounts, const RetirementAccountKind& kind,
                              const std::vector<UserProfile>& members, double primaryShare, double amount,
                              const QuickPlanAllocation& allocation) {
  for (size_t index = 0; index < members.size(); ++index) {
    // A lone member gets everything, whatever primaryShare says. For two members, a share of 0.6
    // on 18,000 gives 10,800 to the primary and 7,200 to the spouse.
    const double share = members.size() == 1 ? 1.0 : (index == 0 ? primaryShare : 1 - primaryShare);
    accounts.push_back(retirementAccount(kind, memberAccountBaseId(kind, index), index, members[index].id,
                                         share * amount, allocation));
  }
}

// Order does not matter, but a repeated owner is rejected: owners [a, a] against ids [a, b] pass
// the first size check and fail the second, because their set holds one entry. Repeats in ids are
// tolerated.
bool hasExactOwnerSet(const std::vector<std::string>& owners, const std::vector<std::string>& ids) {
  const std::set<std::string> ownerSet(owners.begin(), owners.end());
  const std::set<std::string> idSet(ids.begin(), ids.end());
  return owners.size() == idSet.size() && ownerSet.size() == owners.size() && ownerSet == idSet;
}

std::optional<std::string> ownedAccountFor(const std::vector<InvestmentAccountPtr>& accounts,
                                           InvestmentAccountType type, const std::string& memberId) {
  for (const auto& account : accounts) {
    // Comparing the whole owner list leaves out jointly owned accounts. If a member has several
    // accounts of the type, the first in list order wins.
    if (account->type == type && account->ownerIds == std::vector<std::string>{memberId}) return account->id;
  }
  return std::nullopt;
}

// The member's own account of the kind, appended at a zero balance when there is none.
std::string ensureRetirementAccount(std::vector<InvestmentAccountPtr>& accounts, const RetirementAccountKind& kind,
                                    size_t memberIndex, const std::string& memberId,
                                    const QuickPlanAllocation& allocation) {
  if (auto owned = ownedAccountFor(accounts, kind.type, memberId)) return std::move(*owned);
  // The id is chosen against the list as it stands, including accounts appended for earlier
  // members, so it must be picked before the push. It is then copied into the account because the
  // caller needs it too.
  std::string id = availableAccountId(accounts, memberAccountBaseId(kind, memberIndex));
  accounts.push_back(retirementAccount(kind, id, memberIndex, memberId, 0, allocation));
  return id;
}

std::vector<InvestmentAccountPtr> householdTaxableAccounts(const std::vector<InvestmentAccountPtr>& accounts,
                                                           const std::vector<std::string>& memberIds) {
  std::vector<InvestmentAccountPtr> found;
  for (const auto& account : accounts) {
    if (account->type == InvestmentAccountType::taxableInvestment && hasExactOwnerSet(account->ownerIds, memberIds)) {
      found.push_back(account);
    }
  }
  return found;
}

}  // namespace

// Every index after 0 is the spouse, so ids built from the key are distinct only for households of
// up to two members.
QuickPlanRole quickPlanRole(size_t memberIndex) {
  return memberIndex == 0 ? QuickPlanRole{"primary", "Primary"} : QuickPlanRole{"spouse", "Spouse"};
}

CurrentFinancialState resolveQuickPlanFinancialState(const CurrentFinancialState& saved, const DateTime& asOf,
                                                     const std::vector<UserProfile>& members,
                                                     const QuickPlanSavings& savings) {
  // One saved account of either sort is enough to return the saved state unchanged; asOf and the
  // savings figures are then ignored.
  if (!saved.cashAccounts.empty() || !saved.investmentAccounts.empty()) return saved;

  const double cash = QuickPlanSavings::cashFraction * savings.totalSavings;
  // Taking the remainder keeps cash plus invested equal to the total. With a cash fraction of 0.1,
  // 100,000 gives 10,000 cash and 90,000 invested, and a tax-free split of 0.2 then puts 18,000
  // into Roth accounts. The three split fractions must add up to 1 for the accounts to hold the
  // whole invested sum.
  const double invested = savings.totalSavings - cash;
  const std::vector<std::string> owners = idsOf(members);
  std::vector<InvestmentAccountPtr> accounts;
  appendRetirementAccounts(accounts, traditional401k, members, savings.primaryRetirementShare,
                           savings.split.taxDeferred * invested, savings.allocation);
  appendRetirementAccounts(accounts, rothIra, members, savings.primaryRetirementShare, savings.split.taxFree * invested,
                           savings.allocation);
  const double taxable = savings.split.taxable * invested;
  accounts.push_back(taxableAccount(std::string(taxableAccountId), owners, taxable,
                                    savings.taxableCostBasisFraction * taxable, savings.allocation));
  // Assets and debts carry over from the saved state; only the date and the accounts are new.
  return CurrentFinancialState{
      asOf, {householdCashAccount(owners, cash)}, std::move(accounts), saved.assets, saved.debts};
}

// Works on copies of the account lists and adds only zero-balance accounts, so the input state is
// left alone and no money is invented. The allocation applies to added accounts only; existing
// ones keep theirs.
QuickPlanContributionAccounts ensureQuickPlanContributionAccounts(const CurrentFinancialState& state,
                                                                  const std::vector<UserProfile>& members,
                                                                  const QuickPlanAllocation& allocation) {
  const std::vector<std::string> owners = idsOf(members);
  std::vector<SavingAccountPtr> cashAccounts = state.cashAccounts;
  if (cashAccounts.empty()) cashAccounts.push_back(householdCashAccount(owners, 0));

  std::vector<InvestmentAccountPtr> accounts = state.investmentAccounts;
  std::vector<QuickPlanMemberAccounts> memberAccounts;
  for (size_t index = 0; index < members.size(); ++index) {
    std::string traditionalId =
        ensureRetirementAccount(accounts, traditional401k, index, members[index].id, allocation);
    std::string rothId = ensureRetirementAccount(accounts, rothIra, index, members[index].id, allocation);
    memberAccounts.push_back({std::move(traditionalId), std::move(rothId)});
  }
  // Only a complete absence is filled. Two or more matching accounts stay as they are, and
  // householdTaxableAccountFor then throws for that state.
  if (householdTaxableAccounts(accounts, owners).empty()) {
    accounts.push_back(taxableAccount(availableAccountId(accounts, taxableAccountId), owners, 0, 0, allocation));
  }
  return {state.copyWith({.cashAccounts = std::move(cashAccounts), .investmentAccounts = std::move(accounts)}),
          std::move(memberAccounts)};
}

// Checks investment account ids only, not cash ones. If "quick-taxable" is taken the next tries
// are "quick-taxable-2" and "quick-taxable-3"; the search ends because the list is finite.
std::string availableAccountId(const std::vector<InvestmentAccountPtr>& accounts, std::string_view baseId) {
  const auto isTaken = [&accounts](std::string_view id) {
    return std::any_of(accounts.begin(), accounts.end(), [id](const auto& account) { return account->id == id; });
  };
  if (!isTaken(baseId)) return std::string(baseId);
  for (int64_t suffix = 2;; ++suffix) {
    std::string candidate = fmt::format("{}-{}", baseId, suffix);
    if (!isTaken(candidate)) return candidate;
  }
}

// Throws ArgumentError for none or several, since picking one would be arbitrary. The message
// lists the owners and the count, plus the ids of the matches when there are any.
std::string householdTaxableAccountFor(const CurrentFinancialState& state, const std::vector<std::string>& memberIds) {
  const auto found = householdTaxableAccounts(state.investmentAccounts, memberIds);
  if (found.size() == 1) return found.front()->id;
  std::string message =
      fmt::format("Quick plan requires exactly one taxable account for household owners [{}]; found {}",
                  fmt::join(memberIds, ", "), found.size());
  if (!found.empty()) {
    std::vector<std::string> ids;
    for (const auto& account : found) ids.push_back(account->id);
    message += fmt::format(": {}", fmt::join(ids, ", "));
  }
  throw ArgumentError(message);
}

// Adds up cash and investment balances only; assets and debts do not count. A state without
// accounts gives 0.
double totalSavingsOf(const CurrentFinancialState& state) {
  double total = 0;
  for (const auto& account : state.cashAccounts) total += account->balance;
  for (const auto& account : state.investmentAccounts) total += account->totalBalance();
  return total;
}

}  // namespace kestrova::engine
