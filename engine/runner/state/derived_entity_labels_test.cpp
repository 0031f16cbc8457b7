/*
 * Checks the texts joined for a derived entity's id and name, and that they follow the source
 * given.
 */
#include "engine/runner/state/derived_entity_labels.h"

#include <gtest/gtest.h>

#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

TEST(DerivedEntityLabelsTest, IdsAndNamesFollowTheSource) {
  const BasicEntity stock = BasicEntity::stock("acc1_stock_0", "Stock", 100, Frequency::quarterly);
  const DerivedEntityLabels labels = DerivedEntityLabels::of(stock);
  EXPECT_EQ(labels.id("dividend"), "acc1_stock_0_dividend");
  EXPECT_EQ(labels.name("Dividend"), "Dividend for Stock");

  // The id is the same as before and only the name differs, so a name remembered by id would
  // wrongly give Stock again.
  const BasicEntity renamed = BasicEntity::stock("acc1_stock_0", "Index Fund", 100, Frequency::quarterly);
  EXPECT_EQ(DerivedEntityLabels::of(renamed).name("Dividend"), "Dividend for Index Fund");
}

}  // namespace
}  // namespace kestrova::engine
