/*
 * Checks which entity types have a calculator and that asking by entity agrees with asking by
 * type.
 */
#include "engine/runner/setup/calculator_registry.h"

#include <gtest/gtest.h>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

TEST(CalculatorRegistryTest, OnlyHoldingsHaveCalculators) {
  const CalculatorRegistry registry;
  // The cast gives null both for a missing calculator and for one of another class, so a mix-up of
  // types fails too.
  EXPECT_NE(dynamic_cast<const CashCalculator*>(registry.getCalculator(EntityType::cash)), nullptr);
  EXPECT_NE(dynamic_cast<const StockCalculator*>(registry.getCalculator(EntityType::stock)), nullptr);
  EXPECT_NE(dynamic_cast<const BondCalculator*>(registry.getCalculator(EntityType::bond)), nullptr);
  for (EntityType type : {EntityType::dividend, EntityType::interest, EntityType::capitalGain, EntityType::asset,
                          EntityType::debt, EntityType::income, EntityType::salary, EntityType::expense}) {
    EXPECT_EQ(registry.getCalculator(type), nullptr) << textForm(type);
  }
  // Equal addresses show that both ways lead to the same calculator object.
  EXPECT_EQ(registry.forEntity(BasicEntity::bond("b", "Bond", 1, Frequency::annual)),
            registry.getCalculator(EntityType::bond));
}

}  // namespace
}  // namespace kestrova::engine
