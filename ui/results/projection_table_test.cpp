/*
 * Drives the real header, body and scroll bar on a shown page, all reading one model, and checks
 * that the separate parts act as one table. The fixture fills the model, builds the widgets around
 * it and links their offsets through a ProjectionTableScrollSyncer. Tests then send mouse, wheel
 * and key input to one part and look at the others. The row metrics are tested at the end without
 * widgets.
 */
#include "ui/results/projection_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace kestrova::ui {
namespace {

using app::ProjectionColumn;
using engine::DateTime;
using C = ProjectionColumn;

// Covers one calendar year in UTC, with the net worth held by a single owner. The yearly change is
// the same for every year, so only the net worth tells two summaries of a year apart.
engine::ProjectionPeriodSummary yearOf(int64_t year, double netWorth) {
  engine::ProjectionPeriodSummary summary{.period =
                                              engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
  summary.networthByOwner = {{"u1", netWorth}};
  summary.networthChange = 1000;
  return summary;
}

// Three years of which the middle one differs from the saved plan; every column shown.
ProjectionColumns threeYears(const ProjectionTableText& text) {
  // The last argument is the saved plan. Its 2031 has 105,000 against 110,000 here, which gives
  // row 1 its second line; 2030 and 2032 match and stay single-line.
  return buildProjectionColumns({}, app::MoneyDisplayMode::futureMoney, false, std::nullopt,
                                {yearOf(2030, 100'000), yearOf(2031, 110'000), yearOf(2032, 120'000)}, text, {},
                                app::projectionColumnDisplayOrder(), {},
                                {.summaries = {yearOf(2030, 100'000), yearOf(2031, 105'000), yearOf(2032, 120'000)}});
}

// Members are initialised in the order they stand, so theme must come before colors, which is made
// from it.
struct TableFixture : testing::Test {
  AppTheme theme = AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5);
  ProjectionTableFonts fonts = projectionTableFonts(QApplication::font(), 1.0);
  ProjectionTableColors colors = ProjectionTableColors::of(theme);
  QWidget page;
  ProjectionTableModel model;
  ProjectionTableHeader* header = nullptr;
  ProjectionTableBody* body = nullptr;
  QScrollBar* bar = nullptr;

  void SetUp() override {
    // The columns are measured with the same fonts the header and body are given, so the widths
    // fit the text drawn.
    model.setColumns(threeYears(projectionTableText(fonts)));
    auto* layout = new QVBoxLayout(&page);
    header = new ProjectionTableHeader(&model, fonts, 1.0, &page);
    body = new ProjectionTableBody(&model, fonts, colors, 1.0, &page);
    layout->addWidget(header);
    layout->addWidget(body);
    bar = new QScrollBar(Qt::Horizontal, &page);
    layout->addWidget(bar);
    // Owned by the page like the other widgets, so nothing here needs deleting.
    new ProjectionTableScrollSyncer(header, body, bar, &page);
    page.resize(600, 400);
    page.show();
    // Lets the pending show and layout events run, so that the tests read real sizes and scroll
    // ranges.
    QApplication::processEvents();
  }
};

// A header's tooltip shows once the pointer has rested 300 ms, not the platform's 700.
TEST_F(TableFixture, AHeaderTooltipShowsAfter300Milliseconds) {
  QHeaderView* part = header->frozenPart();
  const int column = part->logicalIndexAt(5);
  ASSERT_GE(column, 0);
  const QString tip = model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
  ASSERT_FALSE(tip.isEmpty());
  // Goes to the viewport, the child widget of a scroll area that receives the mouse.
  QTest::mouseMove(part->viewport(), QPoint(5, 5));
  QTest::qWait(150);
  EXPECT_FALSE(QToolTip::isVisible());
  // Brings the wait to about 400 ms, past the 300 expected but short of 700, so a tooltip on the
  // platform's delay would fail here.
  QTest::qWait(250);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), tip);
  // Tooltips are global to the application, so an open one could reach into the next test.
  QToolTip::hideText();
}

// Tab reaches the rows, named as the table, where the keys move along them.
TEST_F(TableFixture, TabReachesTheRows) {
  auto* before = new QLineEdit(&page);
  // Placed above the header, so one Tab from it has to pass the header and the frozen part to land
  // on the scrolling rows.
  static_cast<QVBoxLayout*>(page.layout())->insertWidget(0, before);
  body->setAccessibleTitle(QStringLiteral("Year-by-Year Projection"));
  before->show();
  QApplication::setActiveWindow(&page);
  // Keyboard focus needs an active window; without one focusWidget would not report the rows.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), body->scrollingPart());
  EXPECT_EQ(body->scrollingPart()->accessibleName(), QStringLiteral("Year-by-Year Projection"));
}

TEST_F(TableFixture, ARowWithASecondLineIsTallerInBothParts) {
  // Both parts must agree even if the second line belongs to a column that only one of them shows,
  // or the rows would no longer line up.
  for (QTableView* part : {body->frozenPart(), body->scrollingPart()}) {
    EXPECT_EQ(part->rowHeight(0), 34);
    EXPECT_EQ(part->rowHeight(1), 48);
    EXPECT_EQ(part->rowHeight(2), 34);
  }
  EXPECT_EQ(header->height(), 38);
  EXPECT_EQ(body->frozenPart()->height(), 34 + 48 + 34);
}

TEST_F(TableFixture, FrozenPartHoldsYearAndNetWorthOnly) {
  int frozenShown = 0;
  for (int column = 0; column < model.columnCount(); ++column) {
    if (!body->frozenPart()->isColumnHidden(column)) ++frozenShown;
    // Not equal means each column is hidden in exactly one part: none is missing and none is shown
    // twice.
    EXPECT_NE(body->frozenPart()->isColumnHidden(column), body->scrollingPart()->isColumnHidden(column));
    EXPECT_EQ(header->frozenPart()->isSectionHidden(column), body->frozenPart()->isColumnHidden(column));
  }
  EXPECT_EQ(frozenShown, 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Year"));
}

TEST_F(TableFixture, SidewaysScrollingKeepsHeaderAndBodyTogetherAndTheFrozenPartStill) {
  const QPoint frozenAt = body->frozenPart()->mapTo(&page, QPoint(0, 0));
  QScrollBar* rows = body->scrollingPart()->horizontalScrollBar();
  // Offsets up to 300 are set below. A smaller range would clamp them and make the comparisons
  // fail for the wrong reason.
  ASSERT_GT(rows->maximum(), 300);
  EXPECT_EQ(bar->maximum(), rows->maximum());
  EXPECT_EQ(bar->pageStep(), rows->pageStep());
  // Moves both ways and ends at 0, so the wheel turn below starts from a known place and 90 pixels
  // lead to offset 90.
  for (int offset : {120, 300, 7, 0}) {
    rows->setValue(offset);
    EXPECT_EQ(body->offset(), offset);
    EXPECT_EQ(header->offset(), offset);
    EXPECT_EQ(bar->value(), offset);
    EXPECT_EQ(body->frozenPart()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(header->frozenPart()->offset(), 0);
    EXPECT_EQ(body->frozenPart()->mapTo(&page, QPoint(0, 0)), frozenAt);
  }
  // A sideways wheel over the header moves the body too.
  QWheelEvent wheel(QPointF(10, 10), header->scrollingPart()->mapToGlobal(QPointF(10, 10)), QPoint(-90, 0),
                    QPoint(0, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(header->scrollingPart()->viewport(), &wheel);
  EXPECT_EQ(body->offset(), 90);
  EXPECT_EQ(header->offset(), 90);
  // And the host's scroll bar moves both.
  bar->setValue(40);
  EXPECT_EQ(body->offset(), 40);
  EXPECT_EQ(header->offset(), 40);
}

TEST_F(TableFixture, HoveringARowInOnePartHighlightsItInBoth) {
  QWidget* frozenViewport = body->frozenPart()->viewport();
  // At y 44 the pointer is 10 pixels into row 1, which spans 34 to 82.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 34 + 10), frozenViewport->mapToGlobal(QPointF(5, 44)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(frozenViewport, &move);
  EXPECT_EQ(body->hoveredRow(), 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(frozenViewport, &leave);
  // -1 stands for no hovered row.
  EXPECT_EQ(body->hoveredRow(), -1);
}

TEST(ProjectionTableMetricsTest, RowsGrowWithTheTextScaleButNeverShrink) {
  // 38 × 1.5 is 57, while 0.9 is raised to 1 and leaves 38. The body follows the same rule: 3 × 34
  // × 1.5 is 153, and at 0.8 it stays 102.
  EXPECT_EQ(projectionTableHeaderHeight(1.5), 57);
  EXPECT_EQ(projectionTableHeaderHeight(0.9), 38);
  EXPECT_EQ(projectionTableBodyHeight(3, 1.5), 153);
  EXPECT_EQ(projectionTableBodyHeight(3, 0.8), 102);
  std::vector<ProjectionColumnRender> columns(1);
  // Only the second cell has a second line, "+$1", so at 1.5 the rows are 34 × 1.5 = 51 and 48 ×
  // 1.5 = 72.
  columns[0].cells = {{"a"}, {"b", ProjectionCellAccent::none, std::nullopt, "+$1", ProjectionCellAccent::positive}};
  EXPECT_EQ(projectionTableRowHeights(columns, 1.5), (std::vector<int>{51, 72}));
  EXPECT_TRUE(projectionTableRowHeights({}, 1).empty());
}

}  // namespace
}  // namespace kestrova::ui
