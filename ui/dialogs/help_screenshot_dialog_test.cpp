/*
 * Checks the help picture dialog from outside: the geometry of marks, badges and legend, the
 * highlight, the ways of closing, and the dialog's size and place. The widgets are tested alone
 * where only their layout matters; the other dialog tests open the real one over a window and wait
 * for its task with a time limit. A dialog can be looked up as soon as it is asked for, because
 * the task runs up to its first wait inside the call.
 */
#include "ui/dialogs/help_screenshot_dialog.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/accessibility_test_support.h"
#include "ui/dialogs/annotated_screenshot.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/dialogs/screenshot_legend.h"
#include "ui/dialogs/screenshot_mark_badge.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using testing::Awaited;

// Returns a copy, since the list lives only as long as the loop. An unknown id fails the test and
// gives a default screenshot, so the caller's own assertions still run.
HelpScreenshot screenshotWithId(const std::string& id) {
  for (const HelpScreenshot& shot : buildHelpScreenshots()) {
    if (shot.id == id) return shot;
  }
  ADD_FAILURE() << "no screenshot " << id;
  return {};
}

// A widget without an opacity effect is drawn in full, so it counts as 1.0.
double opacityOf(const QWidget& layer) {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(layer.graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

// Lets the 150 ms fades finish, however late a loaded machine starts and runs them: waits until
// every mark and its badge stand at the opacity `target` gives them, at most five seconds. The
// checks after it say which did not.
void waitForFades(const AnnotatedScreenshot& picture, std::size_t marks,
                  const std::function<double(std::size_t)>& target) {
  static_cast<void>(QTest::qWaitFor(
      [&] {
        for (std::size_t i = 0; i < marks; ++i) {
          // The comparison is exact, so a fade still on its way does not pass; only its end value
          // does.
          if (opacityOf(picture.markBox(i)) != target(i) || opacityOf(picture.markBadge(i)) != target(i)) return false;
        }
        return true;
      },
      5000));
}

// Has its size from construction on, so that the dialog opened later in the same initialiser list
// can measure it.
struct SizedWindow : QWidget {
  explicit SizedWindow(QSize size) { resize(size); }
};

// The dialog over a window of that size, its task running until the dialog closes.
struct OpenDialog {
  explicit OpenDialog(const HelpScreenshot& shot, QSize window = {1280, 800})
      : parent(window),
        task(showHelpScreenshotDialog(
            &parent, [this] { onOpenCalls.push_back(dialogStillShown()); }, shot)) {
    // The task has already run up to its wait by now, so the dialog is there to be found; if it is
    // not, both pointers are null and the tests' assertions stop them.
    dialog = parent.findChild<QDialog*>(QStringLiteral("help-faq-example-dialog-") + QString::fromStdString(shot.id));
    picture = dialog ? dialog->findChild<AnnotatedScreenshot*>() : nullptr;
  }
  // The dialog pointer clears itself when the dialog is deleted, so a deleted dialog counts as not
  // shown.
  bool dialogStillShown() const { return dialog && dialog->isVisible(); }

  SizedWindow parent;
  QPointer<QDialog> dialog;
  // A plain pointer, valid only while the dialog lives; it is not cleared with it.
  AnnotatedScreenshot* picture = nullptr;
  // For each call of the open action: whether the dialog still showed then.
  std::vector<bool> onOpenCalls;
  // Has to stay last: members are built in this order, and the task's callback uses the dialog
  // pointer and the list above. The parent, built first, is destroyed last.
  Awaited<void> task;
};

// 1722 pixels wide shown at 861: every length halves; badges stay 22.
TEST(HelpScreenshotDialogTest, MarksScaleWithTheShownWidthAndBadgesKeepTheirSize) {
  AnnotatedScreenshot picture(screenshotWithId("find-answers"), false, nullptr);
  // 1479 × 861 / 1722 = 739.5, rounded.
  EXPECT_EQ(picture.heightForWidth(861), 740);
  picture.resize(861, 740);
  picture.show();
  struct Expected {
    QRectF area;
    QPointF badge;
  };
  const std::vector<Expected> expected = {
      // bottomCorner: centred on the bottom-left corner, 20 − 11 and 65 + 68 − 11.
      {{20, 65, 403, 68}, {9, 122}},
      // left: 28 left of the area, centred on its height: 335 − 28 and 391 + (176 − 22) / 2.
      {{335, 391, 176, 176}, {307, 468}},
      // 629 + (35 − 22) / 2.
      {{37, 629, 444, 35}, {9, 635.5}},
      {{744, 362, 66, 22}, {716, 362}},
  };
  // The last area is exactly as tall as a badge, so centring adds nothing: 362 + (22 - 22) / 2 =
  // 362, and its x is 744 - 28 = 716.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(picture.markBox(i).markedArea(), expected[i].area);
    // The thin ring around it: 1.5 on every side.
    EXPECT_EQ(picture.markBox(i).boxRect(), expected[i].area.adjusted(-1.5, -1.5, 1.5, 1.5));
    const QRect badge = picture.markBadge(i).geometry();
    EXPECT_EQ(badge.size(), QSize(22, 22));
    // Widgets stand on whole pixels, so the 635.5 of the third badge may come out as 635 or 636.
    EXPECT_NEAR(badge.x(), expected[i].badge.x(), 0.5);
    EXPECT_NEAR(badge.y(), expected[i].badge.y(), 0.5);
  }
}

TEST(HelpScreenshotDialogTest, BadgesStandBesideOrOnTheirMarkByPlacement) {
  // Shown below at its own width of 1000, so nothing is scaled, and the four marks share one area;
  // only the placement differs.
  HelpScreenshot shot{.id = "placements", .width = 1000, .height = 500};
  shot.marks = {{100, 100, 200, 60, "left", HelpScreenshotBadge::left},
                {100, 100, 200, 60, "right", HelpScreenshotBadge::right},
                {100, 100, 200, 60, "corner", HelpScreenshotBadge::corner},
                {100, 100, 200, 60, "bottom corner", HelpScreenshotBadge::bottomCorner}};
  AnnotatedScreenshot picture(shot, false, nullptr);
  picture.resize(1000, 500);
  picture.show();
  // The area is 100, 100 to 300, 160; the badge 22 across, centred on the height at 100 + 19.
  const std::vector<QPoint> expected = {{72, 119}, {306, 119}, {89, 89}, {89, 149}};
  // Left is 100 - 22 - 6 = 72 and right 300 + 6 = 306; the corner placements centre the badge on a
  // corner point, 100 - 11 = 89 and 160 - 11 = 149.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(picture.markBadge(i).pos(), expected[i]) << i;
}

TEST(HelpScreenshotDialogTest, HoveringALegendEntryHighlightsItsMarkAndDimsTheOthers) {
  OpenDialog open(screenshotWithId("find-answers"));
  ASSERT_TRUE(open.dialog && open.picture);
  auto* second = open.dialog->findChild<QWidget*>(QStringLiteral("help-faq-example-legend-1"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->accessibleName(),
            "2. The answer: the earliest month that meets your conditions, and your age then.");
  const std::size_t marks = 4;

  // The event is sent straight to the entry, so the test does not depend on where the real pointer
  // is. The highlight changes within the call; the opacities need the wait below.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(second, &enter);
  EXPECT_EQ(open.picture->highlighted(), std::optional<std::size_t>(1));
  waitForFades(*open.picture, marks, [](std::size_t i) { return i == 1 ? 1.0 : 0.3; });
  for (std::size_t i = 0; i < marks; ++i) {
    SCOPED_TRACE(i);
    const ScreenshotMarkBox& box = open.picture->markBox(i);
    EXPECT_EQ(box.selected(), i == 1);
    EXPECT_EQ(box.ringWidth(), i == 1 ? 4 : 1.5);
    EXPECT_DOUBLE_EQ(opacityOf(box), i == 1 ? 1.0 : 0.3);
    EXPECT_DOUBLE_EQ(opacityOf(open.picture->markBadge(i)), i == 1 ? 1.0 : 0.3);
  }

  // Leaving has to undo all of it: no highlight, thin rings, full opacity on each mark and badge.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(second, &leave);
  EXPECT_EQ(open.picture->highlighted(), std::nullopt);
  waitForFades(*open.picture, marks, [](std::size_t) { return 1.0; });
  for (std::size_t i = 0; i < marks; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(open.picture->markBox(i).selected());
    EXPECT_EQ(open.picture->markBox(i).ringWidth(), 1.5);
    EXPECT_DOUBLE_EQ(opacityOf(open.picture->markBox(i)), 1.0);
    EXPECT_DOUBLE_EQ(opacityOf(open.picture->markBadge(i)), 1.0);
  }
  open.dialog->reject();
  EXPECT_TRUE(open.task.endsWithin());
}

// Two columns of (W − 24) / 2 from 560, one full-width column below.
TEST(HelpScreenshotDialogTest, TheLegendHasOneColumnBelow560) {
  // No callback is given, as only the layout is looked at.
  ScreenshotLegend legend(screenshotWithId("find-answers").marks, {}, nullptr);
  legend.show();
  struct Case {
    int width;
    int columns;
    int entryWidth;
  };
  // 559 and 560 sit on either side of the switch to two columns: (560 - 24) / 2 = 268, and (860 -
  // 24) / 2 = 418.
  for (const Case& c : {Case{559, 1, 559}, Case{560, 2, 268}, Case{860, 2, 418}}) {
    SCOPED_TRACE(c.width);
    // The height depends on the width through the number of columns, so both are set together, and
    // the events let the layout settle before it is measured.
    legend.resize(c.width, legend.heightForWidth(c.width));
    QApplication::processEvents();
    EXPECT_EQ(legend.columns(), c.columns);
    const auto* first = legend.findChild<QWidget*>(QStringLiteral("help-faq-example-legend-0"));
    const auto* second = legend.findChild<QWidget*>(QStringLiteral("help-faq-example-legend-1"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->width(), c.entryWidth);
    if (c.columns == 2) {
      EXPECT_EQ(second->y(), first->y());
      EXPECT_EQ(second->x(), first->x() + c.entryWidth + 24);
    } else {
      EXPECT_EQ(second->x(), first->x());
      // bottom() is the last row inside the entry: one ending on row 39 asks for the next at 49 or
      // lower, which leaves at least 9 free rows.
      EXPECT_GE(second->y(), first->geometry().bottom() + 10);
    }
  }
}

TEST(HelpScreenshotDialogTest, OnlyTheOpenButtonCallsTheOpenActionOnceAfterClosing) {
  struct Case {
    const char* way;
    std::function<void(QDialog&)> close;
    // One entry for each expected call, holding whether the dialog still showed; {false} therefore
    // checks both that there was a single call and that it came after closing.
    std::vector<bool> calls;
  };
  const std::vector<Case> cases = {
      {"close button",
       [](QDialog& dialog) {
         QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("help-faq-example-close")), Qt::LeftButton);
       },
       {}},
      {"Escape", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, {}},
      {"open button",
       [](QDialog& dialog) {
         QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("help-faq-example-open-projection")),
                           Qt::LeftButton);
       },
       {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    OpenDialog open(screenshotWithId("projection"));
    ASSERT_TRUE(open.dialog);
    c.close(*open.dialog);
    // The action runs after the task resumes, so the calls are compared only once it has ended; a
    // check made earlier could miss one.
    ASSERT_TRUE(open.task.endsWithin());
    EXPECT_EQ(open.onOpenCalls, c.calls);
  }
}

TEST(HelpScreenshotDialogTest, TheOpenButtonAndTheCloseButtonCarryTheirLabels) {
  OpenDialog open(screenshotWithId("roth-strategies"));
  ASSERT_TRUE(open.dialog);
  auto* openButton = open.dialog->findChild<QPushButton*>(QStringLiteral("help-faq-example-open-roth-strategies"));
  auto* close = open.dialog->findChild<QToolButton*>(QStringLiteral("help-faq-example-close"));
  ASSERT_TRUE(openButton && close);
  EXPECT_EQ(openButton->text(), "Open Plan Settings");
  EXPECT_EQ(openButton->accessibleName(), "Open Plan Settings");
  EXPECT_EQ(close->toolTip(), "Close");
  EXPECT_EQ(close->accessibleName(), "Close");
  EXPECT_EQ(open.picture->accessibleName(), "Example: Draft change impact");
  EXPECT_EQ(open.picture->objectName(), "help-faq-example-full-roth-strategies");
  open.dialog->show();
  QApplication::processEvents();
  EXPECT_EQ(testing::controlsWithoutNameOrKey(open.dialog), QStringList());
  open.dialog->reject();
  EXPECT_TRUE(open.task.endsWithin());
}

TEST(HelpScreenshotDialogTest, TheThemesBrightnessPicksThePicture) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    // Applied before the dialog opens, because the brightness is read from the palette once, while
    // the dialog is built.
    testing::AppliedTheme theme(testing::defaultTheme(dark));
    OpenDialog open(screenshotWithId("projection"));
    ASSERT_TRUE(open.picture);
    EXPECT_EQ(open.picture->asset(), dark ? ":/assets/help/projection-dark.png" : ":/assets/help/projection-light.png");
    ASSERT_TRUE(open.picture->hasPicture());
    // What the dialog draws is that picture: the page behind the tabs is dark in the dark one.
    QApplication::processEvents();
    // Lightness runs from 0 to 255. Values from 100 to 155 fail in either theme, so a middling
    // grey does not pass for a picture.
    const int lightness = open.picture->grab().toImage().pixelColor(20, 20).lightness();
    if (dark) {
      EXPECT_LT(lightness, 100);
    } else {
      EXPECT_GT(lightness, 155);
    }
    open.dialog->reject();
    EXPECT_TRUE(open.task.endsWithin());
  }
}

// The program carries both variants of every picture, at the size its marks are given in.
TEST(HelpScreenshotDialogTest, EveryPictureShipsInBothBrightnessesAtItsSize) {
  for (const HelpScreenshot& shot : buildHelpScreenshots()) {
    for (const bool dark : {false, true}) {
      const QString asset = QStringLiteral(":/") + QString::fromStdString(shot.assetFor(dark));
      SCOPED_TRACE(asset.toStdString());
      const QImage image(asset);
      // A missing image ends the test here, since its size would mean nothing; a wrong size is
      // noted and the loop goes on.
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.size(), QSize(static_cast<int>(shot.width), static_cast<int>(shot.height)));
    }
  }
}

// At most 1000 wide and 24 clear of the window's sides; the picture fills the body's width less
// 46 on each side.
TEST(HelpScreenshotDialogTest, TheDialogKeepsClearOfTheWindowAndCapsItsWidth) {
  struct Case {
    QSize window;
    int width;
  };
  for (const Case& c : {Case{{800, 600}, 752}, Case{{1600, 1000}, 1000}}) {
    SCOPED_TRACE(c.window.width());
    OpenDialog open(screenshotWithId("find-answers"), c.window);
    ASSERT_TRUE(open.dialog && open.picture);
    EXPECT_EQ(open.dialog->width(), c.width);
    // Only an upper bound, 552 for the window 600 tall: the dialog is shorter when its content is.
    EXPECT_LE(open.dialog->height(), c.window.height() - 48);
    QApplication::processEvents();
    const auto* body = open.dialog->findChild<QScrollArea*>(QStringLiteral("help-faq-example-body-find-answers"));
    ASSERT_NE(body, nullptr);
    // Measured against the viewport, which can be narrower than the scroll area when a vertical
    // bar shows; 92 is 46 on both sides.
    EXPECT_EQ(open.picture->width(), body->viewport()->width() - 92);
    EXPECT_EQ(open.picture->height(), open.picture->heightForWidth(open.picture->width()));
    open.dialog->reject();
    EXPECT_TRUE(open.task.endsWithin());
  }
}

// Centred on the window of the page it is opened from, not on the page. (The help journey shows
// it on a display without a window manager, where Qt's own placement guesses at a frame.)
TEST(HelpScreenshotDialogTest, TheDialogStandsCentredOnItsWindow) {
  // Within the test screen's 800 × 600.
  for (const QRect place : {QRect(0, 0, 800, 600), QRect(50, 40, 700, 500)}) {
    SCOPED_TRACE(place.width());
    QWidget window;
    window.setGeometry(place);
    // The page is off its window's centre in both cases, 50 too high in the first and 50 too far
    // right in the second, so a dialog centred on the page would fail.
    auto* page = new QWidget(&window);
    page->setGeometry(300, 200, 200, 100);
    window.show();
    Awaited<void> task(showHelpScreenshotDialog(page, {}, screenshotWithId("find-answers")));
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("help-faq-example-dialog-find-answers"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    const QRect shown = dialog->frameGeometry();
    const QRect frame = window.frameGeometry();
    // Halving odd sizes on whole pixels can cost one, hence the tolerance of 1.
    EXPECT_LE(std::abs(shown.center().x() - frame.center().x()), 1) << shown.x();
    EXPECT_LE(std::abs(shown.center().y() - frame.center().y()), 1) << shown.y();
    dialog->reject();
    EXPECT_TRUE(task.endsWithin());
  }
}

TEST(HelpScreenshotDialogTest, AMissingPictureLeavesItsAreaEmptyAndShowsCaptionAndLegend) {
  HelpScreenshot shot = screenshotWithId("find-answers");
  // Only the id is changed, to one without a picture; the marks, caption and size stay those of a
  // real screenshot.
  shot.id = "no-such-picture";
  OpenDialog open(shot);
  ASSERT_TRUE(open.dialog && open.picture);
  QApplication::processEvents();
  EXPECT_FALSE(open.picture->hasPicture());
  EXPECT_GT(open.picture->height(), 0);
  const auto* caption = open.dialog->findChild<QLabel*>(QStringLiteral("help-faq-example-caption-no-such-picture"));
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->isVisible());
  EXPECT_EQ(caption->text().toStdString(), shot.caption);
  for (int i = 0; i < 4; ++i) {
    const auto* entry = open.dialog->findChild<QWidget*>(QStringLiteral("help-faq-example-legend-%1").arg(i));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
  }
  // Drawing it does not fail either.
  EXPECT_FALSE(open.dialog->grab().isNull());
  open.dialog->reject();
  EXPECT_TRUE(open.task.endsWithin());
}

}  // namespace
}  // namespace kestrova::ui
