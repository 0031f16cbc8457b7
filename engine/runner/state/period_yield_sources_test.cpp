#include "engine/runner/state/period_yield_sources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

EntityPtr stockHolding(const std::string& id) {
  return std::make_shared<const BasicEntity>(BasicEntity::stock(id, id, 100, Frequency::monthly));
}

// A yield shares its source with an earlier one only when both come from the very same holding
// entity, with the same type and ending, and no other entity of the handle had a yield in between:
// a holding replaced under its handle is a new source, and so is the first one back.
TEST(PeriodYieldSourcesTest, AYieldSharesASourceOnlyWithTheSameHoldingTypeAndEnding) {
  const EntityPtr stock = stockHolding("brokerage_stock_0");
  const EntityPtr other = stockHolding("ira_stock_1");
  const EntityPtr copy = stockHolding("brokerage_stock_0");
  // The same characters at another address.
  const std::string ending = "capital_gain";
  struct Case {
    const char* name;
    EntityHandle handle;
    EntityType type;
    std::string_view idEnding;
    EntityPtr holding;
    uint32_t expected;
  };
  const Case cases[] = {
      {"the first yield", 0, EntityType::capitalGain, "capital_gain", stock, 0},
      {"another ending", 0, EntityType::interest, "interest", stock, 1},
      {"the first again", 0, EntityType::capitalGain, "capital_gain", stock, 0},
      {"the same ending in other characters", 0, EntityType::capitalGain, ending, stock, 0},
      {"another type", 0, EntityType::dividend, "capital_gain", stock, 2},
      {"another handle", 3, EntityType::capitalGain, "capital_gain", other, 3},
      {"a copy of the holding under its handle", 0, EntityType::capitalGain, "capital_gain", copy, 4},
      {"the copy's other ending", 0, EntityType::interest, "interest", copy, 5},
      {"the copy again", 0, EntityType::capitalGain, "capital_gain", copy, 4},
      {"the first holding back", 0, EntityType::interest, "interest", stock, 6},
      {"the first holding's other ending, back", 0, EntityType::capitalGain, "capital_gain", stock, 7},
      {"the first holding's ending again", 0, EntityType::interest, "interest", stock, 6},
  };
  PeriodYieldSources sources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sources.indexOf(c.handle, c.type, c.idEnding, c.holding), c.expected);
  }
  ASSERT_EQ(sources.size(), 8u);
  EXPECT_EQ(sources.sources()[3].holding, other);
  EXPECT_EQ(sources.sources()[3].holdingKey, 3u);
  EXPECT_EQ(sources.sources()[2].type, EntityType::dividend);
}

// The source a handle found last for a type serves its next yield of the type only while no other
// holding of the handle had a yield since: once one had, the holding's next yield makes a new
// source, whichever type the other holding's yield was.
TEST(PeriodYieldSourcesTest, AnotherHoldingsYieldEndsTheSourcesAHandleFoundLast) {
  const EntityPtr stock = stockHolding("brokerage_stock_0");
  const EntityPtr copy = stockHolding("brokerage_stock_0");
  struct Case {
    const char* name;
    EntityType type;
    std::string_view idEnding;
    EntityPtr holding;
    uint32_t expected;
  };
  const Case cases[] = {
      {"the first gain", EntityType::capitalGain, "capital_gain", stock, 0},
      {"the first gain again", EntityType::capitalGain, "capital_gain", stock, 0},
      {"a copy's interest", EntityType::interest, "interest", copy, 1},
      {"the first holding's gain after the copy's interest", EntityType::capitalGain, "capital_gain", stock, 2},
      {"that gain again", EntityType::capitalGain, "capital_gain", stock, 2},
      {"a sale's gain of the same type", EntityType::capitalGain, "capital_gain_from_sale", stock, 3},
      {"the valuation's gain between sales", EntityType::capitalGain, "capital_gain", stock, 2},
      {"the sale's gain again", EntityType::capitalGain, "capital_gain_from_sale", stock, 3},
  };
  PeriodYieldSources sources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sources.indexOf(0, c.type, c.idEnding, c.holding), c.expected);
  }
  EXPECT_EQ(sources.size(), 4u);
}

// Cutting drops the sources made since, and the ones made before are found again for their
// handles; a cleared list starts at 0.
TEST(PeriodYieldSourcesTest, ACutFindsTheEarlierSourcesOfAHandleAgain) {
  const EntityPtr stock = stockHolding("brokerage_stock_0");
  PeriodYieldSources sources;
  EXPECT_EQ(sources.indexOf(1, EntityType::capitalGain, "capital_gain", stock), 0u);
  const size_t mark = sources.size();
  EXPECT_EQ(sources.indexOf(1, EntityType::interest, "interest", stock), 1u);
  EXPECT_EQ(sources.indexOf(4, EntityType::interest, "interest", stockHolding("cash")), 2u);
  sources.cutTo(mark);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources.indexOf(1, EntityType::capitalGain, "capital_gain", stock), 0u);
  EXPECT_EQ(sources.indexOf(1, EntityType::interest, "interest", stock), 1u);
  EXPECT_EQ(sources.indexOf(4, EntityType::interest, "interest", stock), 2u);

  sources.clear();
  EXPECT_EQ(sources.size(), 0u);
  EXPECT_EQ(sources.indexOf(1, EntityType::interest, "interest", stock), 0u);
  EXPECT_EQ(sources.sources()[0].type, EntityType::interest);
}

}  // namespace
}  // namespace kestrova::engine
