#include "engine/runner/state/preview_accrual_profiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrova::engine {
namespace {

// A later run on the scratch takes the storage an earlier run's profiles grew, but none of their
// contents: each holding is asked its dividend setting again and starts without treatments.
TEST(PreviewAccrualProfilesTest, ALaterRunStartsItsOwnProfilesInAnEarlierRunsStorage) {
  const auto table = std::make_shared<EntityHandles>();
  const EntityHandle stock = table->addId("acc1_stock_0");
  const EntityHandle bond = table->addId("acc1_bond_1");
  PreviewAccrualProfiles::Scratch scratch;
  {
    PreviewAccrualProfiles earlier(&scratch);
    earlier.profileFor(table, stock, [] { return false; }).treatment(PreviewDerivedSlot::stockGain) =
        TaxTreatment::taxDeferred;
    earlier.profileFor(table, bond, [] { return false; });
  }
  PreviewAccrualProfiles later(&scratch);
  int asked = 0;
  const auto reinvests = [&asked] {
    ++asked;
    return true;
  };
  PreviewAccrualProfile& bondProfile = later.profileFor(table, bond, reinvests);
  PreviewAccrualProfile& stockProfile = later.profileFor(table, stock, reinvests);
  EXPECT_EQ(asked, 2);
  EXPECT_NE(&bondProfile, &stockProfile);
  EXPECT_TRUE(stockProfile.previewProfileReinvests);
  EXPECT_FALSE(stockProfile.treatment(PreviewDerivedSlot::stockGain).has_value());
  // Seen once, a holding keeps its profile for the rest of the run.
  EXPECT_EQ(&later.profileFor(table, stock, reinvests), &stockProfile);
  EXPECT_EQ(asked, 2);
}

// Handles of another numbering name other holdings, so profiles asked for under it start afresh.
TEST(PreviewAccrualProfilesTest, AnotherNumberingStartsItsProfilesAfresh) {
  const auto first = std::make_shared<EntityHandles>();
  const auto second = std::make_shared<EntityHandles>();
  const EntityHandle stock = first->addId("acc1_stock_0");
  ASSERT_EQ(second->addId("acc2_bond_0"), stock);
  PreviewAccrualProfiles profiles;
  profiles.profileFor(first, stock, [] { return false; });
  EXPECT_TRUE(profiles.profileFor(second, stock, [] { return true; }).previewProfileReinvests);
}

}  // namespace
}  // namespace kestrova::engine
