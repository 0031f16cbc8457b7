// The mouse wheel and the keyboard focus on the pages with forms, at 800 × 600 as a couple
// uses them: the wheel turned over any drop-down, spin box or slider that the user is not
// editing scrolls the page and changes nothing; opening a Plan Settings section by its button
// puts the focus into what opened and leaves the page where it was.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "engine/state/income.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "ui/controls/app_card.h"

namespace kestrova::runner::journeys {
namespace {

// The climb starts at the parent, so a scroll area passed in is not its own page, and with nested
// areas the innermost one wins. Null means the widget sits on no scrolling page, which is how
// valueControls leaves it out.
QScrollArea* pageAround(QWidget* widget) {
  for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
    if (auto* page = qobject_cast<QScrollArea*>(at)) return page;
  }
  return nullptr;
}

// A scroll bar is a QAbstractSlider too, but the wheel is meant to move it, so it must not count
// as a value control.
bool changesOnTheWheel(QWidget* widget) {
  return qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
         (qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget));
}

// The drop-downs, spin boxes and sliders showing on the window's scrolling pages.
std::vector<QPointer<QWidget>> valueControls(Journey& user) {
  // Guarded pointers, because turning the wheel runs the event loop and a page may rebuild its
  // controls meanwhile; a destroyed one then reads as null instead of dangling.
  std::vector<QPointer<QWidget>> found;
  for (QWidget* widget : user.window().findChildren<QWidget*>()) {
    if (widget->isVisible() && widget->isEnabled() && changesOnTheWheel(widget) && pageAround(widget)) {
      found.emplace_back(widget);
    }
  }
  return found;
}

// What every value control on the window shows, and the plan's draft.
QStringList shownValues(Journey& user) {
  QStringList values;
  // Hidden controls are read as well, so a change in a folded or covered one still shows. The
  // lists compare by position, so a control that appears or goes between two calls also makes them
  // differ.
  for (QWidget* widget : user.window().findChildren<QWidget*>()) {
    if (auto* dropdown = qobject_cast<QComboBox*>(widget)) values << dropdown->currentText();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(widget)) values << box->text();
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget); slider && !qobject_cast<QScrollBar*>(widget)) {
      values << QString::number(slider->value());
    }
  }
  return values;
}

// Turns the wheel one notch over each value control on the page, none of them focused: nothing
// changes and the page scrolls. Returns how many controls it turned the wheel over.
int wheelOverEveryValueControl(Journey& user, const QString& page) {
  // A focused control is one being edited, where the wheel may rightly change the value, so the
  // focus is dropped before the first turn.
  if (QWidget* focused = user.window().focusWidget()) focused->clearFocus();
  // Stays null while no plan is selected, and the draft check at the end is then skipped.
  const engine::FinancialPlanPtr draft =
      user.state().read(app::effectiveSelectedPlanIdProvider) ? openDraft(user) : nullptr;
  int turned = 0;
  for (const QPointer<QWidget>& control : valueControls(user)) {
    // An earlier turn may have destroyed or hidden this control; it is skipped and not counted.
    if (!control || !control->isVisible()) continue;
    SCOPED_TRACE((page + QStringLiteral(": ") + control->objectName() + QStringLiteral(" ") + control->accessibleName())
                     .toStdString());
    // Near the top of the page, clear of messages at the bottom of the window.
    QScrollArea* area = pageAround(control);
    QScrollBar* bar = area->verticalScrollBar();
    // Adds the control's distance from the wanted spot, a quarter down the viewport. With the bar
    // at 100, the control at y 500 and a viewport 400 high, the bar goes to 100 + 500 - 100 = 500,
    // which leaves the control at y 100.
    bar->setValue(bar->value() + control->mapTo(area->viewport(), QPoint()).y() - area->viewport()->height() / 4);
    Journey::pause(50);
    // Read back rather than taken from the sum above, since setValue keeps to the bar's range and
    // a control near either end of the page stops short of the wanted spot.
    const int before = bar->value();
    // A positive notch scrolls down, which does nothing at the end of the page, so there the wheel
    // turns up instead: with a maximum of 300, a bar at 120 gets 1 and a bar at 300 gets -1.
    const int notches = before < bar->maximum() ? 1 : -1;
    // The widget under the control's centre may be a part of it, such as a spin box's line edit,
    // so a descendant counts too. Anything else lying there would take the wheel in its place.
    user.waitUntil(
        [&] {
          QWidget* under = QApplication::widgetAt(control->mapToGlobal(control->rect().center()));
          return under && (under == control || control->isAncestorOf(under));
        },
        QStringLiteral("the control clear of any message"));
    const QStringList values = shownValues(user);
    user.wheel(control, notches);
    EXPECT_EQ(shownValues(user), values);
    // A page that fits its viewport has nothing to scroll, so only the unchanged values are
    // checked there.
    if (bar->maximum() > 0) {
      EXPECT_NE(bar->value(), before);
    }
    // The wheel must not hand over the focus either, or the next notch would count as editing. The
    // focus may sit in an inner part of the control, hence the ancestor check.
    EXPECT_FALSE(control &&
                 (control == user.window().focusWidget() || control->isAncestorOf(user.window().focusWidget())));
    ++turned;
  }
  if (draft) {
    EXPECT_EQ(openDraft(user), draft) << page.toStdString();
  }
  return turned;
}

// The section must be folded when this is called, as only then does its button read "Show".
// Waiting for "Hide" makes sure it is open before the caller looks for its controls.
void openSection(Journey& user, const QString& title) {
  user.press(QStringLiteral("Show ") + title);
  user.waitFor(QStringLiteral("Hide ") + title);
}

TEST(WheelAndFocusJourney, TheWheelOverAFieldNotBeingEditedScrollsEveryPageAndChangesNothing) {
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow({800, 600});
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));

  user.press(QStringLiteral("Plan Settings"));
  user.waitFor(QStringLiteral("Roth Conversion Strategies"));
  // Controls in a folded section are not visible, and valueControls would pass over them.
  for (const QString& section : {QStringLiteral("Social Security"), QStringLiteral("Cash management · Cash range")}) {
    openSection(user, section);
  }
  // The lower bound keeps the test from passing on a page where the loop found no controls to turn
  // over.
  EXPECT_GT(wheelOverEveryValueControl(user, QStringLiteral("Plan Settings")), 3);

  user.press(QStringLiteral("Simulation"));
  user.waitFor(QStringLiteral("Run simulation"));
  wheelOverEveryValueControl(user, QStringLiteral("Simulation"));

  user.press(QStringLiteral("Settings"));
  user.waitFor(QStringLiteral("Household & tax profile"));
  EXPECT_GT(wheelOverEveryValueControl(user, QStringLiteral("Settings")), 0);
  user.press(QStringLiteral("Preferences"));
  wheelOverEveryValueControl(user, QStringLiteral("Preferences"));

  user.press(QStringLiteral("Find Answers"));
  user.waitFor(QStringLiteral("What do you want to know?"));
  wheelOverEveryValueControl(user, QStringLiteral("Find Answers"));

  EXPECT_FALSE(openPlanIsDirty(user));
  EXPECT_EQ(user.errorLog(), QString());
}

TEST(WheelAndFocusJourney, OpeningAPlanSettingsSectionPutsTheFocusInItAndKeepsThePlace) {
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow({800, 600});
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Plan Settings"));
  user.waitFor(QStringLiteral("Roth Conversion Strategies"));
  // The plan's name serves as the witness: a key typed while the focus is in the wrong place could
  // end up in it.
  const std::string name = openDraft(user)->name;
  auto* planName = user.window().findChild<QLineEdit*>(QStringLiteral("plan-name-field"));
  ASSERT_NE(planName, nullptr);

  for (const QString& section : {QStringLiteral("Social Security"), QStringLiteral("Withdrawal Policy"),
                                 QStringLiteral("Cash management · Cash range")}) {
    SCOPED_TRACE(section.toStdString());
    QWidget* show = user.waitFor<QWidget>(QStringLiteral("Show ") + section);
    QScrollArea* page = pageAround(show);
    page->ensureWidgetVisible(show, 0, page->viewport()->height() / 2);
    Journey::pause(50);
    auto* opened = qobject_cast<ui::CollapsibleSection*>(show->parentWidget());
    while (show && !opened) opened = qobject_cast<ui::CollapsibleSection*>((show = show->parentWidget()));
    ASSERT_NE(opened, nullptr);
    // The climb to the section may have moved `show` off the button, so the button is looked up
    // again before the click.
    show = user.waitFor<QWidget>(QStringLiteral("Show ") + section);
    // Measured against the viewport, so both a scroll of the page and a shift in its layout would
    // show as a different place.
    const int placeBefore = opened->mapTo(page->viewport(), QPoint()).y();
    user.click(show);
    QWidget* hide = user.waitFor<QWidget>(QStringLiteral("Hide ") + section);
    user.waitUntil([&] { return user.window().focusWidget() != nullptr; }, QStringLiteral("a focused field"));
    QWidget* focused = user.window().focusWidget();
    EXPECT_NE(focused, planName);
    EXPECT_NE(focused, hide) << "the focus stays on the header instead of a field of the section";
    EXPECT_TRUE(hide->parentWidget() && hide->window() == focused->window());
    // The card is the nearest widget, from the header button upwards, whose "card" property is
    // true; the focus has to land inside that same card.
    QWidget* card = hide;
    while (card && !card->property("card").toBool()) card = card->parentWidget();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isAncestorOf(focused)) << focused->objectName().toStdString();
    EXPECT_EQ(opened->mapTo(page->viewport(), QPoint()).y(), placeBefore);
    // A real keystroke shows where input goes: had the focus stayed in the plan's name, the 9
    // would appear in the field or the draft.
    user.type(QStringLiteral("9"));
    EXPECT_EQ(openDraft(user)->name, name);
    EXPECT_EQ(planName->text().toStdString(), name);
  }

  const size_t strategies = openDraft(user)->rothConversionStrategies.size();
  user.click(user.window().findChild<QWidget*>(QStringLiteral("add-roth-conversion-strategy")));
  user.waitUntil([&] { return openDraft(user)->rothConversionStrategies.size() == strategies + 1; },
                 QStringLiteral("the new strategy in the draft"));
  // The new strategy is taken from the end of the list, and its id is part of the form's object
  // name.
  const QString id = QString::fromStdString(openDraft(user)->rothConversionStrategies.back()->strategyId);
  user.waitUntil(
      [&] {
        // Looked up again on each try, since the form may be built only after the draft holds the
        // strategy.
        QWidget* form = user.window().findChild<QWidget*>(QStringLiteral("inline-roth-editor-") + id);
        return form && form->isAncestorOf(user.window().focusWidget());
      },
      QStringLiteral("the focus in the new strategy's form"));
  EXPECT_EQ(openDraft(user)->name, name);
  EXPECT_EQ(user.errorLog(), QString());
}

// An item dialog opens in its first field and Tab follows the form; a start date is typed into
// the picker that opens beside its field, and the income starts on that day.
TEST(WheelAndFocusJourney, AnItemDialogOpensInItsFirstFieldAndTakesATypedDate) {
  Journey user(journeyDesktop());
  user.start();
  user.resizeWindow({800, 600});
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Income & Expenses"));
  user.waitFor(QStringLiteral("Income sources"));
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-incomes-add")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Add Income")); }, QStringLiteral("the income dialog"));
  auto* name = user.waitFor<QLineEdit>(QStringLiteral("Name"));
  user.waitUntil([&] { return name->hasFocus(); }, QStringLiteral("the focus in the name"));
  user.type(QStringLiteral("Consulting"));
  user.key(Qt::Key_Tab);
  QWidget* afterName = user.top()->focusWidget();
  ASSERT_NE(afterName, nullptr);
  EXPECT_NE(afterName->objectName(), QStringLiteral("plan-item-editor-close"));
  // The sum of x and y stands in for reading order. With the name at (20, 100), a field below at
  // (20, 160) gives 180 against 120, and one to the right at (300, 100) gives 400.
  EXPECT_GT(afterName->mapTo(user.top(), QPoint()).y() + afterName->mapTo(user.top(), QPoint()).x(),
            name->mapTo(user.top(), QPoint()).y() + name->mapTo(user.top(), QPoint()).x())
      << "Tab goes on past the name, as the form reads";
  user.click(user.waitFor<QLineEdit>(QStringLiteral("Bi-Weekly amount")));
  user.retype(QStringLiteral("1000"));

  QWidget* startDate = user.top()->findChild<QWidget*>(QStringLiteral("Start date-picker"));
  ASSERT_NE(startDate, nullptr);
  user.click(startDate);
  auto* typed = user.waitFor<QLineEdit>(QStringLiteral("Date"));
  user.waitUntil([&] { return typed->hasFocus(); }, QStringLiteral("the focus in the typed date"));
  // Both rectangles are in screen coordinates, as the picker is a window of its own. The picker
  // has to lie wholly below or wholly above the field: a field from 300 to 339 needs a picker that
  // starts at 339 or later, or ends by 300.
  const QRect field(startDate->mapToGlobal(QPoint()), startDate->size());
  const QRect picker = typed->window()->frameGeometry();
  EXPECT_TRUE(picker.top() >= field.bottom() || picker.bottom() <= field.top()) << "beside the field, not over it";
  user.retype(QStringLiteral("2031-07-01"));
  user.key(Qt::Key_Return);
  // The field must hold the date before the save, or the income could be stored without it.
  user.waitUntil([&] { return startDate->property("text").toString() == QStringLiteral("2031-07-01"); },
                 QStringLiteral("the typed start date in the field"));
  saveItem(user, QStringLiteral("Income saved."));
  const engine::IncomePtr added = openDraft(user)->incomes.back();
  EXPECT_EQ(added->name, "Consulting");
  // Stops the test here when the date is missing, since the lines below dereference it.
  ASSERT_TRUE(added->startDate.has_value());
  EXPECT_EQ(added->startDate->year(), 2031);
  EXPECT_EQ(added->startDate->month(), 7);
  EXPECT_EQ(added->startDate->day(), 1);
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
