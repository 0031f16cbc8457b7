/*
 * Drives the small controls as live widgets: cards, collapsible sections, hints, save bars,
 * drop-downs, a flow layout and a data table. Checks that depend on layout resize and show the
 * widget, run the pending events, and then read sizes, focus or positions, because Qt finishes
 * much of that work through events. Callbacks record into locals captured by reference, and the
 * expectations compare those records. SectionFocusTest shares a scrolled page between its tests,
 * and lastInkedColumn() measures rendered text where widget geometry can't tell where the glyphs
 * end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/app_card.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/hoverable_data_table.h"
#include "ui/controls/layout_blocks.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

// Without a title the card is plain even though a summary, a trailing control and a tap handler
// are given. A title together with a collapsed summary makes it compact.
TEST(AppCardTest, ChoosesItsFormFromTitleAndSummary) {
  auto* child = new QLabel(QStringLiteral("body"));
  AppCard plain(
      {.trailing = new QPushButton, .child = child, .collapsedSummary = QStringLiteral("s"), .onHeaderTap = [] {}});
  EXPECT_EQ(plain.form(), AppCard::Form::plain);
  // The plain form adds no container of its own: the child's direct parent is the card.
  EXPECT_EQ(child->parentWidget(), &plain);

  auto* hidden = new QLabel(QStringLiteral("body"));
  auto* trailing = new QPushButton(QStringLiteral("Add"));
  AppCard compact({.title = QStringLiteral("Milestones"),
                   .subtitle = QStringLiteral("sub"),
                   .trailing = trailing,
                   .child = hidden,
                   .collapsedSummary = QStringLiteral("2 members")});
  // isVisible() is false for any widget whose window isn't shown, so without this call the check
  // on the hidden body would pass for the wrong reason.
  compact.show();
  EXPECT_EQ(compact.form(), AppCard::Form::compact);
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_TRUE(trailing->isVisible());
}

TEST(AppCardTest, TrailingControlStacksBelow620PixelsInsideTheHeaderPadding) {
  AppCard card({.title = QStringLiteral("Accounts"),
                .trailing = new QPushButton(QStringLiteral("Add")),
                .child = new QLabel(QStringLiteral("x"))});
  card.show();
  // 20 + 20 of header padding: 659 leaves 619 inside, 660 leaves 620.
  card.resize(659, 200);
  QApplication::processEvents();
  EXPECT_TRUE(card.headerStacked());
  // The limit itself counts as wide enough: 660 - 40 = 620 keeps title and control on one line,
  // one pixel less stacks them.
  card.resize(660, 200);
  QApplication::processEvents();
  EXPECT_FALSE(card.headerStacked());
}

// A card whose header the user taps is a button to the keyboard and to accessibility tools too:
// the whole line of a compact card, the header of a full one.
TEST(AppCardTest, ATappableHeaderIsAButton) {
  for (const bool compact : {true, false}) {
    SCOPED_TRACE(compact ? "compact" : "full");
    int taps = 0;
    // The summary alone separates the two passes: with it the card is compact, without it full.
    AppCard card({.title = QStringLiteral("Milestones"),
                  .child = new QLabel(QStringLiteral("rows")),
                  .collapsedSummary = compact ? std::optional(QStringLiteral("2 members")) : std::nullopt,
                  .onHeaderTap = [&taps] { ++taps; }});
    card.resize(700, 200);
    card.show();
    QApplication::processEvents();
    // The card gets no trailing control and its child is a label, so the button found is the
    // tappable header.
    auto* header = card.findChild<QAbstractButton*>();
    ASSERT_NE(header, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(header);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Milestones"));
    // Tab reaches the header, but a mouse click on it doesn't take the focus from where the user
    // was.
    EXPECT_EQ(header->focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(header, Qt::LeftButton);
    QTest::keyClick(header, Qt::Key_Return);
    QTest::keyClick(header, Qt::Key_Space);
    // A press from an accessibility tool clicks as a user would, after a short delay.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One mouse click, Return, Space and the accessibility press make 4 taps. The last one arrives
    // late, so the count is polled instead of read at once.
    EXPECT_TRUE(QTest::qWaitFor([&taps] { return taps == 4; }));
  }
}

// While the host holds the state, toggle() merely reports the value it would change to. The
// section itself moves when setHostExpanded() is called.
TEST(CollapsibleSectionTest, ControlledSectionStaysAsTheHostSays) {
  std::vector<bool> reported;
  CollapsibleSection section({.title = QStringLiteral("Milestones"),
                              .collapsedSummary = QStringLiteral("2 members"),
                              .child = [] { return new QLabel(QStringLiteral("rows")); },
                              .expanded = true,
                              .onExpandedChanged = [&](bool value) { reported.push_back(value); }});
  section.toggle();
  EXPECT_TRUE(section.isExpanded());
  // The braces build a list with one element, false, not a vector of a given size: exactly one
  // report was made.
  EXPECT_EQ(reported, std::vector<bool>{false});
  // An empty value ends the host's hold, and the section then reads as collapsed, which the
  // toggle's "Show" tooltip reflects.
  section.setHostExpanded(std::nullopt);
  EXPECT_FALSE(section.isExpanded());
  auto* toggle = section.findChild<QPushButton*>(QStringLiteral("collapsible-section-toggle"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show Milestones"));
  section.show();
  const QStringList faults = testing::controlsWithoutNameOrKey(&section);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A page with a name field at its top and, far below, a section opened and closed by its button
// and one with a host-held "+ Add" in its header.
class SectionFocusTest : public ::testing::Test {
 protected:
  // The 900 px gap above and the 900 px spacing below, in a 400 px high page, let the section be
  // scrolled to with room on both sides. A focus jump to the name field at the top would then show
  // as a changed scroll position.
  void SetUp() override {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    name_ = new QLineEdit(QStringLiteral("Retirement at 62"), content);
    layout->addWidget(name_);
    auto* gap = new QWidget(content);
    gap->setFixedHeight(900);
    layout->addWidget(gap);
    // Body and action are given as functions that build new widgets, so the tests find these by
    // object name and keep no pointers to them.
    section_ = new CollapsibleSection({.title = QStringLiteral("Social Security"),
                                       .collapsedSummary = QStringLiteral("2 claims"),
                                       .child =
                                           [] {
                                             auto* body = new QWidget;
                                             auto* rows = new QVBoxLayout(body);
                                             rows->addWidget(new QLabel(QStringLiteral("Claim age")));
                                             auto* age = new QLineEdit(body);
                                             age->setObjectName(QStringLiteral("claim-age"));
                                             rows->addWidget(age);
                                             return body;
                                           },
                                       .action =
                                           [] {
                                             auto* add = new QPushButton(QStringLiteral("+ Add"));
                                             add->setObjectName(QStringLiteral("add-claim"));
                                             return add;
                                           }},
                                      content);
    layout->addWidget(section_);
    layout->addSpacing(900);
    // The scroll area takes ownership of the content, so name_ and section_ are borrowed pointers
    // that end with page_.
    page_.setWidget(content);
    page_.setWidgetResizable(true);
    page_.resize(500, 400);
    page_.show();
    // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a window
    // that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
    page_.ensureWidgetVisible(section_, 0, 150);
    scrolled_ = page_.verticalScrollBar()->value();
    // With a position of 0 the later comparisons with scrolled_ could not reveal a jump to the
    // top.
    ASSERT_GT(scrolled_, 0);
  }

  // Searched anew at each call, since a pointer kept across a rebuild could name a button that the
  // section has replaced.
  QPushButton* button(const QString& key) const { return section_->findChild<QPushButton*>(key); }
  // Asks the page which of its descendants holds the focus, which works even when the test's
  // window isn't the active one, unlike QApplication::focusWidget().
  QWidget* focused() const { return page_.focusWidget(); }

  QScrollArea page_;
  QLineEdit* name_ = nullptr;
  CollapsibleSection* section_ = nullptr;
  int scrolled_ = 0;
};

TEST_F(SectionFocusTest, OpeningPutsTheFocusInTheFirstFieldAndClosingOnTheToggleWithoutScrolling) {
  // The toggle starts with the focus, so finding it in the claim-age field afterwards shows that
  // opening moved it.
  button(QStringLiteral("collapsible-section-toggle"))->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(button(QStringLiteral("collapsible-section-toggle")), Qt::LeftButton);
  ASSERT_TRUE(section_->isExpanded());
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->objectName(), QStringLiteral("claim-age"));
  EXPECT_EQ(page_.verticalScrollBar()->value(), scrolled_);

  QTest::mouseClick(button(QStringLiteral("collapsible-section-toggle")), Qt::LeftButton);
  ASSERT_FALSE(section_->isExpanded());
  // The field that held the focus leaves with the body. The focus must return to the toggle and
  // not pass to another field such as name_.
  EXPECT_EQ(focused(), button(QStringLiteral("collapsible-section-toggle")));
  EXPECT_EQ(page_.verticalScrollBar()->value(), scrolled_);
  EXPECT_EQ(name_->text(), QStringLiteral("Retirement at 62"));
}

TEST_F(SectionFocusTest, AHeaderButtonKeepsTheFocusWhenTheHostRebuildsTheOpenSection) {
  section_->setHostExpanded(true);
  button(QStringLiteral("add-claim"))->setFocus(Qt::MouseFocusReason);
  // The same value is passed a second time on purpose: a host that refreshes its page repeats its
  // state, and this must not cost the user the focus.
  section_->setHostExpanded(true);
  // The button is looked up after the second call, so the check holds whether the section kept the
  // old button or built a new one.
  EXPECT_EQ(focused(), button(QStringLiteral("add-claim")));
  EXPECT_NE(focused(), name_);
  EXPECT_EQ(page_.verticalScrollBar()->value(), scrolled_);
}

// The hint's icon and the table's row menus are read out by what they stand for.
TEST(LayoutBlocksTest, IconButtonsHaveNames) {
  // The short text becomes the icon's accessible name and the longer explanation its description.
  InfoHint hint(QStringLiteral("Used for IRMAA in the first two projection years."),
                QStringLiteral("Medicare IRMAA surcharges are set from the tax return two years earlier."));
  QAccessibleInterface* info = QAccessible::queryAccessibleInterface(hint.infoButton());
  EXPECT_EQ(info->text(QAccessible::Name), QStringLiteral("Used for IRMAA in the first two projection years."));
  EXPECT_EQ(info->text(QAccessible::Description),
            QStringLiteral("Medicare IRMAA surcharges are set from the tax return two years earlier."));
  HoverableDataTable table({{QStringLiteral("Name"), 220}}, {{{QStringLiteral("Checking")}, [] {}, [] {}}},
                           QColor(0, 0, 255, 15));
  table.resize(400, 200);
  table.show();
  QApplication::processEvents();
  // The number in the object name is the row's index, so the first row's button ends in 0.
  auto* actions = table.findChild<QPushButton*>(QStringLiteral("row-actions-0"));
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(actions)->text(QAccessible::Name), QStringLiteral("Actions"));
}

TEST(DirtyFormActionsTest, SaveNeedsBothDirtyAndSavable) {
  int saves = 0;
  DirtyFormActions actions([&] { ++saves; }, [] {});
  // Each case is dirty, savable, and the expected state of Save, which is true just when both
  // others are. Cancel stays enabled in all four.
  const std::vector<std::tuple<bool, bool, bool>> cases = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& [dirty, canSave, enabled] : cases) {
    actions.setState(dirty, canSave);
    EXPECT_EQ(actions.saveButton()->isEnabled(), enabled);
    EXPECT_TRUE(actions.cancelButton()->isEnabled());
  }
  // The last case left Save disabled, and click() on a disabled button does nothing, so the bar is
  // made savable again first.
  actions.setState(true, true);
  actions.saveButton()->click();
  EXPECT_EQ(saves, 1);
}

TEST(DirtyFormActionsTest, ListenersFollowEveryControllerUntilDetached) {
  TextController first, second;
  QObject owner;
  int calls = 0;
  attachDirtyFormListeners({&first, &second}, &owner, [&] { ++calls; });
  first.setText(QStringLiteral("a"));
  second.setText(QStringLiteral("b"));
  EXPECT_EQ(calls, 2);
  // Detaching names the owner and not the listener, so the same owner must be used for both calls.
  // The count stays at 2 after the third text change.
  detachDirtyFormListeners({&first, &second}, &owner);
  first.setText(QStringLiteral("c"));
  EXPECT_EQ(calls, 2);
}

TEST(LabeledDropdownTest, NeverReportsAnEntryWithoutValue) {
  std::vector<int> chosen;
  // The initial value 7 selects index 1 without a report, because setCurrentIndex() doesn't emit
  // activated(). The single 7 recorded at the end therefore comes from choose(1), while choose(0)
  // returns early for its missing value.
  LabeledDropdown<int> dropdown(
      QStringLiteral("Owner"), {{std::nullopt, QStringLiteral("—")}, {7, QStringLiteral("Ana")}}, 7,
      [&](const int& v) { chosen.push_back(v); }, 200);
  EXPECT_EQ(dropdown.width(), 200);
  EXPECT_EQ(dropdown.currentIndex(), 1);
  dropdown.choose(0);
  dropdown.choose(1);
  EXPECT_EQ(chosen, std::vector<int>{7});
}

TEST(MetricTileTest, GrowsBeyondItsMinimumForAWideFigure) {
  MetricTile tile(QStringLiteral("Net worth"), QStringLiteral("$123,456,789,012,345,678"));
  EXPECT_GE(tile.minimumWidth(), 160);
  EXPECT_GT(tile.sizeHint().width(), 160);
}

TEST(FlowLayoutTest, WrapsWhereTheWidthEnds) {
  QWidget host;
  auto* flow = new FlowLayout(8, 8, &host);
  std::vector<QWidget*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* box = new QWidget;
    box->setFixedSize(100, 20);
    flow->addWidget(box);
    boxes.push_back(box);
  }
  // Two boxes need 100 + 8 + 100 = 208 of the 220 px. A third would need 316, so it starts a new
  // line at y = 20 + 8 = 28, and the height is 28 + 20 = 48. At 400 px all three share one line of
  // 20.
  flow->setGeometry(QRect(0, 0, 220, 100));
  EXPECT_EQ(boxes[0]->geometry(), QRect(0, 0, 100, 20));
  EXPECT_EQ(boxes[1]->geometry(), QRect(108, 0, 100, 20));
  EXPECT_EQ(boxes[2]->geometry(), QRect(0, 28, 100, 20));
  EXPECT_EQ(flow->heightForWidth(220), 48);
  EXPECT_EQ(flow->heightForWidth(400), 20);
}

TEST(HoverableDataTableTest, RowsEditOnClickAndTheMenuRunsOnlyItsRow) {
  std::vector<std::string> calls;
  std::vector<DataRow> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(
        {{QStringLiteral("Row %1").arg(i), QStringLiteral("x"), QStringLiteral("extra"), QStringLiteral("more")},
         [&calls, i] { calls.push_back("edit " + std::to_string(i)); },
         [&calls, i] { calls.push_back("delete " + std::to_string(i)); }});
  }
  // A row may have fewer cells than there are columns, and its missing cells read as empty text.
  // The other rows have two cells too many, which add no columns.
  rows[1].cells = {QStringLiteral("Short")};
  HoverableDataTable table({{QStringLiteral("Name"), 220}, {QStringLiteral("Type"), std::nullopt, true}}, rows,
                           QColor(0, 0, 255, 15));
  table.resize(600, 300);
  table.show();
  QApplication::processEvents();
  // Two declared columns plus two of the table's own: the 48 px actions column at index 2 and a
  // filler at index 3.
  EXPECT_EQ(table.model()->columnCount(), 4);
  EXPECT_EQ(table.model()->index(1, 1).data().toString(), QString());
  EXPECT_EQ(table.model()->index(0, 1).data().toString(), QStringLiteral("x"));
  EXPECT_EQ(table.columnWidth(2), 48);
  // Figures line up on the right, in the header too; text stays on the left.
  const auto alignmentOf = [&](const QVariant& value) {
    // The mask drops the vertical part of the alignment, so the comparisons look at left or right
    // alone.
    return value.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alignmentOf(table.model()->index(0, 0).data(Qt::TextAlignmentRole)), Qt::AlignLeft);
  EXPECT_EQ(alignmentOf(table.model()->index(0, 1).data(Qt::TextAlignmentRole)), Qt::AlignRight);
  EXPECT_EQ(alignmentOf(table.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);

  QMenu* menu = table.actionsMenu(2);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Edit"));
  // The second action deletes. Since each row's callback captured its own index, "delete 2" shows
  // that the menu belongs to the row asked for.
  menu->actions()[1]->trigger();
  EXPECT_EQ(calls, std::vector<std::string>{"delete 2"});

  // Even the empty filler beside the last column starts an edit of its row. visualRect() gives
  // viewport coordinates, so the click is sent to the viewport.
  const QRect filler = table.visualRect(table.model()->index(0, 3));
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, filler.center());
  EXPECT_EQ(calls.back(), "edit 0");
}

// A text too wide for the table wraps in its column instead of pushing the actions off the side.
TEST(HoverableDataTableTest, ColumnsFitTheTableWidthAndTheWidestWraps) {
  const QString amount = QStringLiteral("$7,083.33 Monthly · $85,000/yr and a little more to make it long");
  HoverableDataTable table({{QStringLiteral("Name"), 220}, {QStringLiteral("Type")}, {QStringLiteral("Amount")}},
                           {{{QStringLiteral("Sam salary"), QStringLiteral("Salary"), amount}, [] {}, [] {}},
                            {{QStringLiteral("Bonus"), QStringLiteral("Salary"), QStringLiteral("$1")}, [] {}, [] {}}},
                           QColor(0, 0, 255, 15));
  for (const int width : {420, 900}) {
    SCOPED_TRACE(width);
    table.resize(width, 300);
    table.show();
    QApplication::processEvents();
    int used = 0;
    // Three data columns and the actions column are summed; the filler after them is left out, and
    // the scroll bar check covers the full width.
    for (int c = 0; c < 4; ++c) used += table.columnWidth(c);
    EXPECT_LE(used, table.viewport()->width());
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
  }
  // Wide enough: one line each, the amount column as wide as its text.
  EXPECT_EQ(table.rowHeight(0), table.rowHeight(1));
  table.resize(420, 300);
  QApplication::processEvents();
  // At 420 px the long amount wraps and makes its row taller, while the "$1" row keeps its height.
  EXPECT_GT(table.rowHeight(0), table.rowHeight(1));
  EXPECT_LT(table.columnWidth(2), table.fontMetrics().horizontalAdvance(amount));
}

// Short of room, the wide columns take one width and the narrow one keeps its own, down to
// where every column at 96 px would still be too wide (four columns in a 380 px table).
TEST(HoverableDataTableTest, TheWideColumnsShareWhatTheNarrowOnesLeave) {
  HoverableDataTable table(
      {{QStringLiteral("Name"), 220}, {QStringLiteral("Type")}, {QStringLiteral("Amount")}, {QStringLiteral("Active")}},
      {{{QStringLiteral("Sam's salary at the county hospital"), QStringLiteral("Job"),
         QStringLiteral("$7,083.33 Monthly"), QStringLiteral("Jan 2026 \u2013 Dec 2040")},
        [] {},
        [] {}}},
      QColor(0, 0, 255, 15));
  table.resize(1200, 300);
  table.show();
  QApplication::processEvents();
  // Measured at 1200 px, where there is room for the column's natural width, as the reference for
  // the narrow passes.
  const int narrow = table.columnWidth(1);
  // At 380 px an equal quarter would be about (380 - 48) / 4 = 83, so a column under 80 needs less
  // than its share even there.
  ASSERT_LT(narrow, 80);
  for (const int width : {480, 400, 380}) {
    SCOPED_TRACE(width);
    table.resize(width, 300);
    QApplication::processEvents();
    int used = 0;
    for (int c = 0; c < 4; ++c) used += table.columnWidth(c);
    EXPECT_LE(used + 48, table.viewport()->width());
    // The 48 is the actions column. Sharing the rest between three columns in whole pixels can
    // leave up to 2 px over, which the slack of 3 allows for.
    EXPECT_GE(used + 48 + 3, table.viewport()->width()) << "the room is used";
    EXPECT_EQ(table.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(table.columnWidth(1), narrow);
    EXPECT_EQ(table.columnWidth(0), table.columnWidth(2));
    EXPECT_EQ(table.columnWidth(2), table.columnWidth(3));
  }
}

// The rightmost column of `image` in [from, to) where dark text is drawn (the light theme's), or -1.
int lastInkedColumn(const QImage& image, int from, int to) {
  // One known pixel format lets the alpha and grey tests below read every image alike.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // Scanning starts at the right, so the first hit is the answer. `to` is exclusive, and an empty
  // range falls through to -1.
  for (int x = to - 1; x >= from; --x) {
    for (int y = 0; y < argb.height(); ++y) {
      const QRgb pixel = argb.pixel(x, y);
      // The alpha test comes with the grey one because a fully transparent black pixel has grey 0
      // and would otherwise count as ink.
      if (qAlpha(pixel) > 100 && qGray(pixel) < 100) return x;
    }
  }
  return -1;
}

// Under the app's theme, a figure ends where its header's label does, both 20 px short of the
// next column.
TEST(HoverableDataTableTest, FiguresEndWithTheirHeaderClearOfTheNextColumn) {
  const testing::AppliedTheme theme(testing::defaultTheme(false));
  HoverableDataTable table({{QStringLiteral("Name"), 220}, {QStringLiteral("Amount"), std::nullopt, true}},
                           {{{QStringLiteral("Checking"), QStringLiteral("$10,000")}, [] {}, [] {}}},
                           QColor(0, 0, 255, 15));
  table.resize(600, 200);
  table.show();
  QApplication::processEvents();
  // One past the column's last pixel, in viewport coordinates, which makes it fit as the exclusive
  // end of the scan.
  const int columnEnd = table.columnViewportPosition(1) + table.columnWidth(1);
  const QImage header = table.horizontalHeader()->grab().toImage();
  const QImage rows = table.viewport()->grab(QRect(0, 0, table.viewport()->width(), table.rowHeight(0))).toImage();
  const int headerInk = lastInkedColumn(header, table.columnViewportPosition(1), columnEnd);
  const int figureInk = lastInkedColumn(rows, table.columnViewportPosition(1), columnEnd);
  // A result of -1 means no text was found, and the distances below would then be meaningless.
  ASSERT_GE(headerInk, 0);
  ASSERT_GE(figureInk, 0);
  EXPECT_NEAR(figureInk, headerInk, 2);
  // The column's last pixel is columnEnd - 1, so for an end at 600 ink at 579 gives 599 - 579 =
  // 20. Two pixels either way allow for the blank edge of a glyph.
  EXPECT_GE(columnEnd - 1 - figureInk, 18);
  EXPECT_LE(columnEnd - 1 - figureInk, 22);
}

}  // namespace
}  // namespace kestrova::ui
