/*
 * Checks the tab items against the enum's order and the expected labels and keys.
 */
#include "ui/pages/plan_workspace_items.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(PlanWorkspaceItemsTest, OneItemPerTabInOrder) {
  const auto items = NavigationConfig::planWorkspaceItems();
  // Must stop the test on a mismatch, since the loop indexes both four-entry arrays by item.
  ASSERT_EQ(items.size(), planWorkspaceTabNames.names.size());
  const char* labels[] = {"Projection", "Income & Expenses", "Simulation", "Plan Settings"};
  const char* keys[] = {"workspace-tab-projection", "workspace-tab-cashFlow", "workspace-tab-simulation",
                        "workspace-tab-assumptions"};
  for (size_t i = 0; i < items.size(); ++i) {
    // Position and enum value must agree, because the index is cast to the tab.
    EXPECT_EQ(items[i].tab, static_cast<PlanWorkspaceTab>(i));
    EXPECT_EQ(items[i].label.toStdString(), labels[i]);
    EXPECT_EQ(workspaceTabKey(items[i].tab).toStdString(), keys[i]);
  }
}

}  // namespace
}  // namespace kestrova::ui
