/*
 * Drives the reorderable list with simulated mouse and keyboard input in a real window and checks
 * the order, the callbacks and the identity of the rows. Host feeds each reported order back
 * through setItems, as an application would, so a test can make several moves in a row. Pointer
 * tests depend on laid-out geometry and on event processing between steps, because a drag with a
 * preparation callback begins only after the next layout.
 */
#include "ui/controls/app_reorderable_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

namespace kestrova::ui {
namespace {

using Names = std::vector<std::string>;

// A list of names in a window with a host that records every callback and, unless told
// otherwise, hands a new order back.
struct Host {
  // Replaces keyOf, itemBuilder, onReorder and onReorderEnd in the given options; the rest, such
  // as handleOnly or onDragPrepare, pass through. Names serve as keys and so must differ within a
  // list. The callbacks capture this, so a Host must stay where it was constructed.
  explicit Host(Names names, AppReorderableList<std::string>::Options extra = {}, bool echo = true) {
    auto options = std::move(extra);
    options.keyOf = [](const std::string& name) { return name; };
    options.itemBuilder = [this](const std::string& name) {
      auto* label = new QLabel(QString::fromStdString(name));
      label->setFixedHeight(24);
      built.push_back(name);
      return label;
    };
    options.onReorder = [this, echo](std::vector<std::string> order) {
      reorders.push_back(order);
      if (echo) list->setItems(std::move(order));
    };
    options.onReorderEnd = [this](int index) { ends.push_back(index); };
    list = new AppReorderableList<std::string>(std::move(names), std::move(options), &window);
    list->setFixedWidth(300);
    window.resize(320, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    // Lets the window lay out its rows before a test reads their heights or positions.
    QApplication::processEvents();
  }

  // One row's height serves as the step for all rows, which holds while they have equal content,
  // here labels fixed at 24 pixels.
  int slot() const { return list->rowFrame(0)->height(); }
  QPoint handleCentre(int row) const { return list->handle(row)->mapTo(list, list->handle(row)->rect().center()); }
  // Presses on a row's drag region, moves past the slop, then `dy` in all, and lets go.
  void drag(int row, int dy, QWidget* region = nullptr) {
    QWidget* pressed = region ? region : list->handle(row);
    const QPoint start = pressed->rect().center();
    // The press goes to the region but the moves and the release go to the list, so the start is
    // needed in both coordinate systems.
    const QPoint inList = pressed->mapTo(list, start);
    QTest::mousePress(pressed, Qt::LeftButton, {}, start);
    // A first step of 3 pixels passes the slop, and processing events lets a prepared drag begin
    // before the long move. The second move is measured from the start as well, so the total is dy
    // and not dy + 3.
    QTest::mouseMove(list, inList + QPoint(0, dy > 0 ? 3 : -3));
    QApplication::processEvents();
    QTest::mouseMove(list, inList + QPoint(0, dy));
    QTest::mouseRelease(list, Qt::LeftButton, {}, inList + QPoint(0, dy));
  }
  Names shown() const {
    Names names;
    for (int i = 0; i < list->count(); ++i) {
      // The cast relies on itemBuilder, which returns a QLabel for every row.
      names.push_back(static_cast<QLabel*>(list->content(i))->text().toStdString());
    }
    return names;
  }

  QWidget window;
  AppReorderableList<std::string>* list;
  std::vector<Names> reorders;
  std::vector<int> ends;
  Names built;
};

TEST(ReorderItemsTest, MovesBeforeTheGivenPositionAndLeavesTheInputAlone) {
  const Names items{"A", "B", "C", "D"};
  // The target counts positions in the list before the item is taken out: A goes before position
  // 3, which is D, and ends at index 2.
  EXPECT_EQ(reorderItems(items, 0, 3), (Names{"B", "C", "A", "D"}));
  EXPECT_EQ(reorderItems(items, 3, 0), (Names{"D", "A", "B", "C"}));
  EXPECT_EQ(reorderItems(items, 1, 3), (Names{"A", "C", "B", "D"}));
  // A target equal to the size, 4, means the end.
  EXPECT_EQ(reorderItems(items, 0, 4), (Names{"B", "C", "D", "A"}));
  EXPECT_EQ(items, (Names{"A", "B", "C", "D"}));
}

TEST(AppReorderableListTest, ADraggedRowLandsAtTheFinalPositionItIsDroppedAt) {
  struct Case {
    std::string name;
    int from;
    int to;
    Names expected;
  };
  const std::vector<Case> cases{
      {"A dropped at final position 2", 0, 2, {"B", "C", "A", "D"}},
      {"D dropped at the top", 3, 0, {"D", "A", "B", "C"}},
      {"B moved one place down", 1, 2, {"A", "C", "B", "D"}},
      {"the first to the end", 0, 3, {"B", "C", "D", "A"}},
      {"C moved one place up", 2, 1, {"A", "C", "B", "D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host({"A", "B", "C", "D"});
    // The signed difference gives the direction: from 3 to 0 drags three rows up. A fresh Host per
    // case keeps the indices valid, since a move changes the order.
    host.drag(c.from, (c.to - c.from) * host.slot());
    EXPECT_EQ(host.reorders, std::vector<Names>{c.expected});
    EXPECT_EQ(host.ends, std::vector<int>{c.to});
    EXPECT_EQ(host.shown(), c.expected);
    EXPECT_FALSE(host.list->isDragging());
  }
}

TEST(AppReorderableListTest, ADropInPlaceEndsTheDragWithoutAMove) {
  Host single({"A"});
  // 40 pixels go past the only row, yet the final position stays 0.
  single.drag(0, 40);
  EXPECT_TRUE(single.reorders.empty());
  EXPECT_EQ(single.ends, std::vector<int>{0});

  Host four({"A", "B", "C", "D"});
  // 4 pixels start a drag but are far less than a row, so the end is reported without a new order.
  four.drag(2, 4);
  EXPECT_TRUE(four.reorders.empty());
  EXPECT_EQ(four.ends, std::vector<int>{2});
  EXPECT_EQ(four.shown(), (Names{"A", "B", "C", "D"}));
}

// Compares frame pointers to show that a row is the same widget after a move and after new items.
// In the update B disappears and D is new, so only D is built again and A appears once in built.
TEST(AppReorderableListTest, RowsAreKeptAcrossMovesAndUpdates) {
  Host host({"A", "B", "C"});
  QWidget* frameOfA = host.list->rowFrame(0);
  host.drag(0, 2 * host.slot());
  EXPECT_EQ(host.list->rowFrame(2), frameOfA);
  host.list->setItems({"C", "A", "D"});
  EXPECT_EQ(host.list->rowFrame(1), frameOfA);
  EXPECT_EQ(host.built, (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(host.list->height(), 3 * host.slot());
}

TEST(AppReorderableListTest, TheMainContentDragsUnlessOnlyTheHandleMay) {
  for (const bool handleOnly : {false, true}) {
    SCOPED_TRACE(handleOnly ? "handle only" : "handle and content");
    Host host({"A", "B", "C"}, {.handleOnly = handleOnly});
    // Both drags use one Host, so the counts add up: 0 then 1 with the handle only, 1 then 2 when
    // the content drags too.
    host.drag(0, 2 * host.slot(), host.list->mainContent(0));
    EXPECT_EQ(host.reorders.size(), handleOnly ? 0u : 1u);
    host.drag(0, 2 * host.slot());
    EXPECT_EQ(host.reorders.size(), handleOnly ? 1u : 2u);
  }
}

TEST(AppReorderableListTest, APreparedDragStartsAfterTheNextLayoutAndOnlyPastTheSlop) {
  std::vector<std::string> calls;
  Host host({"A", "B", "C"}, {.onDragPrepare = [&](int index) { calls.push_back("prepare " + std::to_string(index)); },
                              .onDragCancel = [&] { calls.push_back("cancel"); }});
  auto* handle = host.list->handle(1);
  const QPoint start = handle->rect().center();

  // A press without movement: prepared, then cancelled, no drag.
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  QApplication::processEvents();
  EXPECT_FALSE(host.list->isDragging());
  QTest::mouseRelease(handle, Qt::LeftButton, {}, start);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare 1", "cancel"}));
  EXPECT_TRUE(host.ends.empty());

  // Past the slop at once, the drag waits for the layout; back inside the slop it waits again.
  calls.clear();
  const QPoint inList = handle->mapTo(host.list, start);
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  // The slop ends between 1 and 2 pixels: a move of 2 would start a drag, but the layout after the
  // preparation has not run yet.
  QTest::mouseMove(host.list, inList + QPoint(0, 2));
  EXPECT_FALSE(host.list->isDragging());
  QTest::mouseMove(host.list, inList + QPoint(0, 1));
  QApplication::processEvents();
  EXPECT_FALSE(host.list->isDragging());
  // The preparation is done by now, so passing the slop again starts the drag at once, without
  // further event processing.
  QTest::mouseMove(host.list, inList + QPoint(0, 2));
  EXPECT_TRUE(host.list->isDragging());
  QTest::mouseRelease(host.list, Qt::LeftButton, {}, inList + QPoint(0, 2));
  // A press that became a drag ends through onReorderEnd, and the cancel callback is not called.
  EXPECT_EQ(calls, std::vector<std::string>{"prepare 1"});
  EXPECT_EQ(host.ends, std::vector<int>{1});
}

TEST(AppReorderableListTest, ThePreparedDragTakesItsGeometryFromTheLayoutAfterThePreparation) {
  // A's row is tall until the host folds it on the press; the pointer then stands over C.
  QLabel* detail = nullptr;
  AppReorderableList<std::string>::Options options;
  // Captures the pointer by reference because the label is created only after the Host; the
  // callback first runs on the press in drag(), when it is set.
  options.onDragPrepare = [&](int) { detail->hide(); };
  Host host({"A", "B", "C"}, options);
  detail = new QLabel(QStringLiteral("details"));
  detail->setFixedHeight(200);
  host.list->mainContent(0)->layout()->addWidget(detail);
  // Several rounds let the added label work its way through the nested layouts before the row's
  // height is read.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  ASSERT_GT(host.list->rowFrame(0)->height(), 200);

  // The pointer moves just 3 pixels, so A can reach the end only through the folded geometry;
  // measured against the tall row it would have stayed first.
  host.drag(0, 3);
  EXPECT_EQ(host.reorders, (std::vector<Names>{{"B", "C", "A"}}));
}

TEST(AppReorderableListTest, EscapePutsADraggedRowBack) {
  Host host({"A", "B", "C"});
  const QPoint start = host.handleCentre(0);
  QTest::mousePress(host.list->handle(0), Qt::LeftButton, {}, host.list->handle(0)->rect().center());
  // Without a preparation callback the drag starts within the move itself, so no events need
  // processing before the check.
  QTest::mouseMove(host.list, start + QPoint(0, 2 * host.slot()));
  ASSERT_TRUE(host.list->isDragging());
  QTest::keyClick(host.list, Qt::Key_Escape);
  EXPECT_FALSE(host.list->isDragging());
  // The button is still down after Escape; letting it go over another row must not bring the move
  // back.
  QTest::mouseRelease(host.list, Qt::LeftButton, {}, start + QPoint(0, 2 * host.slot()));
  EXPECT_TRUE(host.reorders.empty());
  // A drag called off still reports its end, with the index the row started from.
  EXPECT_EQ(host.ends, std::vector<int>{0});
  EXPECT_EQ(host.list->rowFrame(0)->y(), 0);
}

TEST(AppReorderableListTest, AltUpAndAltDownMoveTheFocusedRow) {
  AppReorderableList<std::string>::Options options;
  Host host({"A", "B", "C"}, options);
  // Each row holds a text field, which keeps the focus through the move.
  auto* field = new QLineEdit;
  host.list->mainContent(1)->layout()->addWidget(field);
  field->setFocus();
  QApplication::processEvents();
  QTest::keyClick(field, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(host.reorders, (std::vector<Names>{{"B", "A", "C"}}));
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClick(field, Qt::Key_Up, Qt::AltModifier);
  // B is already first, so the second Alt+Up reports neither an order nor an end.
  EXPECT_EQ(host.reorders.size(), 1u);
  // From B, A, C the first Alt+Down gives A, B, C and the second A, C, B; the third finds B last
  // and does nothing. With the earlier move up, the ends are 0, 1 and 2.
  QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
  QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(host.reorders.back(), (Names{"A", "C", "B"}));
  EXPECT_EQ(host.ends, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(field->hasFocus());
}

// The rows were created as A, B, C but are shown as B, C, A, so following creation order would
// fail here. The labels take no focus, which leaves the handles as the stops.
TEST(AppReorderableListTest, TabFollowsTheShownOrder) {
  Host host({"A", "B", "C"});
  host.drag(0, 2 * host.slot());
  ASSERT_EQ(host.shown(), (Names{"B", "C", "A"}));
  host.list->handle(0)->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    visited.push_back(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{host.list->handle(0), host.list->handle(1), host.list->handle(2)}));
}

}  // namespace
}  // namespace kestrova::ui
