/*
 * Drives real SectionTabBar widgets with clicks, keys and resizes, and finds their parts by object
 * name. Most cases go through ShownBar, which shows a bar of four tabs at a chosen width and lets
 * pending events run, so that the scroll range and the cues are settled before anything is
 * checked. Its inView is the shared measure of whether a tab can be seen whole. The narrow width
 * forces scrolling and the wide one rules it out.
 */
#include "ui/controls/section_tab_bar.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace kestrova::ui {
namespace {

TEST(SectionTabBarTest, KeysAndChoosingTheSelectedTabAgain) {
  // The first tab has no key and gets the default name; the second brings its own. Both names are
  // looked up below.
  SectionTabBar bar(
      {{"SettingsTab.household", {}, "Household", {}}, {"projection", {}, "Projection", "workspace-tab-projection"}});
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
  // Entry 1 is the second click on the tab that was already selected.
  EXPECT_EQ(chosen.at(1).at(0).toString(), "SettingsTab.household");
  EXPECT_EQ(chosen.at(2).at(0).toString(), "projection");
  // The bar only reports; the owner decides what is selected.
  EXPECT_TRUE(household->isSelected());
}

// Four tabs that need far more than the narrow width and far less than the wide one.
std::vector<SectionTabItem> workspaceTabs() {
  return {{"projection", {}, "Projection", {}},
          {"cashFlow", {}, "Income & Expenses", {}},
          {"simulation", {}, "Simulation", {}},
          {"assumptions", {}, "Plan Settings", {}}};
}

// About what the plan workspace leaves the bar at 800 px with the sidebar open.
constexpr int narrowWidth = 500;
constexpr int wideWidth = 1400;

struct ShownBar {
  explicit ShownBar(int width) : bar(workspaceTabs()) {
    bar.resize(width, bar.sizeHint().height());
    bar.show();
    // Showing and resizing post layout work; without this the geometry and cue checks could read
    // stale positions.
    QCoreApplication::processEvents();
  }
  QAbstractButton* back() const { return bar.findChild<QAbstractButton*>("section-tabs-scroll-back"); }
  QAbstractButton* forward() const { return bar.findChild<QAbstractButton*>("section-tabs-scroll-forward"); }
  SectionTabButton* tab(const QString& value) const { return bar.findChild<SectionTabButton*>("section-tab-" + value); }
  // Whole inside the row and not under a cue.
  bool inView(const QString& value) const {
    // The value must belong to one of the tabs, as the pointer is used unchecked. The button is
    // mapped to the bar's coordinates, which the scroll area and the cues share.
    const SectionTabButton* button = tab(value);
    const QRect shown(button->mapTo(&bar, QPoint(0, 0)), button->size());
    if (!bar.findChild<QScrollArea*>()->geometry().contains(shown)) return false;
    for (const QAbstractButton* cue : {back(), forward()}) {
      if (cue->isVisible() && cue->geometry().intersects(shown)) return false;
    }
    return true;
  }

  SectionTabBar bar;
};

TEST(SectionTabBarTest, CuesShowOnlyOnTheSidesThatHideTabs) {
  struct Case {
    int width;
    QString selected;
    bool back;
    bool forward;
  };
  // The first tab rests at the scroll minimum and the last at the maximum, so each hides one cue;
  // a tab between them needs both.
  const Case cases[] = {
      {wideWidth, "assumptions", false, false},
      {narrowWidth, "projection", false, true},
      {narrowWidth, "simulation", true, true},
      {narrowWidth, "assumptions", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(c.width).arg(c.selected).toStdString());
    ShownBar shown(c.width);
    shown.bar.setSelectedValue(c.selected);
    EXPECT_TRUE(shown.inView(c.selected));
    EXPECT_EQ(shown.back()->isVisible(), c.back);
    EXPECT_EQ(shown.forward()->isVisible(), c.forward);
  }
}

TEST(SectionTabBarTest, SelectedTabReturnsToViewWhenTheBarNarrows) {
  ShownBar shown(wideWidth);
  shown.bar.setSelectedValue("assumptions");
  // No selection call follows the resize, so the return to view has to come from the changed
  // scroll range. At scroll position 0 the last tab would be cut off.
  shown.bar.resize(narrowWidth, shown.bar.height());
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown.inView("assumptions"));
  EXPECT_FALSE(shown.inView("projection"));
}

TEST(SectionTabBarTest, CuesStepThroughTheHiddenTabsInOrder) {
  ShownBar shown(narrowWidth);
  ASSERT_FALSE(shown.inView("assumptions"));
  for (const QString value : {"cashFlow", "simulation", "assumptions"}) {
    // Font widths decide how many tabs one step uncovers, so tabs already in view are skipped; any
    // other must appear after a single click.
    if (shown.inView(value)) continue;
    shown.forward()->click();
    EXPECT_TRUE(shown.inView(value)) << value.toStdString();
  }
  // Revealing the last tab has to reach the very end of the range, or the cue would stay.
  EXPECT_FALSE(shown.forward()->isVisible());
  for (const QString value : {"simulation", "cashFlow", "projection"}) {
    if (shown.inView(value)) continue;
    shown.back()->click();
    EXPECT_TRUE(shown.inView(value)) << value.toStdString();
  }
  EXPECT_FALSE(shown.back()->isVisible());
}

TEST(SectionTabBarTest, TabbingToAHiddenTabScrollsItIntoView) {
  ShownBar shown(narrowWidth);
  shown.bar.activateWindow();
  // Keyboard focus needs an active window; otherwise the Tab presses would have no focused widget
  // to go to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.bar));
  shown.tab("projection")->setFocus();
  // Three steps lead from the first of four tabs to the last; the focused widget is read afresh
  // for each press.
  for (int step = 0; step < 3; ++step) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), shown.tab("assumptions"));
  EXPECT_TRUE(shown.inView("assumptions"));
  QSignalSpy chosen(&shown.bar, &SectionTabBar::chosen);
  QTest::keyClick(shown.tab("assumptions"), Qt::Key_Space);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), "assumptions");
}

// The focus ring shows the keyboard's place: a click chooses a tab without drawing it, Tab
// brings it.
TEST(SectionTabBarTest, OnlyTheKeyboardBringsTheFocusRing) {
  ShownBar shown(wideWidth);
  shown.bar.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.bar));
  QSignalSpy chosen(&shown.bar, &SectionTabBar::chosen);
  QTest::mouseClick(shown.tab("simulation"), Qt::LeftButton);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_FALSE(shown.tab("simulation")->hasFocus());
  // The tab is unselected in both pictures, because nothing here calls setSelectedValue, so
  // selection cannot account for the difference checked at the end.
  const QImage clicked = shown.tab("simulation")->grab().toImage();

  shown.tab("cashFlow")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(shown.tab("cashFlow"), Qt::Key_Tab);
  EXPECT_TRUE(shown.tab("simulation")->hasFocus());
  EXPECT_NE(shown.tab("simulation")->grab().toImage(), clicked);
}

}  // namespace
}  // namespace kestrova::ui
