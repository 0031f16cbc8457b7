#include "engine/runner/setup/numbered_withdrawal_policy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

// A strategy's tokens name accounts by their places and entities by their set-up numbers, in the
// rule's order with a repeat marked; preferred cash ids keep every entry and always name the
// entity, also where an account shares the id.
TEST(NumberedWithdrawalPolicyTest, TokensNameAccountsByPlaceAndEntitiesBySetUpNumberRepeatsMarked) {
  OrderedMap<std::string, InvestmentAccountType> accountTypes;
  accountTypes.insertOrAssign("checking", InvestmentAccountType::cash);
  accountTypes.insertOrAssign("brokerage", InvestmentAccountType::taxableInvestment);
  auto setUp = std::make_shared<EntityHandles>();
  for (const char* id : {"checking", "savings_cash"}) {
    setUp->add(std::make_shared<const BasicEntity>(BasicEntity::cash(id, id, 100)));
  }
  ExpenseWithdrawalPolicy policy;
  policy.setDefaultRule(WithdrawalRule{
      .withdrawStrategy = ByAccountOrderWithdrawStrategy{{"brokerage", "savings_cash", "brokerage", "unknown"}},
      .preferredCashEntityIds = {"checking", "savings_cash", "checking"}});

  const NumberedWithdrawalPolicy numbered(policy, accountTypes, *setUp);
  const NumberedWithdrawalRule& rule = numbered.ruleFor(ExpenseType::customExpense);

  struct Expected {
    std::string id;
    size_t accountPlace;
    SetUpHandle entity;
    bool repeats = false;
  };
  const auto check = [](const std::vector<NumberedWithdrawalId>& ids, const std::vector<Expected>& expected) {
    ASSERT_EQ(ids.size(), expected.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(expected[i].id);
      EXPECT_EQ(*ids[i].id, expected[i].id);
      EXPECT_EQ(ids[i].accountPlace, expected[i].accountPlace);
      EXPECT_EQ(ids[i].entity, expected[i].entity);
      EXPECT_EQ(ids[i].repeats, expected[i].repeats);
    }
  };
  const size_t none = HoldingAccounts::notInTable;
  const SetUpHandle checking{setUp.get(), *setUp->find("checking")};
  const SetUpHandle savings{setUp.get(), *setUp->find("savings_cash")};
  check(rule.orderedIds,
        {{"brokerage", 1, {}}, {"savings_cash", none, savings}, {"brokerage", 1, {}, true}, {"unknown", none, {}}});
  check(rule.preferredCash, {{"checking", 0, checking}, {"savings_cash", none, savings}, {"checking", 0, checking}});
  // The ids are the policy's own.
  EXPECT_EQ(rule.preferredCash[0].id, &policy.preferredCashEntityIds[0]);
}

}  // namespace
}  // namespace kestrova::engine
