/*
 * Checks the wheel filter against real controls on a scrollable page. controlKinds() supplies
 * factories, place() builds one control on a fresh page with the focus elsewhere, and turnWheel()
 * sends it one notch. The tests then compare the control's state as text before and after,
 * together with the page's scroll position. One test leaves the focus elsewhere, one gives it to
 * the control, and the last asks takesWheelAsValueChange() directly.
 */
#include "ui/controls/wheel_needs_focus.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/date_picker_field.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/range_slider.h"
#include "ui/controls/segmented_switch.h"
#include "ui/controls/text_controller.h"

namespace kestrova::ui {
namespace {

// One kind of control: what it is built as, where the wheel turns over it, and what it shows
// (with every choice it reported) as text.
struct Built {
  QWidget* control;
  // The widget that takes the keyboard focus; for a composite field this is an inner part, not
  // `control` itself.
  QWidget* focusTarget;
  // Reads the live widgets through plain pointers, so it must not be called after the next
  // place(), which deletes the page they belong to.
  std::function<QString()> state;
};

struct ControlKind {
  std::string name;
  std::function<Built(QWidget* parent)> build;
  // Whether the wheel edits it once it has the focus.
  bool wheelEditsFocused;
};

// The entries hold factories only; no widget exists until build() runs, and each run makes a new
// one under the given parent.
std::vector<ControlKind> controlKinds() {
  return {
      {"a drop-down",
       [](QWidget* parent) {
         // Shared by the callback and the state reader, since both outlive this factory call.
         // Reports follow the bar in the state, so a report shows up as a change even if the
         // displayed text stays the same; -1 stands for a report without a value.
         auto chosen = std::make_shared<QStringList>();
         auto* dropdown = new ChoiceDropdown<int>(
             QStringLiteral("Month"),
             [chosen](const std::optional<int>& month) { chosen->append(QString::number(month.value_or(-1))); },
             parent);
         dropdown->setEntries({{1, "January"}, {2, "February"}, {3, "March"}, {4, "April"}});
         // March has entries on both sides, so a notch has somewhere to go. At the end of the
         // list, an unchanged value would prove nothing.
         dropdown->setValue(3);
         return Built{dropdown, dropdown,
                      [dropdown, chosen] { return dropdown->currentText() + "|" + chosen->join(','); }};
       },
       true},
      {"a year drop-down field",
       [](QWidget* parent) {
         auto chosen = std::make_shared<QStringList>();
         auto* field = new BoundedIntegerDropdownField(
             {.key = "retirement-year",
              .value = 2040,
              .minValue = 2030,
              .maxValue = 2050,
              .labelText = "Retirement year",
              .onChanged =
                  [chosen](std::optional<int64_t> year) { chosen->append(QString::number(year.value_or(-1))); }},
             parent);
         // The wheel turns over the whole field, but the focus goes to the drop-down inside it.
         return Built{field, field->dropdown(),
                      [field, chosen] { return field->dropdown()->currentText() + "|" + chosen->join(','); }};
       },
       true},
      {"a spin box",
       [](QWidget* parent) {
         auto* box = new QSpinBox(parent);
         box->setRange(0, 100);
         box->setValue(50);
         return Built{box, box, [box] { return QString::number(box->value()); }};
       },
       true},
      {"a slider",
       [](QWidget* parent) {
         auto* slider = new QSlider(Qt::Horizontal, parent);
         slider->setRange(0, 100);
         slider->setValue(50);
         return Built{slider, slider, [slider] { return QString::number(slider->value()); }};
       },
       true},
      {"a range slider",
       [](QWidget* parent) {
         auto* slider = new RangeSlider({}, parent);
         slider->setBounds(2030, 2050);
         slider->setValues(2035, 2045);
         // Both ends are in the state, so a move of either one is noticed.
         return Built{slider, slider,
                      [slider] { return QString::number(slider->low()) + "-" + QString::number(slider->high()); }};
       },
       false},
      {"a segmented switch",
       [](QWidget* parent) {
         // The callback is empty, which choose() allows for by testing it before the call.
         auto* toggle = new SegmentedSwitch(QStringLiteral("start-date-mode"), QStringLiteral("Start date"),
                                            {{"on-date", "On date"}, {"at-retirement", "At retirement"}}, {}, parent);
         toggle->setSelected(0);
         return Built{toggle, toggle->segment(0), [toggle] { return QString::number(toggle->selected()); }};
       },
       false},
      {"a date field",
       [](QWidget* parent) {
         auto* field = new DatePickerField({.key = "start-date", .label = "Date", .valueText = "2040-03-01"}, parent);
         return Built{field, field->box(), [field] { return field->valueText(); }};
       },
       false},
      {"a money field",
       [](QWidget* parent) {
         // A child of the page's content, so it is deleted with the page. The state reads this
         // text and not the field's display, because this is what a form would save.
         auto* controller = new TextController(QStringLiteral("1500"), parent);
         auto* field = new MoneyTextField(controller, {.label = "Amount"}, parent);
         return Built{field, field, [controller] { return controller->text(); }};
       },
       false},
      {"a percentage field",
       [](QWidget* parent) {
         auto* controller = new TextController(QStringLiteral("4.5"), parent);
         auto* field = new PercentageTextField(controller, {.label = "Rate"}, parent);
         return Built{field, field, [controller] { return controller->text(); }};
       },
       false},
  };
}

// A page taller than its window with the control near its top, as a form on a scrolled page.
class WheelOverControlTest : public ::testing::Test {
 protected:
  // Has to run before the controls are built, because the filter replaces their wheel focus policy
  // when they are polished. Repeating it for each test is harmless: the call returns early once
  // the application has the filter.
  void SetUp() override { keepWheelForFocusedValues(*qApp); }

  Built place(const ControlKind& kind) {
    page_ = std::make_unique<QScrollArea>();
    page_->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // Where the user was typing: the window's first field takes the focus as it opens.
    auto* elsewhere = new QLineEdit(content);
    layout->addWidget(elsewhere);
    Built built = kind.build(content);
    layout->addWidget(built.control);
    auto* after = new QWidget(content);
    // Far taller than the 300-pixel window, so the page has room to scroll down.
    after->setFixedHeight(1500);
    layout->addWidget(after);
    page_->setWidget(content);
    page_->resize(400, 300);
    page_->show();
    page_->activateWindow();
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    // Set again after showing, so each control starts without the focus whatever the window chose
    // on opening.
    elsewhere->setFocus();
    return built;
  }

  // One notch down over the middle of `over`, spontaneous as from the display so that Qt's own
  // handling (focus on wheel, travel up to the parents) takes part.
  static void turnWheel(QWidget* over) {
    const QPoint centre = over->rect().center();
    // Aims at the child under the pointer, as real delivery does; for a composite control that is
    // an inner widget, and the filter has to find the control from there.
    QWidget* under = over->childAt(centre);
    if (!under) under = over;
    const QPointF global = over->mapToGlobal(QPointF(centre));
    QWheelEvent turn(under->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    // Calls notify() directly, because sendEvent() would clear the spontaneous mark set above.
    qApp->notify(under, &turn);
  }

  int scrolled() const { return page_->verticalScrollBar()->value(); }

  std::unique_ptr<QScrollArea> page_;
};

TEST_F(WheelOverControlTest, WithoutTheFocusTheValueStaysAndThePageScrolls) {
  for (const ControlKind& kind : controlKinds()) {
    SCOPED_TRACE(kind.name);
    const Built built = place(kind);
    // Taken after place(), so anything reported while the control was set up is part of the
    // baseline.
    const std::string before = built.state().toStdString();
    turnWheel(built.control);
    EXPECT_EQ(built.state().toStdString(), before);
    EXPECT_GT(scrolled(), 0);
    // Checks the descendants too, since a composite control would hold the focus in an inner
    // widget.
    EXPECT_FALSE(built.control->isAncestorOf(QApplication::focusWidget()) ||
                 built.control == QApplication::focusWidget());
  }
}

TEST_F(WheelOverControlTest, WithTheFocusTheWheelStillEditsAndThePageStays) {
  for (const ControlKind& kind : controlKinds()) {
    // The other kinds have no wheel editing to keep, so a changed value can't be expected of them.
    if (!kind.wheelEditsFocused) continue;
    SCOPED_TRACE(kind.name);
    const Built built = place(kind);
    built.focusTarget->setFocus(Qt::TabFocusReason);
    // Fatal, because without the focus the filter would rightly scroll the page and the checks
    // below would fail for a misleading reason.
    ASSERT_TRUE(built.focusTarget->hasFocus());
    const std::string before = built.state().toStdString();
    turnWheel(built.control);
    // For example, the spin box goes from 50 to 49 on one notch down.
    EXPECT_NE(built.state().toStdString(), before);
    EXPECT_EQ(scrolled(), 0);
  }
}

TEST(WheelNeedsFocusTest, OnlyValueControlsTakeTheWheelAsAChange) {
  QScrollArea page;
  QSlider slider;
  QSpinBox box;
  ChoiceDropdown<int> dropdown(QStringLiteral("Month"), {});
  EXPECT_TRUE(takesWheelAsValueChange(slider));
  EXPECT_TRUE(takesWheelAsValueChange(box));
  EXPECT_TRUE(takesWheelAsValueChange(dropdown));
  // A scroll bar is also a QAbstractSlider, so this guards its exception: counted as a value
  // control, it would lose the wheel whenever it lacked the focus.
  EXPECT_FALSE(takesWheelAsValueChange(*page.verticalScrollBar()));
  EXPECT_FALSE(takesWheelAsValueChange(page));
}

}  // namespace
}  // namespace kestrova::ui
