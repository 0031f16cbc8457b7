#include "engine/runner/preview_accrual_profiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrova::engine {
namespace {

// A later run on the thread takes the storage an earlier run's profiles grew, but none of their
// contents: each holding is asked its dividend setting again and starts without treatments,
// whether it is looked up by handle in the same table or by id alone.
TEST(PreviewAccrualProfilesTest, ALaterRunStartsItsOwnProfilesInAnEarlierRunsStorage) {
  const auto table = std::make_shared<EntityHandles>();
  const EntityHandle stock = table->intern("acc1_stock_0");
  const EntityHandle bond = table->intern("acc1_bond_1");
  {
    PreviewAccrualProfiles earlier;
    PreviewAccrualProfile& profile = earlier.profileFor(table, stock, "acc1_stock_0", [] { return false; });
    profile.treatment(PreviewDerivedSlot::stockGain) = TaxTreatment::taxDeferred;
    earlier.profileFor("acc1_bond_1", [] { return false; });
  }
  struct Case {
    const char* name;
    bool byHandle;
  };
  for (const Case& c : {Case{"by handle", true}, Case{"by id", false}}) {
    PreviewAccrualProfiles later;
    int asked = 0;
    const auto reinvests = [&asked] {
      ++asked;
      return true;
    };
    PreviewAccrualProfile& bondProfile = c.byHandle ? later.profileFor(table, bond, "acc1_bond_1", reinvests)
                                                    : later.profileFor("acc1_bond_1", reinvests);
    PreviewAccrualProfile& stockProfile = c.byHandle ? later.profileFor(table, stock, "acc1_stock_0", reinvests)
                                                     : later.profileFor("acc1_stock_0", reinvests);
    EXPECT_EQ(asked, 2) << c.name;
    EXPECT_NE(&bondProfile, &stockProfile) << c.name;
    EXPECT_TRUE(stockProfile.previewProfileReinvests) << c.name;
    EXPECT_FALSE(stockProfile.treatment(PreviewDerivedSlot::stockGain).has_value()) << c.name;
    // Seen once, a holding keeps its profile for the rest of the run.
    EXPECT_EQ(&later.profileFor("acc1_stock_0", reinvests), &stockProfile) << c.name;
    EXPECT_EQ(asked, 2) << c.name;
  }
}

}  // namespace
}  // namespace kestrova::engine
