/*
 * Checks the registry through its public calls: reading by type, the JSON round trip, validation
 * in resolve() and the refusal of duplicates. Most cases use the shared const instance; those that
 * need an empty or a changeable registry build their own. Error cases compare whole messages, so a
 * reworded message fails here.
 */
#include "engine/plan/cash_policy_registry.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Only ArgumentError is turned into its message; an exception of another type passes through and
// fails the calling test.
template <typename Call>
std::string argumentErrorOf(Call call) {
  try {
    call();
    return "";
  } catch (const ArgumentError& error) {
    return error.what();
  }
}

TEST(CashPolicyRegistryTest, DecodeReadsAndValidatesByType) {
  const auto& registry = CashPolicyRegistry::instance();
  const auto policy = registry.decode({{"type", "cashRange"}, {"minimum", 500}, {"shortfallAction", "doNothing"}});
  EXPECT_EQ(policy->minimum, 500.0);
  EXPECT_EQ(policy->shortfallAction, CashShortfallAction::doNothing);

  EXPECT_EQ(argumentErrorOf([&] { registry.decode({{"type", "band"}}); }), "Unknown cash policy type: band");
  // With no type key at all, the lookup runs under the text null.
  EXPECT_EQ(argumentErrorOf([&] { registry.decode({{"minimum", 1}}); }), "Unknown cash policy type: null");
  EXPECT_EQ(argumentErrorOf([&] { registry.decode({{"type", 3}}); }), "Unknown cash policy type: 3");
  EXPECT_EQ(argumentErrorOf([&] {
              registry.decode({{"type", "cashRange"}, {"minimum", 2}, {"maximum", 1}});
            }),
            "Cash minimum must not exceed maximum");
  // A value that is no object is refused before the type lookup, and with a different exception
  // type.
  EXPECT_THROW(registry.decode(Json("none")), TypeError);
}

TEST(CashPolicyRegistryTest, WrittenPolicyDecodesToTheSameObject) {
  CashRangePolicy policy;
  policy.maximum = 25000.0;
  policy.surplusAction = CashSurplusAction::invest;
  policy.cashEntityId = "checking";
  policy.investmentAccountId = "brokerage";
  policy.isInflationAdjusted = true;
  policy.inflationBaseDate = DateTime::utc(2025, 6, 30, 12, 0, 0, 0, 250);
  // Comparing JSON forms covers the optional fields set above without needing equality on the
  // policy type.
  const Json json = policy.toJson();
  EXPECT_EQ(CashPolicyRegistry::instance().decode(json)->toJson(), json);
}

TEST(CashPolicyRegistryTest, ResolveValidatesBeforeHandingOutTheImplementation) {
  const auto& registry = CashPolicyRegistry::instance();
  // Comparing shared pointers checks identity: the registry must hand out the very object that
  // shared() returns.
  EXPECT_EQ(registry.resolve(CashRangePolicy{}), CashRangePolicyImplementation::shared());
  CashRangePolicy crossed;
  crossed.minimum = 2;
  crossed.maximum = 1;
  EXPECT_EQ(argumentErrorOf([&] { registry.resolve(crossed); }), "Cash minimum must not exceed maximum");

  // A registry built directly holds no types, not even the range policy that instance() registers.
  const CashPolicyRegistry empty;
  EXPECT_EQ(argumentErrorOf([&] { empty.resolve(CashRangePolicy{}); }), "Unknown cash policy type: cashRange");
}

TEST(CashPolicyRegistryTest, RegisteringATypeTwiceFails) {
  CashPolicyRegistry registry;
  registry.registerImplementation("cashRange", CashRangePolicyImplementation::shared());
  EXPECT_EQ(
      argumentErrorOf([&] { registry.registerImplementation("cashRange", CashRangePolicyImplementation::shared()); }),
      "Duplicate cash policy type: cashRange");
}

}  // namespace
}  // namespace kestrova::engine
