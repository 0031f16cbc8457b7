#include "engine/runner/state/holding_sales.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runner/state/run_entities_test_support.h"

namespace kestrova::engine {
namespace {

const DateTime when = DateTime::utc(2031, 3, 31, 23, 59, 59, 555);
const std::string stockId = "brokerage_stock_0";

TEST(SellByKindInProportionTest, GroupsByListedValuesAndSharesByCurrentOnes) {
  struct Sold {
    std::string id;
    double amount;
  };
  struct Case {
    const char* name;
    // Listed values of the stocks a, b and of the bond c; current values in the map.
    std::vector<double> listed;
    std::vector<double> current;
    double remaining;
    std::vector<Sold> sales;
  };
  const Case cases[] = {
      // Sum 400, target 200: a gets 50 / 400 * 200 = 25, the last of the group the 175 left.
      {"a value fallen since listing", {100, 300, 0}, {50, 300, 0}, 200, {{"a", 25}, {"b", 175}}},
      // Listed at 0, a is no candidate whatever it holds now: b alone takes the 200.
      {"a listed empty stays out", {0, 300, 0}, {500, 300, 0}, 200, {{"b", 200}}},
      // The stocks cover 150 of 400 by their listed sum; the bond group takes the other 250.
      {"the next kind takes the rest", {100, 50, 1000}, {100, 50, 1000}, 400, {{"a", 100}, {"b", 50}, {"c", 250}}},
  };
  const std::vector<std::string> ids{"a", "b", "c"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunEntities entities;
    std::vector<SaleCandidate> candidates;
    for (size_t i = 0; i < ids.size(); ++i) {
      const EntityType type = i < 2 ? EntityType::stock : EntityType::bond;
      const EntityHandle handle = enterById(
          entities, ids[i], std::make_shared<BasicEntity>(type, ids[i], ids[i], c.current[i], Frequency::quarterly));
      candidates.push_back({handle, type, c.listed[i]});
    }
    std::vector<Sold> sales;
    double remaining = c.remaining;
    sellByKindInProportion(entities, candidates, {EntityType::stock, EntityType::bond}, remaining, 0,
                           [&](EntityHandle handle, double amount) {
                             sales.push_back({entities.id(handle), amount});
                             return amount;
                           });
    ASSERT_EQ(sales.size(), c.sales.size());
    for (size_t i = 0; i < sales.size(); ++i) {
      EXPECT_EQ(sales[i].id, c.sales[i].id);
      EXPECT_DOUBLE_EQ(sales[i].amount, c.sales[i].amount);
    }
    EXPECT_DOUBLE_EQ(remaining, 0);
  }
}

// A candidate takes its entry's kind and current value, for a plain holding as for an entity of
// another class.
TEST(SaleCandidateTest, ListsTheEntrysKindAndValue) {
  RunEntities entities;
  const EntityHandle bond = enterById(
      entities, "bond", std::make_shared<BasicEntity>(EntityType::bond, "bond", "Bond", 40, Frequency::quarterly));
  const EntityHandle income = enterById(entities, "draw", distributionIncome(nullptr, "draw", "Draw", 70, when, "x"));
  entities.setValue(bond, 25);

  const SaleCandidate ofBond = saleCandidate(entities, bond);
  EXPECT_EQ(ofBond.handle, bond);
  EXPECT_EQ(ofBond.type, EntityType::bond);
  EXPECT_EQ(ofBond.value, 25);
  const SaleCandidate ofIncome = saleCandidate(entities, income);
  EXPECT_EQ(ofIncome.type, EntityType::income);
  EXPECT_EQ(ofIncome.value, 70);
}

// A sale finds the basis and ledger by the holding's handle, whatever the other holdings hold.
TEST(HeldEntrySaleTest, SellsTheHoldingItsHandleNames) {
  RunState state;
  for (const char* id : {"fund_1", "fund_2"}) {
    enterById(state.entities, id,
              std::make_shared<BasicEntity>(BasicEntity::stock(id, "Stock", 1000, Frequency::quarterly)));
    ledgerEntryOf(state.entities, id).addAcquisition(DateTime::utc(2029, 1, 1), when, 1000);
  }
  setCostBasisOf(state.entities, "fund_1", 400);
  setCostBasisOf(state.entities, "fund_2", 900);

  // Sells 600 of 1000 on a basis of 900: 600 - 540 = 60 of gain, 360 of basis left.
  HoldingSale sale = sellFromHolding(state, *handleById(state.entities, "fund_2"), when, 600, true);
  EXPECT_DOUBLE_EQ(sale.longTermGain, 60);
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, "fund_2"), 360);
  EXPECT_DOUBLE_EQ(ledgerAt(state.entities, "fund_2").totalValue(), 400);
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, "fund_1"), 400);
  EXPECT_DOUBLE_EQ(ledgerAt(state.entities, "fund_1").totalValue(), 1000);

  // Sold out, the ledger goes.
  sale = sellFromHolding(state, *handleById(state.entities, "fund_1"), when, 1000, true);
  EXPECT_DOUBLE_EQ(sale.longTermGain, 600);
  EXPECT_FALSE(hasLedger(state.entities, "fund_1"));
  EXPECT_DOUBLE_EQ(state.entities.value(*handleById(state.entities, "fund_1")), 0);
  EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, "fund_1"), 0);
}

// A run's stock, entered as the set-up made it, worth 1000 on a basis of 800; a sale changes the
// run's value of it and nothing that holds the entity.
class SaleOfTheRunsValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enterById(state_.entities, stockId, setUp_);
    setCostBasisOf(state_.entities, stockId, 800);
  }

  // Sells 600, which realises 600 - 600 / 1000 * 800 = 120 of gain.
  void sell(RunState& state) {
    const HoldingSale sale = sellFromHolding(state, *handleById(state.entities, stockId), when, 600, false);
    EXPECT_DOUBLE_EQ(sale.proceeds, 600);
    EXPECT_DOUBLE_EQ(sale.longTermGain, 120);
    EXPECT_DOUBLE_EQ(*costBasisOf(state.entities, stockId), 320);
    EXPECT_DOUBLE_EQ(entityById(state, stockId)->value, 400);
  }

  const EntityPtr setUp_ =
      std::make_shared<BasicEntity>(BasicEntity::stock(stockId, "Stock", 1000, Frequency::quarterly));
  RunState state_;
};

TEST_F(SaleOfTheRunsValuesTest, TheSetUpsEntityAndOnesKeptFromTheRunKeepTheirValues) {
  const EntityPtr before = entityById(state_.entities, stockId);
  sell(state_);
  EXPECT_DOUBLE_EQ(setUp_->value, 1000);
  EXPECT_DOUBLE_EQ(before->value, 1000);
  const EntityPtr sold = entityById(state_.entities, stockId);
  state_.entities.setValue(*handleById(state_.entities, stockId), 50);
  EXPECT_DOUBLE_EQ(sold->value, 400);
  EXPECT_DOUBLE_EQ(entityById(state_, stockId)->value, 50);
}

// A preview sells on a copy of the run's state, which shares the run's entities and none of its
// values.
TEST_F(SaleOfTheRunsValuesTest, PreviewCopyOfTheStateLeavesTheRunsValuesAlone) {
  RunState preview = state_;
  sell(preview);
  EXPECT_DOUBLE_EQ(entityById(state_, stockId)->value, 1000);
  EXPECT_DOUBLE_EQ(*costBasisOf(state_.entities, stockId), 800);
  sell(state_);
  EXPECT_DOUBLE_EQ(entityById(preview, stockId)->value, 400);
}

}  // namespace
}  // namespace kestrova::engine
