#include "engine/state/saving_account.h"

#include <utility>

#include "engine/base/json_read.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {

SavingAccount::SavingAccount(std::string id_, std::string name_, double balance_, std::vector<std::string> ownerIds_)
    : InvestmentAccount(AccountKind::saving), balance(balance_) {
  id = std::move(id_);
  name = std::move(name_);
  ownerIds = std::move(ownerIds_);
  type = InvestmentAccountType::cash;
  entities = {std::make_shared<const BasicEntity>(BasicEntity::cash(id + "_cash", "Cash", balance))};
}

SavingAccount SavingAccount::withType(InvestmentAccountType type, std::string id, std::string name,
                                      std::vector<std::string> ownerIds, double balance) {
  SavingAccount account(std::move(id), std::move(name), balance, std::move(ownerIds));
  account.type = type;
  return account;
}

Json SavingAccount::toCashAccountJson() const {
  Json json = headJson();
  writeOwners(json);
  return json;
}

SavingAccount SavingAccount::fromJson(const Json& json) {
  using namespace jsonread;
  std::string id = requiredString(json, "id");
  std::string name = requiredString(json, "name");
  const auto typeName = optionalString(json, "type");
  const auto type = typeName ? parseInvestmentAccountType(*typeName).value_or(InvestmentAccountType::cash)
                             : InvestmentAccountType::cash;
  const double balance = requiredNumber(json, "balance");
  return withType(type, std::move(id), std::move(name), readOwnerIds(json), balance);
}

}  // namespace kestrova::engine
