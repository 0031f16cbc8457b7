/*
 * Checks how the resolver turns an entity into an account id and an account type: from a table
 * keyed by entity id, from the text of the id, or from the entity it was generated from, within a
 * depth limit. Answers are remembered between calls, so several tests repeat a query with another
 * depth or another resolver and check that the earlier answer does not leak into the later one.
 * The order of calls inside those tests is therefore part of what they check.
 */
#include "engine/state/entity_account_resolver.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

// The id doubles as the name and the value is fixed, since the tests here depend only on the kind,
// the id and the source.
EntityPtr holding(EntityType type, const std::string& id, EntityPtr source = nullptr) {
  return std::make_shared<const BasicEntity>(type, id, id, 1.0, Frequency::monthly, std::move(source));
}

class EntityAccountResolverTest : public ::testing::Test {
 protected:
  // The first table maps an entity id to an account id, the second an account id to its type.
  // acct9 is in neither, so a test can find an account that has no type.
  EntityAccountResolver resolver{
      {{"savings_cash", "savings"}},
      {{"savings", InvestmentAccountType::cash}, {"brokerage", InvestmentAccountType::taxableInvestment}}};
};

TEST_F(EntityAccountResolverTest, ReadsTheAccountOutOfTheId) {
  struct Case {
    const char* id;
    std::optional<std::string> account;
  };
  // The account is the text before the marker. Cutting "x_cash_y_stock_1" at "_cash" first would
  // give "x". "_cash_7" has nothing before its marker and yields no account rather than an empty
  // one.
  const Case cases[] = {
      {"acct9_stock_2_dividend_2031", "acct9"},
      {"brokerage_stock_0", "brokerage"},
      {"x_cash_y_stock_1", "x_cash_y"},  // "_stock_" is tried before "_cash"
      {"savings_cash", "savings"},
      {"_cash_7", std::nullopt},
      {"plain", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolver.resolveAccountId(*holding(EntityType::dividend, c.id), 6), c.account) << c.id;
  }
  // No depth is passed, so the default applies. acct9 can be read out of the id but has no row in
  // the type table, while brokerage has one.
  EXPECT_EQ(resolver.resolveAccountType(*holding(EntityType::dividend, "acct9_stock_2_dividend_2031")), std::nullopt);
  EXPECT_EQ(resolver.resolveAccountType(*holding(EntityType::dividend, "brokerage_stock_0_dividend_2031")),
            InvestmentAccountType::taxableInvestment);
}

TEST_F(EntityAccountResolverTest, FollowsTheSourceChainWithinTheDepth) {
  // "interest_2031" has no marker and no table row, so only its source can answer. Depth counts
  // the entities looked at: 1 covers the interest alone, 2 reaches the cash behind it, 0 looks at
  // none.
  const auto interest = holding(EntityType::interest, "interest_2031", holding(EntityType::cash, "savings_cash"));
  EXPECT_EQ(resolver.resolveAccountId(*interest, 1), std::nullopt);
  EXPECT_EQ(resolver.resolveAccountId(*interest, 2), "savings");
  // A remembered answer found at depth 2 does not answer a walk too shallow to reach it.
  EXPECT_EQ(resolver.resolveAccountId(*interest, 1), std::nullopt);
  EXPECT_EQ(resolver.resolveAccountId(*interest, 0), std::nullopt);
}

TEST_F(EntityAccountResolverTest, FindsTheAccountIdThatResolvingCopies) {
  const auto interest = holding(EntityType::interest, "interest_2033", holding(EntityType::cash, "savings_cash"));
  // A miss at depth 1 is remembered, then replaced by the answer a deeper walk finds.
  EXPECT_EQ(resolver.findAccountId(*interest, 1), nullptr);
  const std::string* found = resolver.findAccountId(*interest, 2);
  // An ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, "savings");
  EXPECT_EQ(resolver.findAccountId(*interest, 1), nullptr);
  EXPECT_EQ(resolver.findAccountId(*holding(EntityType::dividend, "plain"), 6), nullptr);
}

TEST_F(EntityAccountResolverTest, AMissAtTheDepthLimitDoesNotAnswerADeeperWalk) {
  // The type is asked for first, so the id lookup runs after a type lookup has stored its answer;
  // the last line asks again once both are known.
  const auto interest = holding(EntityType::interest, "interest_2032", holding(EntityType::cash, "savings_cash"));
  EXPECT_EQ(resolver.resolveAccountType(*interest, 1), std::nullopt);
  EXPECT_EQ(resolver.resolveAccountType(*interest, 6), InvestmentAccountType::cash);
  EXPECT_EQ(resolver.resolveAccountId(*interest, 6), "savings");
  EXPECT_EQ(resolver.resolveAccountType(*interest, 6), InvestmentAccountType::cash);
}

// Nothing an earlier resolver found or missed may answer for a later one's tables.
TEST(EntityAccountResolverReuseTest, ALaterResolverAnswersFromItsOwnTablesAlone) {
  using T = InvestmentAccountType;
  // The same entity objects go to both resolvers, so an answer tied to the entity and not to its
  // resolver would show in the second half.
  const auto interest = holding(EntityType::interest, "interest_2031", holding(EntityType::cash, "x_cash"));
  const auto plain = holding(EntityType::dividend, "plain");
  const auto dividend = holding(EntityType::dividend, "brokerage_stock_0_dividend_2031");
  {
    // "x_cash" is mapped to savings against its own text, so the right answers of the two
    // resolvers differ.
    EntityAccountResolver earlier({{"x_cash", "savings"}, {"plain", "savings"}}, {{"savings", T::cash}});
    EXPECT_EQ(earlier.resolveAccountId(*interest, 6), "savings");
    EXPECT_EQ(earlier.resolveAccountType(*interest, 6), T::cash);
    EXPECT_EQ(earlier.resolveAccountId(*plain, 6), "savings");
    // A miss on purpose: the id gives brokerage, which this type table lacks.
    EXPECT_EQ(earlier.resolveAccountType(*dividend, 6), std::nullopt);
  }
  EntityAccountResolver later({}, {{"x", T::rothIRA}, {"brokerage", T::taxableInvestment}});
  struct Case {
    const EntityPtr& entity;
    std::optional<std::string> account;
    std::optional<T> type;
  };
  const Case cases[] = {
      // "x_cash" names its account "x" once no table knows it.
      {interest, "x", T::rothIRA},
      {plain, std::nullopt, std::nullopt},
      {dividend, "brokerage", T::taxableInvestment},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(later.resolveAccountId(*c.entity, 6), c.account) << c.entity->id;
    EXPECT_EQ(later.resolveAccountType(*c.entity, 6), c.type) << c.entity->id;
  }
}

// A year's resolver over the run's tables sees the holdings the run entered before it was made,
// and none entered after; an entered holding wins over the tables.
TEST(EntityAccountResolverReuseTest, AResolverOverAnothersTablesKeepsThemAsTheyWere) {
  using T = InvestmentAccountType;
  // "savings_cash" is mapped here and registered again below to an account of another type, so
  // both the id and the type tell which mapping won.
  EntityAccountResolver run({{"savings_cash", "savings"}}, {{"savings", T::cash}, {"ira", T::traditionalIRA}});
  run.registerEntityAccount("fund", "ira");
  EntityAccountResolver year = EntityAccountResolver::overTablesOf(run);
  run.registerEntityAccount("bond", "ira");
  run.registerEntityAccount("savings_cash", "ira");
  struct Case {
    const char* id;
    std::optional<std::string> runAccount;
    std::optional<std::string> yearAccount;
  };
  // "fund" and "bond" hold no marker, so only a registration can answer for them.
  const Case cases[] = {
      {"fund", "ira", "ira"},
      {"bond", "ira", std::nullopt},
      {"savings_cash", "ira", "savings"},
  };
  for (const Case& c : cases) {
    const auto entity = holding(EntityType::stock, c.id);
    EXPECT_EQ(run.resolveAccountId(*entity, 6), c.runAccount) << c.id;
    EXPECT_EQ(year.resolveAccountId(*entity, 6), c.yearAccount) << c.id;
    const std::string* runTable = run.tableAccountId(c.id);
    EXPECT_EQ(runTable ? std::optional(*runTable) : std::nullopt, c.runAccount) << c.id;
  }
  EXPECT_EQ(year.resolveAccountType(*holding(EntityType::cash, "savings_cash"), 6), T::cash);
  EXPECT_EQ(run.resolveAccountType(*holding(EntityType::cash, "savings_cash"), 6), T::traditionalIRA);
}

TEST(EntityAccountResolverStaticTest, RealizedSaleIds) {
  // Both ids name a capital gain of h1; only the sale part of the text sets them apart.
  EXPECT_TRUE(EntityAccountResolver::isRealizedSaleEntityId("h1_capital_gain_from_sale_3"));
  EXPECT_FALSE(EntityAccountResolver::isRealizedSaleEntityId("h1_capital_gain_3"));
}

}  // namespace
}  // namespace kestrova::engine
