#include "ui/controls/section_tab_bar.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace kestrova::ui {
namespace {

TEST(SectionTabBarTest, KeysAndChoosingTheSelectedTabAgain) {
  SectionTabBar bar({{"SettingsTab.household", {}, "Household", {}}, {"projection", {}, "Projection", "workspace-tab-projection"}});
  bar.setSelectedValue("SettingsTab.household");
  auto* household = bar.findChild<SectionTabButton*>("section-tab-SettingsTab.household");
  auto* projection = bar.findChild<SectionTabButton*>("workspace-tab-projection");
  ASSERT_TRUE(household && projection);
  EXPECT_TRUE(household->isSelected());
  EXPECT_FALSE(projection->isSelected());
  QSignalSpy chosen(&bar, &SectionTabBar::chosen);
  household->click();
  household->click();
  projection->click();
  ASSERT_EQ(chosen.count(), 3);
  EXPECT_EQ(chosen.at(1).at(0).toString(), "SettingsTab.household");
  EXPECT_EQ(chosen.at(2).at(0).toString(), "projection");
  // The bar only reports; the owner decides what is selected.
  EXPECT_TRUE(household->isSelected());
}

}  // namespace
}  // namespace kestrova::ui
