#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/state/investment_account.h"

namespace kestrova::engine {

// A cash account: one cash holding "<id>_cash" worth the balance.
class SavingAccount : public InvestmentAccount {
 public:
  SavingAccount(std::string id, std::string name, double balance = 0, std::vector<std::string> ownerIds = {});
  static SavingAccount withType(InvestmentAccountType type, std::string id, std::string name,
                                std::vector<std::string> ownerIds, double balance);

  double balance = 0;

  double totalBalance() const override { return balance; }
  std::optional<double> costBasis() const override { return std::nullopt; }

  // The element of the state document's "cashAccounts".
  Json toCashAccountJson() const;
  static SavingAccount fromJson(const Json& json);

  static bool classof(const InvestmentAccount& account) { return account.kind() == AccountKind::saving; }
};

using SavingAccountPtr = std::shared_ptr<const SavingAccount>;

}  // namespace kestrova::engine
