/*
 * Checks when setCashValue and setAssetValues change an entity in place and when they put a
 * changed copy in the slot. The tests vary who holds the entity, through a kept pointer, a copied
 * RunState or a lean valuation profile, then compare addresses and values. The order of calls
 * matters, because each change depends on the entity the previous one left in the slot.
 */
#include "engine/runner/cash_value_updates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runner/run_state.h"

namespace kestrova::engine {
namespace {

const std::string cashId = "brokerage_cash";

const BasicEntity& cashIn(const EntityPtr& slot) {
  return static_cast<const BasicEntity&>(*slot);
}

// The run's state with one cash holding of 1000, as the set-up made it.
class CashValueUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override { state_.entities.insertOrAssign(cashId, setUp_); }

  // The entry must exist, which SetUp sees to; a copied state has it as well.
  EntityPtr& slot(RunState& state) { return *state.entities.find(cashId); }
  void setValue(RunState& state, double value, PreviewAccrualProfiles* profiles = nullptr) {
    setCashValue(slot(state), cashIn(slot(state)), value, profiles);
  }

  const EntityPtr setUp_ = std::make_shared<const BasicEntity>(BasicEntity::cash(cashId, "Cash", 1000));
  RunState state_;
};

TEST_F(CashValueUpdatesTest, WhatTheRunMadeChangesInPlaceUntilAnythingElseHoldsIt) {
  // The set-up's entity was not made by setCashValue, so this first change has to copy it, leaving
  // 1000 in the original.
  setValue(state_, 1200);
  EXPECT_NE(slot(state_).get(), setUp_.get());
  EXPECT_EQ(setUp_->value, 1000);

  // A raw pointer, since another EntityPtr would count as a holder and force a copy.
  const Entity* made = slot(state_).get();
  setValue(state_, 1300);
  EXPECT_EQ(slot(state_).get(), made);
  EXPECT_EQ(slot(state_)->value, 1300);

  // Like a kept detailed snapshot.
  const EntityPtr kept = slot(state_);
  // `kept` is a third holder beside the slot and the record, so 1400 goes into a copy.
  setValue(state_, 1400);
  EXPECT_EQ(kept->value, 1300);
  EXPECT_EQ(slot(state_)->value, 1400);
}

// A holding that the run's lean valuation made changes in place through it and stays its to
// change; a preview's copy of the state, which shares it, sees no change of the run's, nor the
// run one of the copy's.
TEST_F(CashValueUpdatesTest, LeanValuationsHoldingChangesInPlaceAndPreviewCopiesStayApart) {
  PreviewAccrualProfiles profiles;
  PreviewAccrualProfile& profile = profiles.profileFor(cashId, [] { return true; });
  // Profile and slot become the two holders of this entity, the case in which the profile may hand
  // it out for writing.
  profile.holding = std::make_shared<BasicEntity>(cashIn(setUp_));
  slot(state_) = profile.holding;

  setValue(state_, 1200, &profiles);
  EXPECT_EQ(slot(state_).get(), profile.holding.get());
  EXPECT_EQ(slot(state_)->value, 1200);
  EXPECT_NE(profiles.writableHolding(slot(state_)), nullptr);

  RunState preview = state_;
  // The preview shares the holding, so its change makes a copy for its own slot even though the
  // profiles are passed.
  setValue(preview, 900, &profiles);
  EXPECT_EQ(slot(state_)->value, 1200);
  EXPECT_EQ(slot(preview)->value, 900);

  // With the preview on its own entity, the holding is back to two holders and changes in place
  // again.
  setValue(state_, 1500, &profiles);
  EXPECT_EQ(slot(state_).get(), profile.holding.get());
  EXPECT_EQ(slot(state_)->value, 1500);
  EXPECT_EQ(slot(preview)->value, 900);
}

TEST(AssetValueUpdatesTest, AssetKeepsItsOtherFieldsAndAKeptCopyItsOldBalance) {
  const auto setUp = std::make_shared<const Asset>(AssetParams{.id = "house",
                                                               .name = "House",
                                                               .assetType = AssetType::house,
                                                               .purchaseDate = DateTime::utc(2020, 1, 1),
                                                               .currentValue = 300000,
                                                               .loanBalance = 200000,
                                                               .inflationAdjustedValue = 90000});
  EntityPtr slot;
  // The slot is empty, so the asset passed in is the one copied. The value follows as 310000 -
  // 195000 = 115000.
  setAssetValues(slot, *setUp, 310000, 195000);
  const auto& asset = static_cast<const Asset&>(*slot);
  EXPECT_EQ(asset.currentValue, 310000);
  EXPECT_EQ(asset.loanBalance, 195000);
  EXPECT_EQ(asset.value, 115000);
  EXPECT_EQ(asset.inflationAdjustedValue, 90000);
  EXPECT_EQ(asset.name, "House");
  EXPECT_EQ(setUp->loanBalance, 200000);
  EXPECT_EQ(setUp->value, 100000);

  const EntityPtr kept = slot;
  // `asset` refers to the first entity, which `kept` keeps alive once the slot gets its copy.
  setAssetValues(slot, asset, 320000, 190000);
  EXPECT_EQ(static_cast<const Asset&>(*kept).loanBalance, 195000);
  EXPECT_EQ(kept->value, 115000);
  EXPECT_EQ(static_cast<const Asset&>(*slot).loanBalance, 190000);
  EXPECT_EQ(slot->value, 130000);
}

}  // namespace
}  // namespace kestrova::engine
