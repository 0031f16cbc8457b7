/*
 * Checks the drop-downs for bounded integers and for plan owners: which entries they list, what
 * they show and what they report. The value of an integer field belongs to the host: a choice goes
 * out through the callback, but the shown entry changes when the host sets a value, which two
 * tests verify by not answering. Tests that rely on the focus first show and activate a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/plan_owner_dropdown.h"

namespace kestrova::ui {
namespace {

using Numbers = std::vector<int64_t>;

template <typename T>
std::vector<std::optional<T>> values(const ChoiceDropdown<T>& dropdown) {
  std::vector<std::optional<T>> result;
  for (const auto& entry : dropdown.entries()) result.push_back(entry.value);
  return result;
}

// Reads the displayed texts, so an entry without a value appears here as its caption, such as
// "Select".
template <typename T>
QStringList texts(const ChoiceDropdown<T>& dropdown) {
  QStringList result;
  for (int i = 0; i < dropdown.count(); ++i) result << dropdown.itemText(i);
  return result;
}

TEST(BoundedIntegerChoicesTest, TheBoundsAndAKeptValueInTheChosenOrder) {
  struct Case {
    std::string name;
    std::optional<int64_t> value;
    bool keep;
    bool descending;
    Numbers expected;
  };
  // A kept outside value takes its sorted place in the list: 2020 comes first when ascending, 2035
  // first when descending. A value already within 2026 to 2028 adds nothing.
  const std::vector<Case> cases{
      {"a value outside, kept, ascending", 2035, true, false, {2026, 2027, 2028, 2035}},
      {"a value outside, kept, descending", 2035, true, true, {2035, 2028, 2027, 2026}},
      {"a value below, kept, sorted in", 2020, true, false, {2020, 2026, 2027, 2028}},
      {"a value outside, not kept", 2035, false, false, {2026, 2027, 2028}},
      {"a value inside is listed once", 2027, true, false, {2026, 2027, 2028}},
      {"no value", std::nullopt, true, true, {2028, 2027, 2026}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(boundedIntegerChoices(2026, 2028, c.value, c.keep, c.descending), c.expected);
  }
}

TEST(BoundedIntegerDropdownFieldTest, TheEmptyEntryComesFirstAndReportsNoValue) {
  // Declared before the field, whose callback holds a reference to it.
  std::vector<std::optional<int64_t>> chosen;
  BoundedIntegerDropdownField field({.key = "claim-year",
                                     .value = 2030,
                                     .minValue = 2029,
                                     .maxValue = 2031,
                                     .labelText = "Claim year",
                                     .includeEmptyOption = true,
                                     .onChanged = [&](std::optional<int64_t> year) { chosen.push_back(year); }});
  auto* dropdown = field.dropdown();
  EXPECT_EQ(dropdown->objectName(), "claim-year");
  EXPECT_EQ(dropdown->accessibleName(), "Claim year");
  EXPECT_EQ(texts(*dropdown), QStringList({"Select", "2029", "2030", "2031"}));
  EXPECT_EQ(dropdown->currentText(), "2030");
  // Index 0 is "Select" and the years follow from 1, so index 3 is 2031.
  dropdown->choose(0);
  dropdown->choose(3);
  EXPECT_EQ(chosen, (std::vector<std::optional<int64_t>>{std::nullopt, 2031}));
  // The host has not handed back a new value: the drop-down still shows its own.
  EXPECT_EQ(dropdown->currentText(), "2030");
  // No value selects the empty entry, which is listed here because includeEmptyOption is set.
  field.setValue(std::nullopt);
  EXPECT_EQ(dropdown->currentText(), "Select");
}

TEST(BoundedIntegerDropdownFieldTest, UpdatesKeepTheDropDownAndItsFocus) {
  QWidget window;
  auto* field = new BoundedIntegerDropdownField(
      {.value = 2030, .minValue = 2029, .maxValue = 2031, .labelText = "Year", .keepValueOutsideRange = true}, &window);
  window.show();
  QApplication::setActiveWindow(&window);
  auto* dropdown = field->dropdown();
  dropdown->setFocus();
  // 2040 lies outside 2029 to 2031 and is listed because keepValueOutsideRange is set. The new
  // bounds then drop 2029, add 2032 and keep 2040 at the end.
  field->setValue(2040);
  field->setBounds(2030, 2032);
  // The same object shows that the entries changed in place; a newly built drop-down would not
  // have the focus.
  EXPECT_EQ(field->dropdown(), dropdown);
  EXPECT_TRUE(dropdown->hasFocus());
  EXPECT_EQ(texts(*dropdown), QStringList({"2030", "2031", "2032", "2040"}));
  EXPECT_EQ(dropdown->currentText(), "2040");
}

TEST(BoundedIntegerDropdownFieldTest, ArrowKeysChooseAndADisabledFieldTakesNoFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  std::vector<std::optional<int64_t>> chosen;
  auto* enabled = ageDropdownField({.value = 64,
                                    .minValue = 62,
                                    .maxValue = 70,
                                    .labelText = "Claim age",
                                    .onChanged = [&](std::optional<int64_t> age) { chosen.push_back(age); }},
                                   &window);
  auto* disabled = ageDropdownField({.value = 64, .minValue = 62, .maxValue = 70, .enabled = false}, &window);
  layout->addWidget(enabled);
  layout->addWidget(disabled);
  window.show();
  QApplication::setActiveWindow(&window);
  enabled->dropdown()->setFocus();
  // Down moves from 64 to the next entry, 65, and reports it at once. The test does not set the
  // value, so the field goes on showing 64.
  QTest::keyClick(enabled->dropdown(), Qt::Key_Down);
  EXPECT_EQ(chosen, (std::vector<std::optional<int64_t>>{65}));
  EXPECT_EQ(enabled->dropdown()->currentText(), "64");
  // Qt ignores setFocus() on a disabled widget.
  disabled->dropdown()->setFocus();
  EXPECT_FALSE(disabled->dropdown()->hasFocus());
}

TEST(AgeDropdownFieldTest, KeepsAnAgeOutsideTheBounds) {
  // keepValueOutsideRange is left unset here, yet 58 is listed below the minimum of 62. The field
  // has no parent, so the test deletes it.
  auto* field = ageDropdownField({.value = 58, .minValue = 62, .maxValue = 64, .labelText = "Age"});
  EXPECT_EQ(texts(*field->dropdown()), QStringList({"58", "62", "63", "64"}));
  EXPECT_EQ(field->dropdown()->currentText(), "58");
  delete field;
}

const engine::UserProfile ana{.id = "ana", .name = "Ana", .birthYear = 1970};
// Has no name, so the drop-down shows the id.
const engine::UserProfile ben{.id = "ben", .birthYear = 1972};

TEST(PlanOwnerDropdownTest, OffersJointOnlyToTwoOrMoreMembers) {
  struct Case {
    std::string name;
    engine::UserAccountContext household;
    OwnerSelection selection;
    QStringList texts;
    std::optional<OwnerSelection> shown;
  };
  // The entries are the members in household order, then Joint when there are two or more. The
  // selection is normalized before it is shown, so Joint in a household of one shows Ana, and the
  // departed "zoe" gives way to the primary user, Ben.
  const std::vector<Case> cases{
      {"two members", {.users = {ana, ben}}, OwnerSelection::joint(), {"Ana", "ben", "Joint"}, OwnerSelection::joint()},
      {"one member: Joint shows that member",
       {.users = {ana}},
       OwnerSelection::joint(),
       {"Ana"},
       OwnerSelection::of("ana")},
      {"a member who left shows the default owner",
       {.users = {ana, ben}, .primaryUserId = "ben"},
       OwnerSelection::of("zoe"),
       {"Ana", "ben", "Joint"},
       OwnerSelection::of("ben")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* dropdown =
        new PlanOwnerDropdown(PlanOwnerOptions::fromUserContext(&c.household), c.selection, {}, 180, &window);
    window.show();
    EXPECT_TRUE(dropdown->isVisible());
    EXPECT_EQ(dropdown->width(), 180);
    EXPECT_EQ(texts(*dropdown->dropdown()), c.texts);
    EXPECT_EQ(dropdown->dropdown()->value(), c.shown);
  }
}

TEST(PlanOwnerDropdownTest, AnEmptyHouseholdTakesNoSpace) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  const engine::UserAccountContext household{.users = {ana, ben}};
  // Default options have no members, so the drop-down stays hidden even in a shown window;
  // setOptions() then makes it visible without a further show().
  auto* dropdown = new PlanOwnerDropdown({}, OwnerSelection::joint(), {}, 180, &window);
  layout->addWidget(dropdown);
  window.show();
  EXPECT_FALSE(dropdown->isVisible());
  dropdown->setOptions(PlanOwnerOptions::fromUserContext(&household));
  EXPECT_TRUE(dropdown->isVisible());
}

TEST(PlanOwnerDropdownTest, ReportsTheUsersChoice) {
  const engine::UserAccountContext household{.users = {ana, ben}};
  std::vector<OwnerSelection> chosen;
  QWidget window;
  auto* dropdown = new PlanOwnerDropdown(
      PlanOwnerOptions::fromUserContext(&household), OwnerSelection::of("ana"),
      [&](const OwnerSelection& selection) { chosen.push_back(selection); }, 200, &window);
  // The entries are Ana, ben, Joint, so index 2 is Joint and index 1 is Ben. Both are reported as
  // selections, Joint being the one without a user id.
  dropdown->dropdown()->choose(2);
  dropdown->dropdown()->choose(1);
  EXPECT_EQ(chosen, (std::vector<OwnerSelection>{OwnerSelection::joint(), OwnerSelection::of("ben")}));
}

}  // namespace
}  // namespace kestrova::ui
