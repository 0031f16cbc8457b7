#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/state/entity.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {

// The concrete class of an account, for `isa` and `dynCast` (state/casting.h).
enum class AccountKind { saving, investmentSummary };

// An account that holds holdings: a cash account or an investment account given by its total.
// Accounts are not entities; they name their owners and keep their type and settings.
class InvestmentAccount {
 public:
  virtual ~InvestmentAccount() = default;

  AccountKind kind() const { return kind_; }

  std::string id;
  std::string name;
  // Household members who own the account; empty when nobody is named.
  std::vector<std::string> ownerIds;
  InvestmentAccountType type = InvestmentAccountType::cash;
  std::vector<EntityPtr> entities;
  bool reinvestDividends = true;
  // Seeds the first year's minimum-distribution base; the total balance when absent.
  std::optional<double> priorYearEndBalance;

  virtual double totalBalance() const = 0;
  virtual std::optional<double> costBasis() const = 0;

  // The element of the state document's "investmentAccounts".
  virtual Json toJson() const;
  // Reads an element of "investmentAccounts" as an investment summary account.
  static std::shared_ptr<const InvestmentAccount> fromJson(const Json& json);

 protected:
  explicit InvestmentAccount(AccountKind kind) : kind_(kind) {}
  InvestmentAccount(const InvestmentAccount&) = default;
  InvestmentAccount& operator=(const InvestmentAccount&) = default;

  // The keys every account writes first: id, name, type and balance.
  Json headJson() const;
  // The "owners" key, written only when somebody is named.
  void writeOwners(Json& json) const;

 private:
  AccountKind kind_;
};

using InvestmentAccountPtr = std::shared_ptr<const InvestmentAccount>;

// The account's owners as the state document gives them: each element in its text form.
std::vector<std::string> readOwnerIds(const Json& json);

}  // namespace kestrova::engine
