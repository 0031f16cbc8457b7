#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/runner/state/run_entities.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/runner/state/yearly_net_worth_point.h"
#include "engine/state/basic_entity.h"
#include "engine/state/debt.h"

namespace kestrova::engine {
namespace {

class YearlyNetWorthPointTest : public ::testing::Test {
 protected:
  void add(EntityPtr entity) {
    const std::string id = entity->id;
    enterById(entitiesById, id, std::move(entity));
  }
  void addHolding(EntityType type, const std::string& id, double value) {
    add(std::make_shared<const BasicEntity>(type, id, id, value, Frequency::monthly));
  }
  void addDebt(const std::string& id, double balance) {
    add(std::make_shared<const Debt>(DebtParams{.id = id,
                                                .name = id,
                                                .value = balance,
                                                .currentBalance = balance,
                                                .originationDate = DateTime::utc(2020, 1, 1)}));
  }

  RunEntities entitiesById;
};

TEST_F(YearlyNetWorthPointTest, DebtsAreTakenOffTheSumOfValues) {
  addHolding(EntityType::cash, "acc1_cash", 10000.0);
  addHolding(EntityType::stock, "acc2_stock_0", 50000.0);
  addDebt("card", 4000.0);

  const auto point = YearlyNetWorthPoint::ofEntities(2031, entitiesById, 1.25);
  EXPECT_EQ(point, (YearlyNetWorthPoint{2031, 56000.0, 44800.0}));
}

TEST_F(YearlyNetWorthPointTest, IndexNotAboveZeroLeavesTheNominalValue) {
  addHolding(EntityType::cash, "acc1_cash", 1000.0);
  addDebt("loan", 3000.0);

  for (const double index : {0.0, -1.0}) {
    const auto point = YearlyNetWorthPoint::ofEntities(2030, entitiesById, index);
    EXPECT_EQ(point.nominalNetWorth, -2000.0);
    EXPECT_EQ(point.inflationAdjustedNetWorth, -2000.0) << index;
  }
  const auto none = YearlyNetWorthPoint::ofEntities(2030, RunEntities{}, 1.1);
  EXPECT_EQ(none, (YearlyNetWorthPoint{2030, 0.0, 0.0}));
}

TEST(YearlyNetWorthPointJsonTest, WritesKeysInOrderAndReadsBack) {
  const YearlyNetWorthPoint point{2032, 120000.5, 100000.0};
  EXPECT_EQ(point.toJson().dump(), R"({"year":2032,"nominalNetWorth":120000.5,"inflationAdjustedNetWorth":100000.0})");
  EXPECT_EQ(YearlyNetWorthPoint::fromJson(point.toJson()), point);
}

TEST(YearlyNetWorthPointJsonTest, ReadingCutsTheYearAndDefaultsMissingValues) {
  EXPECT_EQ(YearlyNetWorthPoint::fromJson(Json::parse(R"({"year": 2030.7})")), (YearlyNetWorthPoint{2030, 0.0, 0.0}));
  EXPECT_EQ(YearlyNetWorthPoint::fromJson(Json::parse(R"({"nominalNetWorth": 5, "inflationAdjustedNetWorth": null})")),
            (YearlyNetWorthPoint{0, 5.0, 0.0}));
}

TEST(YearlyNetWorthPointJsonTest, ValueOfAnotherKindIsATypeError) {
  for (const char* text :
       {R"({"year": "2030"})", R"({"nominalNetWorth": true})", R"({"inflationAdjustedNetWorth": [1]})"}) {
    EXPECT_THROW(YearlyNetWorthPoint::fromJson(Json::parse(text)), TypeError) << text;
  }
}

}  // namespace
}  // namespace kestrova::engine
