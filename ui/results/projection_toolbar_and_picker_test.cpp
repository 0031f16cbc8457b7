/*
 * Checks the picker's sizing functions, the toolbar above the projection table and the column
 * picker dialog, working on real widgets whose parts are looked up by object name. Toolbar cases
 * go from one shared list through toolbarInputOf into a bar and are read back by
 * expectToolbarShows, so a newly built bar and one updated in place answer to the same
 * expectations. The picker tests share a fixture: they hand it a state, then read its tiles or act
 * on them and count the signals. Widgets are created throughout, so a QApplication has to exist
 * before the tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ui/results/picker_tile_grid.h"
#include "ui/results/picker_tile_test_support.h"
#include "ui/results/projection_column_picker.h"
#include "ui/results/projection_table_toolbar.h"

namespace kestrova::ui {
namespace {

using C = app::ProjectionColumn;

// The screens cover the open middle, both floors, both ceilings and the exact point where the
// ceilings are reached: 856 − 96 = 760 and 840 − 220 = 620. At 350 by 400 the subtraction leaves
// 254 and 180, so the floors 320 and 280 apply.
TEST(ColumnPickerGeometryTest, TheDialogFollowsTheScreenWithinItsLimits) {
  struct Case {
    QSize screen;
    int maxWidth;
    int maxHeight;
  };
  // Width: screen − 96 within 320…760; height: screen − 220 within 280…620.
  const std::vector<Case> cases = {
      {{500, 600}, 404, 380}, {{350, 400}, 320, 280}, {{2000, 1200}, 760, 620}, {{856, 840}, 760, 620}};
  for (const Case& c : cases) {
    const ColumnPickerLimits limits = columnPickerLimits(c.screen);
    EXPECT_EQ(limits.maxWidth, c.maxWidth) << c.screen.width();
    EXPECT_EQ(limits.maxHeight, c.maxHeight) << c.screen.height();
    // The minimum width is the same for every screen and lies below the smallest maximum, 320, so
    // the allowed range is not empty.
    EXPECT_EQ(limits.minWidth, 280);
  }
}

// The widths sit on both sides of the steps at 440 and 680. The expected tile widths leave 8
// between neighbours: two tiles in 500 get (500 − 8) / 2 = 246, three in 760 get (760 − 16) / 3 =
// 248, and a single tile takes the whole width.
TEST(ColumnPickerGeometryTest, TilesShareTheGridWidth) {
  struct Case {
    double width;
    int perLine;
    double tileWidth;
  };
  const std::vector<Case> cases = {{500, 2, 246},   {439, 1, 439},       {440, 2, 216},
                                   {679, 2, 335.5}, {680, 3, 664.0 / 3}, {760, 3, 248}};
  for (const Case& c : cases) {
    EXPECT_EQ(pickerTilesPerLine(c.width), c.perLine) << c.width;
    // Three tiles in 680 are 664 / 3 wide, which has no exact binary form, hence the comparison
    // that allows for rounding.
    EXPECT_DOUBLE_EQ(pickerTileWidth(c.width), c.tileWidth) << c.width;
  }
}

struct ToolbarCase {
  const char* name;
  int64_t empty;
  bool expanded;
  bool showEmpty;
  // Empty when there is no notice.
  QString notice;
  // The text of the button beside the notice; empty when the button is missing, because
  // expectToolbarShows reads a missing button as an empty string.
  QString toggle;
};

// Reads the sentence from the label's tooltip, not from its text. A bar without the label gives an
// empty string, which is what the cases without a notice hold.
QString noticeOf(const ProjectionTableToolbar& bar) {
  const auto* label = bar.findChild<QLabel*>(QStringLiteral("projection-empty-columns-notice"));
  return label ? label->toolTip() : QString();
}

// The order matters to the in-place test, which starts from the last case and walks the list
// forwards and backwards. The folded case has three empty columns and still expects no notice, so
// folding wins over the count.
const std::vector<ToolbarCase> toolbarCases = {
    {"three hidden", 3, true, false, "3 columns hidden — no values in this plan", "Show"},
    {"three shown", 3, true, true, "3 columns with no values in this plan", "Hide"},
    {"one hidden", 1, true, false, "1 column hidden — no values in this plan", "Show"},
    {"none", 0, true, false, "", ""},
    {"folded", 3, false, false, "", ""},
};

// Designated initializers have to follow the order in which the struct declares its fields.
ProjectionTableToolbarInput toolbarInputOf(const ToolbarCase& c) {
  return {.title = QStringLiteral("Year-by-Year Projection"),
          .emptyColumnCount = c.empty,
          .sectionKey = QStringLiteral("projection-table"),
          .summaryLine = QStringLiteral("30 years · 26 columns"),
          .expanded = c.expanded,
          .showEmptyColumns = c.showEmpty};
}

// Returns void because a fatal assertion leaves the function it stands in. The failure ends this
// helper and not the test that called it.
void expectToolbarShows(const ProjectionTableToolbar& bar, const ToolbarCase& c) {
  EXPECT_EQ(noticeOf(bar), c.notice);
  const auto* toggle = bar.findChild<QPushButton*>(QStringLiteral("projection-empty-columns-toggle"));
  EXPECT_EQ(toggle ? toggle->text() : QString(), c.toggle);
  EXPECT_EQ(bar.findChild<QPushButton*>(QStringLiteral("projection-columns-button")) != nullptr, c.expanded);
  const auto* summary = bar.findChild<QLabel*>(QStringLiteral("projection-table-summary-projection-table"));
  // The summary line stands in for the table while it is folded and the column button is there
  // while it is unfolded, so each case expects exactly one of the two.
  EXPECT_EQ(summary != nullptr, !c.expanded);
  const auto* fold = bar.findChild<QToolButton*>(QStringLiteral("projection-table-toggle-projection-table"));
  ASSERT_NE(fold, nullptr);
  EXPECT_EQ(fold->toolTip(), c.expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
}

TEST(ProjectionTableToolbarTest, NoticeAndButtonsFollowTheFoldAndTheEmptyColumns) {
  for (const ToolbarCase& c : toolbarCases) {
    SCOPED_TRACE(c.name);
    ProjectionTableToolbar bar(toolbarInputOf(c));
    expectToolbarShows(bar, c);
  }
}

// One bar taken through every case and back again shows each as a bar built for it would, its
// title area and arrow the same widgets throughout (so they keep the focus), and its parts in
// reading order: title, notice, its toggle, the column picker, the arrow.
TEST(ProjectionTableToolbarTest, ANewInputUpdatesTheBarInPlace) {
  ProjectionTableToolbar bar(toolbarInputOf(toolbarCases.back()));
  // Size and showing make the layout run; without them the x positions compared below would mean
  // nothing.
  bar.resize(700, 60);
  bar.show();
  // A QPointer turns null when its widget is deleted. A bar that rebuilt its title would therefore
  // fail the comparison, even if the new widget landed at the old address.
  const QPointer<QWidget> title = bar.findChild<QWidget*>(QStringLiteral("projection-table-header-projection-table"));
  const QPointer<QWidget> arrow = bar.findChild<QWidget*>(QStringLiteral("projection-table-toggle-projection-table"));
  std::vector<ToolbarCase> there = toolbarCases;
  // Five cases forwards and five backwards make ten steps. The folded case comes twice in a row in
  // the middle, so an unchanged input is tried as well.
  there.insert(there.end(), toolbarCases.rbegin(), toolbarCases.rend());
  for (const ToolbarCase& c : there) {
    SCOPED_TRACE(c.name);
    bar.setInput(toolbarInputOf(c));
    // Layout requests are posted as events, so they have to be handled before positions are read.
    QApplication::processEvents();
    expectToolbarShows(bar, c);
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("projection-table-header-projection-table")), title.data());
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("projection-table-toggle-projection-table")), arrow.data());
    // Starts below zero so that a first part at x = 0 still passes.
    int left = -1;
    for (const char* key :
         {"projection-table-header-projection-table", "projection-empty-columns-notice",
          "projection-empty-columns-toggle", "projection-columns-button", "projection-table-toggle-projection-table"}) {
      const QWidget* part = bar.findChild<QWidget*>(QString::fromUtf8(key));
      // Parts missing in this case are passed over. In the folded case only the title and the
      // arrow are compared.
      if (!part) continue;
      EXPECT_GT(part->x(), left) << key;
      left = part->x();
    }
  }
}

TEST(ProjectionTableToolbarTest, TitleAndArrowFoldTheTableAndTheButtonsSayWhatTheyDo) {
  ProjectionTableToolbar bar({.title = QStringLiteral("Year-by-Year Projection"),
                              .emptyColumnCount = 2,
                              .sectionKey = QStringLiteral("projection-table"),
                              .expanded = true});
  QSignalSpy folds(&bar, &ProjectionTableToolbar::sectionToggled);
  QSignalSpy empties(&bar, &ProjectionTableToolbar::showEmptyColumnsToggled);
  QSignalSpy pickers(&bar, &ProjectionTableToolbar::columnsRequested);
  bar.resize(700, 60);
  bar.show();
  auto* header = bar.findChild<QWidget*>(QStringLiteral("projection-table-header-projection-table"));
  QTest::mouseClick(header, Qt::LeftButton);
  header->setFocus();
  // Space on the focused title is the second of the three fold requests, after the mouse click and
  // before the arrow.
  QTest::keyClick(header, Qt::Key_Space);
  bar.findChild<QToolButton*>(QStringLiteral("projection-table-toggle-projection-table"))->click();
  // The bar reports a fold request without folding itself. After three requests it is still
  // unfolded, so this button and the next can still be found.
  bar.findChild<QPushButton*>(QStringLiteral("projection-empty-columns-toggle"))->click();
  bar.findChild<QPushButton*>(QStringLiteral("projection-columns-button"))->click();
  EXPECT_EQ(folds.count(), 3);
  EXPECT_EQ(empties.count(), 1);
  EXPECT_EQ(pickers.count(), 1);
}

// googletest builds a new fixture for each test, so no state passes from one to the next. The
// empty columns and the screen size are given at construction; ticks and members come later
// through setState.
struct PickerFixture : ::testing::Test {
  // AGI and FICA tax hold no values in this plan.
  ProjectionColumnPicker picker{{C::agi, C::ficaTax}, QSize(1280, 900)};

  testing::ShownPickerTile tile(const QString& key) const { return {picker, key}; }
  // The subtitle of a tile; empty when none shows.
  QString subtitle(const QString& key) const { return tile(key).subtitle(); }
};

// The subtitle about missing values needs both an empty column and a tick: agi has both, while
// ficaTax is empty but unticked and shows none until the second state ticks it. The locked tiles
// are ticked and say that they are always shown.
TEST_F(PickerFixture, TicksFollowTheStateAndFixedTilesCannotChange) {
  picker.setState({.visibleColumns = {C::year, C::netWorth, C::agi, C::income},
                   .visibleUserIds = {"A"},
                   .users = {{.id = "A", .name = "Ann"}, {.id = "B", .name = "  "}}});
  // Counts the field tiles alone, since the ages have a grid of their own. The number has to
  // follow when a column joins or leaves the picker.
  EXPECT_EQ(picker.findChild<PickerTileGrid*>(QStringLiteral("projection-field-selection-grid"))->model()->rowCount(),
            41);
  struct Case {
    const char* tile;
    bool ticked;
    bool enabled;
    QString subtitle;
  };
  const std::vector<Case> cases = {
      {"projection-field-tile-year", true, false, "Always shown"},
      {"projection-field-tile-netWorth", true, false, "Always shown"},
      {"projection-field-tile-agi", true, true, "No values in this plan"},
      {"projection-field-tile-ficaTax", false, true, ""},
      {"projection-field-tile-income", true, true, ""},
      {"projection-age-tile-A", true, false, "Always shown"},
      {"projection-age-tile-B", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    const QString name = QString::fromUtf8(c.tile);
    // Ends the test at the first missing tile, as the checks below read from it.
    ASSERT_TRUE(tile(name).exists());
    EXPECT_EQ(tile(name).ticked(), c.ticked);
    EXPECT_EQ(tile(name).enabled(), c.enabled);
    EXPECT_EQ(subtitle(name), c.subtitle);
  }
  // A member without a name is shown by id.
  ASSERT_NE(tile(QStringLiteral("projection-age-tile-B")).accessible(), nullptr);
  EXPECT_EQ(tile(QStringLiteral("projection-age-tile-B")).accessible()->text(QAccessible::Name), QStringLiteral("B"));

  // The next state, say after "Show all" and ticking B, moves the ticks at once.
  picker.setState({.visibleColumns = app::projectionColumnDisplayOrder(),
                   .visibleUserIds = {"A", "B"},
                   .users = {{.id = "A", .name = "Ann"}, {.id = "B", .name = "  "}}});
  EXPECT_TRUE(tile(QStringLiteral("projection-field-tile-ficaTax")).ticked());
  EXPECT_EQ(subtitle(QStringLiteral("projection-field-tile-ficaTax")), QStringLiteral("No values in this plan"));
  EXPECT_TRUE(tile(QStringLiteral("projection-age-tile-B")).ticked());
}

TEST_F(PickerFixture, AHouseholdWithoutMembersHasNoAgesSection) {
  picker.setState({.visibleColumns = app::defaultVisibleProjectionColumns()});
  EXPECT_EQ(picker.findChild<QWidget*>(QStringLiteral("projection-age-selection-grid")), nullptr);
  bool sawAges = false;
  // The heading is searched for by its text among all labels, so a heading left behind without its
  // grid is noticed too.
  for (auto* label : picker.findChildren<QLabel*>()) sawAges |= label->text() == QStringLiteral("Ages");
  EXPECT_FALSE(sawAges);
}

TEST_F(PickerFixture, EveryChoiceIsPassedOnAtOnce) {
  picker.setState({.visibleColumns = app::defaultVisibleProjectionColumns(),
                   .visibleUserIds = {"A"},
                   .users = {{.id = "A"}, {.id = "B"}}});
  // A spy records from its construction on, so all four have to exist before the first click.
  QSignalSpy presets(&picker, &ProjectionColumnPicker::presetChosen);
  QSignalSpy columns(&picker, &ProjectionColumnPicker::columnToggled);
  QSignalSpy members(&picker, &ProjectionColumnPicker::userToggled);
  QSignalSpy showAll(&picker, &ProjectionColumnPicker::showAllRequested);
  // Tiles are clicked at coordinates, which needs a picker that has been laid out.
  picker.resize(800, 700);
  picker.show();

  picker.findChild<QPushButton*>(QStringLiteral("projection-preset-cashflow"))->click();
  // On its box.
  tile(QStringLiteral("projection-field-tile-ficaTax")).click(QPoint(12, 12));
  // A click on the tile's title works the box too.
  tile(QStringLiteral("projection-field-tile-niit")).click(QPoint(48, 12));
  tile(QStringLiteral("projection-age-tile-B")).click(QPoint(12, 12));
  picker.findChild<QPushButton*>(QStringLiteral("projection-columns-show-all"))->click();

  // The fatal count checks guard the element reads that follow them.
  ASSERT_EQ(presets.count(), 1);
  EXPECT_EQ(presets.at(0).at(0).value<app::ProjectionColumnPreset>(), app::ProjectionColumnPreset::cashFlow);
  ASSERT_EQ(columns.count(), 2);
  EXPECT_EQ(columns.at(0).at(0).value<C>(), C::ficaTax);
  EXPECT_EQ(columns.at(1).at(0).value<C>(), C::niit);
  ASSERT_EQ(members.count(), 1);
  EXPECT_EQ(members.at(0).at(0).value<std::string>(), "B");
  EXPECT_EQ(showAll.count(), 1);

  picker.findChild<QPushButton*>(QStringLiteral("projection-columns-done"))->click();
  EXPECT_FALSE(picker.isVisible());
}

// findChildren goes through children in the order they were added, so this checks the order of
// creation and not positions on the screen.
TEST_F(PickerFixture, PresetChipsStandInTheirOrder) {
  QStringList labels;
  for (auto* button : picker.findChildren<QPushButton*>()) {
    // The prefix leaves out the other buttons, such as the ones for showing all columns and for
    // closing.
    if (button->objectName().startsWith(QStringLiteral("projection-preset-"))) labels << button->text();
  }
  EXPECT_EQ(labels, (QStringList{"Overview", "Taxes", "Cash Flow", "Accounts", "Assumptions"}));
}

}  // namespace
}  // namespace kestrova::ui
