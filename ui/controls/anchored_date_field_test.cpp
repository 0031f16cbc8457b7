/*
 * Drives the date field through its real widgets and checks both what it reports and what it then
 * shows. Host plays the owner: it records each report and, unless told otherwise, stores it and
 * hands it back through setInput, so a test can follow a full round from click to redisplay.
 * Widgets are found by object name, which makes those names part of what is tested. Expected dates
 * rest on two members' default retirement months and on a plan running from 2025 to 2065.
 */
#include "ui/controls/anchored_date_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "engine/base/errors.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;
using engine::RetirementAnchor;
using engine::UserProfile;

// Ana (born March 1970) retires by default in March 2035, Ben (November 1975) in November 2040.
const UserProfile ana{.id = "ana", .name = "Ana", .birthYear = 1970, .birthMonth = 3};
const UserProfile ben{.id = "ben", .name = "Ben", .birthYear = 1975, .birthMonth = 11};
// No primary member is named here, so a test that needs one sets it on its own copy of the input.
const engine::UserAccountContext couple{.users = {ana, ben}};

// The period has to contain the retirement dates used below; the latest one expected from a link
// is March 2041.
engine::FinancialPlanPtr plan() {
  return std::make_shared<const engine::FinancialPlan>(
      engine::FinancialPlan::empty("plan", "Plan", DateTime::utc(2025, 1, 1), DateTime::utc(2065, 12, 31)));
}

// One call of the field's callback. Comparing whole values checks the date and the link together,
// including that one of them is absent.
struct Change {
  std::optional<DateTime> date;
  std::optional<RetirementAnchor> anchor;
  bool operator==(const Change&) const = default;
};

// Lets GoogleTest print a readable date and link when a comparison fails, for example "2033-03-01,
// ana -24".
std::ostream& operator<<(std::ostream& out, const Change& change) {
  out << (change.date ? engine::dateText(*change.date) : "no date") << ", ";
  return out << (change.anchor ? change.anchor->userId + " " + std::to_string(change.anchor->monthsOffset) : "no link");
}

// A start-date field in a window, with a host that stores what the field reports and hands it
// back, as the item forms do.
struct Host {
  // With echo off the report is recorded but the field gets no new input, as with an owner that
  // refuses the change.
  explicit Host(AnchoredDateField::Input start, bool echo = true) : input(std::move(start)) {
    // The window is the field's parent and deletes it, so Host keeps a plain pointer.
    field = new AnchoredDateField(
        QStringLiteral("Start date"), input,
        [this, echo](std::optional<DateTime> date, std::optional<RetirementAnchor> anchor) {
          changes.push_back({date, anchor});
          if (!echo) return;
          input.date = date;
          input.anchor = anchor;
          // Calls back into the field while its own callback is still running, so these tests also
          // cover an update that arrives in the middle of an action.
          field->setInput(input);
        },
        &window,
        [this](std::string_view context, const std::exception_ptr& error) {
          try {
            // Rethrowing is the way to reach the message inside an exception_ptr.
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            reports.push_back(std::string(context) + ": " + e.what());
          }
        });
    window.resize(520, 400);
    window.show();
    // Lets the pending show and layout events run before a test looks at the parts.
    QApplication::processEvents();
  }

  template <typename T = QWidget>
  T* part(const char* suffix) const {
    return window.findChild<T*>(QStringLiteral("Start date-") + suffix);
  }
  // Asks for visibility relative to the window, so a part inside a hidden container counts as
  // hidden even though it was not hidden itself.
  bool shown(const char* suffix) const { return part(suffix)->isVisibleTo(&window); }
  QString resolvedText() const { return part<DerivedValue>("resolved")->value(); }
  std::optional<QString> problem() const { return part<DerivedValue>("resolved")->note(); }
  // Picks an entry by value, as a user would from the list. A value that is not listed changes
  // nothing, so the checks that follow must notice. The entries are asked for again on each pass
  // because the echo can replace them in the meantime.
  template <typename T>
  void choose(const char* suffix, const T& value) {
    auto* dropdown = part<ChoiceDropdown<T>>(suffix);
    for (size_t i = 0; i < dropdown->entries().size(); ++i) {
      if (dropdown->entries()[i].value == value) dropdown->choose(static_cast<int>(i));
    }
  }

  QWidget window;
  AnchoredDateField::Input input;
  AnchoredDateField* field;
  std::vector<Change> changes;
  std::vector<std::string> reports;
};

// Passing no anchor gives a field in fixed-date mode with the couple still available for linking.
AnchoredDateField::Input linked(std::optional<RetirementAnchor> anchor, std::optional<DateTime> date = std::nullopt) {
  return {.date = date, .anchor = std::move(anchor), .plan = plan(), .userContext = couple};
}

TEST(AnchoredDateFieldTest, WithoutALinkItShowsTheFixedDate) {
  Host empty(linked(std::nullopt));
  EXPECT_TRUE(empty.part<QPushButton>("mode-onDate")->isChecked());
  EXPECT_TRUE(empty.shown("picker"));
  EXPECT_FALSE(empty.shown("retirement-user"));
  EXPECT_EQ(empty.part<DateFieldBox>("picker")->text(), "Not set");
  EXPECT_FALSE(empty.shown("clear"));
  EXPECT_FALSE(empty.shown("no-users"));

  Host dated(linked(std::nullopt, DateTime::utc(2031, 7, 1)));
  EXPECT_EQ(dated.part<DateFieldBox>("picker")->text(), "2031-07-01");
  ASSERT_TRUE(dated.shown("clear"));
  dated.part<QToolButton>("clear")->click();
  // One report with neither date nor link, which is how clearing is expressed.
  EXPECT_EQ(dated.changes, (std::vector<Change>{{}}));
  EXPECT_FALSE(dated.shown("clear"));
}

// Covers the order in which a member is chosen for a new link. "zoe" is not in the household, so
// that preference has to be skipped instead of producing a link that cannot resolve.
TEST(AnchoredDateFieldTest, LinkingPicksThePreferredMemberAtRetirement) {
  struct Case {
    std::string name;
    std::optional<std::string> preferred;
    std::optional<std::string> primary;
    Change expected;
  };
  const std::vector<Case> cases{
      {"the row's owner first", "ben", "ana", {DateTime::utc(2040, 11, 1), RetirementAnchor{"ben", 0}}},
      {"then the primary member", "zoe", "ben", {DateTime::utc(2040, 11, 1), RetirementAnchor{"ben", 0}}},
      {"then the first member", std::nullopt, std::nullopt, {DateTime::utc(2035, 3, 1), RetirementAnchor{"ana", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto input = linked(std::nullopt);
    input.preferredUserId = c.preferred;
    input.userContext->primaryUserId = c.primary;
    Host host(input);
    host.part<QPushButton>("mode-atRetirement")->click();
    EXPECT_EQ(host.changes, std::vector<Change>{c.expected});
    // From here on the checks depend on the echo: the switch, the timing and the resolved date
    // come from the input handed back, not from the click.
    EXPECT_TRUE(host.part<QPushButton>("mode-atRetirement")->isChecked());
    EXPECT_EQ(host.part<ChoiceDropdown<RetirementRelation>>("retirement-relation")->value(), RetirementRelation::at);
    EXPECT_FALSE(host.shown("retirement-months"));
    EXPECT_EQ(host.resolvedText().toStdString(), engine::dateText(*c.expected.date));
    EXPECT_FALSE(host.problem());
  }
}

// Offsets are signed but the months list is not, so each change of timing must carry the distance
// over and set the sign anew. From 0 there is no distance to carry, and one month is used.
TEST(AnchoredDateFieldTest, TimingAndMonthsKeepTheSignOfTheRelation) {
  struct Case {
    std::string name;
    int64_t offset;
    RetirementRelation chosen;
    int64_t expected;
  };
  const std::vector<Case> cases{
      {"Before from at retirement is one month before", 0, RetirementRelation::before, -1},
      {"After from at retirement is one month after", 0, RetirementRelation::after, 1},
      {"After from six months before", -6, RetirementRelation::after, 6},
      {"Before from six months after", 6, RetirementRelation::before, -6},
      {"At from six months after", 6, RetirementRelation::at, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host(linked(RetirementAnchor{"ana", c.offset}));
    host.choose("retirement-relation", c.chosen);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].anchor, (RetirementAnchor{"ana", c.expected}));
    // The host has echoed the new link by now, so the months list should show for every offset
    // except 0.
    EXPECT_EQ(host.shown("retirement-months"), c.expected != 0);
  }

  // Two changes in a row on one host: the second starts from the echoed result of the first. 24
  // months before March 2035 is March 2033; switching to Ben keeps the -24 and counts from
  // November 2040, giving November 2038.
  Host before(linked(RetirementAnchor{"ana", -6}));
  before.choose("retirement-months", int64_t{24});
  EXPECT_EQ(before.changes.back(), (Change{DateTime::utc(2033, 3, 1), RetirementAnchor{"ana", -24}}));
  before.choose("retirement-user", std::string("ben"));
  EXPECT_EQ(before.changes.back(), (Change{DateTime::utc(2038, 11, 1), RetirementAnchor{"ben", -24}}));
}

TEST(AnchoredDateFieldTest, MonthChoicesKeepALongerOffset) {
  Host host(linked(RetirementAnchor{"ana", 72}));
  const auto& entries = host.part<ChoiceDropdown<int64_t>>("retirement-months")->entries();
  // The regular choices 1 to 60 plus the stored 72, which sorts last. Without that extra entry the
  // list could not show the link's own value. March 2035 plus 72 months is March 2041.
  ASSERT_EQ(entries.size(), 61u);
  EXPECT_EQ(entries.front().value, 1);
  EXPECT_EQ(entries[59].value, 60);
  EXPECT_EQ(entries.back().value, 72);
  EXPECT_EQ(host.part<ChoiceDropdown<int64_t>>("retirement-months")->value(), 72);
  EXPECT_EQ(host.resolvedText(), "2041-03-01");
}

TEST(AnchoredDateFieldTest, ALinkThatCannotResolveShowsTheProblemAndReportsEachErrorOnce) {
  // The link names an unknown member while the row still holds an older date. That date must not
  // pass for a resolved one, so the result reads "Not set".
  Host host(linked(RetirementAnchor{"zoe", 0}, DateTime::utc(2030, 1, 1)));
  // Index -1 means no selection: the first member must not appear to be the linked one.
  EXPECT_EQ(host.part<ChoiceDropdown<std::string>>("retirement-user")->currentIndex(), -1);
  EXPECT_EQ(host.resolvedText(), "Not set");
  EXPECT_EQ(host.problem(),
            "Check retirement dates in Plan Settings and ensure linked dates fall within the plan period, with the "
            "start before the end.");
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0],
            "Resolve retirement-linked date: Start date references unknown userId \"zoe\". Add that user to the "
            "active user context or change the anchor.");

  // Updates with the same broken link log nothing more; another broken link is logged once.
  host.field->setInput(host.input);
  // The offset differs but the message names just the user, so it is the same text as before and
  // is not reported again.
  host.field->setInput(linked(RetirementAnchor{"zoe", 3}, DateTime::utc(2030, 1, 1)));
  EXPECT_EQ(host.reports.size(), 1u);
  // A different name makes a different message, which brings the total to two; the repeat on the
  // next line adds none.
  host.field->setInput(linked(RetirementAnchor{"max", 0}, DateTime::utc(2030, 1, 1)));
  host.field->setInput(linked(RetirementAnchor{"max", 0}, DateTime::utc(2030, 1, 1)));
  EXPECT_EQ(host.reports.size(), 2u);

  // A change keeps the current date beside the link.
  host.choose("retirement-relation", RetirementRelation::after);
  // The new link cannot resolve either, so the row's date of 2030-01-01 goes out unchanged. The
  // offset goes from 0 to 1 because "after" needs at least one month.
  EXPECT_EQ(host.changes.back(), (Change{DateTime::utc(2030, 1, 1), RetirementAnchor{"max", 1}}));
}

TEST(AnchoredDateFieldTest, BackToOnDateTheResolvedDateBecomesTheFixedDate) {
  // Four months before Ben's retirement in November 2040.
  Host host(linked(RetirementAnchor{"ben", -4}, DateTime::utc(2020, 1, 1)));
  EXPECT_EQ(host.resolvedText(), "2040-07-01");
  host.part<QPushButton>("mode-onDate")->click();
  EXPECT_EQ(host.changes, (std::vector<Change>{{DateTime::utc(2040, 7, 1), std::nullopt}}));
  EXPECT_EQ(host.part<DateFieldBox>("picker")->text(), "2040-07-01");

  // Choosing the mode already shown reports nothing.
  host.part<QPushButton>("mode-onDate")->click();
  EXPECT_EQ(host.changes.size(), 1u);
}

// Without an echo the click is reported, yet the switch must go on showing "On date", since the
// input still has no link.
TEST(AnchoredDateFieldTest, TheHostDecidesWhatIsShown) {
  Host host(linked(std::nullopt), /*echo=*/false);
  host.part<QPushButton>("mode-atRetirement")->click();
  EXPECT_EQ(host.changes.size(), 1u);
  EXPECT_TRUE(host.part<QPushButton>("mode-onDate")->isChecked());
  EXPECT_FALSE(host.part<QPushButton>("mode-atRetirement")->isChecked());
}

TEST(AnchoredDateFieldTest, WithoutMembersNothingCanBeLinked) {
  auto input = linked(std::nullopt);
  // Removes the whole context rather than emptying its user list, so the path without any
  // household is the one tested.
  input.userContext = std::nullopt;
  Host host(input);
  EXPECT_TRUE(host.shown("no-users"));
  EXPECT_EQ(host.part<QLabel>("no-users")->text(), "Add a user in Settings before linking dates to retirement.");
  host.part<QPushButton>("mode-atRetirement")->click();
  // With no member to link to, the click must not produce a report with an incomplete link.
  EXPECT_TRUE(host.changes.empty());
  EXPECT_TRUE(host.part<QPushButton>("mode-onDate")->isChecked());
}

// Each case also changes the calendar and then rejects the dialog, to show that a selection counts
// only once it is confirmed.
TEST(AnchoredDateFieldTest, ThePickerOpensAtThePlanStartWhenNoDateIsSet) {
  struct Case {
    std::string name;
    std::optional<DateTime> date;
    QDate initial;
  };
  const std::vector<Case> cases{
      {"no date: the plan's start", std::nullopt, QDate(2025, 1, 1)},
      {"the row's date", DateTime::utc(2031, 7, 1), QDate(2031, 7, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host(linked(std::nullopt, c.date));
    host.part<DateFieldBox>("picker")->click();
    auto* dialog = host.window.findChild<QDialog*>("date-picker-dialog");
    ASSERT_NE(dialog, nullptr);
    auto* calendar = dialog->findChild<QCalendarWidget*>("date-picker-calendar");
    EXPECT_EQ(calendar->selectedDate(), c.initial);
    EXPECT_EQ(calendar->minimumDate(), QDate(1950, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate(2032, 2, 29));
    dialog->reject();
    EXPECT_TRUE(host.changes.empty());
  }

  Host host(linked(std::nullopt));
  host.part<DateFieldBox>("picker")->click();
  auto* dialog = host.window.findChild<QDialog*>("date-picker-dialog");
  // A leap day, which must come back as the same day after the conversion from QDate to DateTime.
  dialog->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2032, 2, 29));
  dialog->accept();
  EXPECT_EQ(host.changes, (std::vector<Change>{{DateTime::utc(2032, 2, 29), std::nullopt}}));
  EXPECT_EQ(host.part<DateFieldBox>("picker")->text(), "2032-02-29");
}

// A date is typed as well as picked: the picker opens beside the field on the field's date with
// its text selected, a typed date moves the calendar and Enter confirms it; text that is no date
// in range cannot be confirmed. The calendar's arrows are named.
TEST(AnchoredDateFieldTest, ADateCanBeTypedIntoThePickerThatOpensBesideTheField) {
  Host host(linked(std::nullopt, DateTime::utc(2031, 7, 1)));
  host.window.show();
  // Positions on screen are compared below, so the window has to be really on display first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
  QApplication::setActiveWindow(&host.window);
  auto* box = host.part<DateFieldBox>("picker");
  box->setFocus(Qt::MouseFocusReason);
  box->click();
  auto* dialog = host.window.findChild<QDialog*>("date-picker-dialog");
  ASSERT_NE(dialog, nullptr);
  auto* typed = dialog->findChild<QLineEdit*>("date-picker-text");
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->text(), "2031-07-01");
  EXPECT_TRUE(typed->hasSelectedText());
  // The field's rectangle is converted to screen coordinates because the dialog's frame geometry
  // is given in those.
  const QRect field(box->mapToGlobal(QPoint()), box->size());
  EXPECT_GT(dialog->frameGeometry().top(), field.bottom()) << "below the field";
  EXPECT_LT(dialog->frameGeometry().top() - field.bottom(), 40);
  EXPECT_EQ(dialog->frameGeometry().left(), field.left());

  auto* calendar = dialog->findChild<QCalendarWidget*>("date-picker-calendar");
  auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
    auto* arrow = calendar->findChild<QToolButton*>(name);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->accessibleName().isEmpty()) << name;
  }
  // The key goes to the text box but moves the calendar, from July to June 2031, and the text
  // follows the calendar.
  QTest::keyClick(typed, Qt::Key_PageUp);
  EXPECT_EQ(calendar->selectedDate(), QDate(2031, 6, 1)) << "Page Up moves the calendar a month back";
  EXPECT_EQ(typed->text(), "2031-06-01");
  typed->selectAll();
  // Month 13 is no date: OK is disabled and the calendar stays on the last valid day instead of
  // jumping elsewhere.
  QTest::keyClicks(typed, "2041-13-01");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(calendar->selectedDate(), QDate(2031, 6, 1));
  typed->selectAll();
  // Single digits are accepted too. The calendar moves, but the text is not rewritten to
  // "2041-02-03", which would disturb someone still typing.
  QTest::keyClicks(typed, "2041-2-3");
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(calendar->selectedDate(), QDate(2041, 2, 3));
  EXPECT_EQ(typed->text(), "2041-2-3") << "the typed text stays as typed";
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(host.changes, (std::vector<Change>{{DateTime::utc(2041, 2, 3), std::nullopt}}));
}

TEST(AnchoredDateFieldTest, AnEchoLeavesFocusAndPartsInPlace) {
  Host host(linked(RetirementAnchor{"ana", -6}));
  auto* months = host.part<ChoiceDropdown<int64_t>>("retirement-months");
  QApplication::setActiveWindow(&host.window);
  months->setFocus();
  host.choose("retirement-months", int64_t{12});
  // The same pointer shows that the dropdown was updated in place. A rebuilt one would lose the
  // keyboard focus checked next.
  EXPECT_EQ(host.part<ChoiceDropdown<int64_t>>("retirement-months"), months);
  EXPECT_TRUE(months->hasFocus());
  EXPECT_EQ(months->value(), 12);
  // An update with identical input must not take the focus away either.
  host.field->setInput(host.input);
  EXPECT_TRUE(months->hasFocus());
}

// Left on the first segment has nowhere to go and reports nothing. Right both moves the focus and
// switches the mode, linking to Ana as the first member.
TEST(AnchoredDateFieldTest, ArrowKeysSwitchTheMode) {
  Host host(linked(std::nullopt, DateTime::utc(2031, 7, 1)));
  QApplication::setActiveWindow(&host.window);
  auto* onDate = host.part<QPushButton>("mode-onDate");
  onDate->setFocus(Qt::TabFocusReason);
  QTest::keyClick(onDate, Qt::Key_Left);
  EXPECT_TRUE(host.changes.empty());
  QTest::keyClick(onDate, Qt::Key_Right);
  EXPECT_EQ(host.changes, (std::vector<Change>{{DateTime::utc(2035, 3, 1), RetirementAnchor{"ana", 0}}}));
  EXPECT_TRUE(host.part<QPushButton>("mode-atRetirement")->hasFocus());
  QTest::keyClick(host.part<QPushButton>("mode-atRetirement"), Qt::Key_Left);
  // Going back gives Ana's retirement date of March 2035, not the 2031 date the test began with,
  // because the link's resolved date replaced it in the echoed input.
  EXPECT_EQ(host.changes.back(), (Change{DateTime::utc(2035, 3, 1), std::nullopt}));
}

TEST(AnchoredDateFieldTest, TabVisitsThePartsInReadingOrder) {
  Host host(linked(RetirementAnchor{"ana", -6}));
  QApplication::setActiveWindow(&host.window);
  host.part("mode-onDate")->setFocus(Qt::TabFocusReason);
  QStringList visited;
  for (int i = 0; i < 5; ++i) {
    // Notes the focused part before pressing Tab, so five rounds give five names starting with the
    // segment focused above. The date picker and its clear button are hidden while a link is set
    // and must not appear among them.
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited,
            QStringList({"Start date-mode-onDate", "Start date-mode-atRetirement", "Start date-retirement-user",
                         "Start date-retirement-relation", "Start date-retirement-months"}));
}

}  // namespace
}  // namespace kestrova::ui
