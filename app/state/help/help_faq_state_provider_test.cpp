/*
 * Drives the help page's notifier through a test container and compares whole states or single
 * fields after each operation. A shared helper first sets every field to something other than its
 * default, so a field that is wrongly kept or wrongly reset shows up. The last test checks that
 * the state survives without a listener.
 */
#include "app/state/help/help_faq_state_provider.h"

#include "app/state/core/state_test_support.h"

namespace kestrova::app {
namespace {

using testing::StateTest;

class HelpFaqStateTest : public StateTest {
 protected:
  std::shared_ptr<HelpFaqStateNotifier> help() { return container->notifier(helpFaqStateProvider); }
  HelpFaqState current() { return container->read(helpFaqStateProvider); }

  // An entry open with its detail shown, a category and a path chosen.
  void openEverything() {
    // The order matters: changing the query or category closes the open entry, so the entry is
    // opened after them and its detail last. The path toggle selects only if scratch is not
    // selected already.
    help()->updateQuery("roth");
    help()->selectCategory(FaqCategory::strategies);
    help()->toggleOverviewPath(HelpOverviewPath::scratch);
    help()->toggleEntry("conversions");
    help()->toggleDetail();
  }
};

TEST_F(HelpFaqStateTest, StartsEmpty) {
  EXPECT_EQ(current(), HelpFaqState{});
}

TEST_F(HelpFaqStateTest, EntriesOpenOneAtATimeWithTheirDetailHidden) {
  openEverything();
  ASSERT_EQ(current().expandedEntryId, "conversions");
  ASSERT_TRUE(current().showDetail);

  // Choosing another entry moves straight to it, and the detail shown for the first one does not
  // carry over.
  help()->toggleEntry("withdrawals");
  EXPECT_EQ(current().expandedEntryId, "withdrawals");
  EXPECT_FALSE(current().showDetail);

  // The detail is shown again first, so closing the entry is seen to reset it as well.
  help()->toggleDetail();
  help()->toggleEntry("withdrawals");
  EXPECT_EQ(current().expandedEntryId, std::nullopt);
  EXPECT_FALSE(current().showDetail);
}

TEST_F(HelpFaqStateTest, FilterChangesCloseTheOpenEntryButKeepTheOverviewPath) {
  struct Case {
    const char* change;
    std::function<void(HelpFaqStateNotifier&)> apply;
    // The expected states leave out the entry and the detail, so comparing whole states also
    // checks that both were reset.
    HelpFaqState expected;
  };
  const std::vector<Case> cases{
      {"query",
       [](auto& help) { help.updateQuery("ira"); },
       {.query = "ira", .category = FaqCategory::strategies, .overviewPath = HelpOverviewPath::scratch}},
      {"category",
       [](auto& help) { help.selectCategory(FaqCategory::privacyData); },
       {.query = "roth", .category = FaqCategory::privacyData, .overviewPath = HelpOverviewPath::scratch}},
      {"all categories",
       [](auto& help) { help.selectCategory(std::nullopt); },
       {.query = "roth", .overviewPath = HelpOverviewPath::scratch}},
      {"clear", [](auto& help) { help.clearFilters(); }, {.overviewPath = HelpOverviewPath::scratch}},
  };
  for (const Case& c : cases) {
    openEverything();
    c.apply(*help());
    EXPECT_EQ(current(), c.expected) << c.change;
    // Clearing keeps the path, so it is toggled off separately. Otherwise the next round's toggle
    // would unselect scratch, and the expected path would be missing.
    help()->clearFilters();
    help()->toggleOverviewPath(HelpOverviewPath::scratch);
  }
}

TEST_F(HelpFaqStateTest, ChoosingTheSelectedPathAgainUnselectsItAndLeavesTheEntryOpen) {
  openEverything();
  // Scratch is selected at this point, so the first toggle switches to ask and only the second one
  // clears the path.
  help()->toggleOverviewPath(HelpOverviewPath::ask);
  EXPECT_EQ(current().overviewPath, HelpOverviewPath::ask);
  help()->toggleOverviewPath(HelpOverviewPath::ask);
  EXPECT_EQ(current().overviewPath, std::nullopt);
  EXPECT_EQ(current().expandedEntryId, "conversions");
  EXPECT_TRUE(current().showDetail);
}

TEST_F(HelpFaqStateTest, TheStateOutlivesTheHelpPage) {
  {
    // The subscription stands for the open page and ends with this block.
    auto page = container->listen(helpFaqStateProvider, [](auto&&, auto&&) {});
    help()->updateQuery("medicare");
  }
  // Gives work queued after the last listener left a chance to run, so the check below would
  // notice a discarded state.
  testing::runQueuedTurns();
  EXPECT_EQ(current().query, "medicare");
}

}  // namespace
}  // namespace kestrova::app
