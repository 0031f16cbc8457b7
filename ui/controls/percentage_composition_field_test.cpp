/*
 * Checks the weights control by typing into it with key events in a shown window. Host plays the
 * settings form: it records each report and, unless echo is off, stores it and hands it back with
 * setValues from inside the callback. Expected values and expected texts are listed apart, because
 * the field being typed in may keep a text such as "25." for the number 25.
 */
#include "ui/controls/percentage_composition_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace kestrova::ui {
namespace {

using Values = PercentageCompositionField::Values;

const std::vector<CompositionEntry> allocation{{"stock", "Stock"}, {"bond", "Bond"}, {"cash", "Cash"}};

// Relies on OrderedMap keeping insertion order, which edited() makes the order of the entries.
std::vector<double> inOrder(const Values& values) {
  std::vector<double> result;
  for (const auto& [key, value] : values) result.push_back(value);
  return result;
}

// The allocation field in a window with a host that stores each rebalanced set and hands it
// back, as the settings form does.
struct Host {
  explicit Host(Values start, std::vector<CompositionEntry> entries = allocation, bool echo = true)
      : values(std::move(start)) {
    field = new PercentageCompositionField({.entries = std::move(entries),
                                            .values = values,
                                            .onChanged =
                                                [this, echo](const Values& rebalanced) {
                                                  // Recorded before the echo check, so a host that
                                                  // does not answer still counts its reports.
                                                  reported.push_back(rebalanced);
                                                  if (!echo) return;
                                                  values = rebalanced;
                                                  field->setValues(values);
                                                }},
                                           &window);
    other = new QLineEdit(&window);
    other->move(0, 300);
    window.resize(400, 400);
    // A widget gets the focus only in a shown, active window, and the control tells by the focus
    // which field is being edited.
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  QLineEdit* edit(const std::string& key) const { return field->field(key)->lineEdit(); }
  QString text(const std::string& key) const { return edit(key)->text(); }
  QStringList texts() const { return {text("stock"), text("bond"), text("cash")}; }
  // Replaces the field's text as the user does: select all, then type.
  void type(const std::string& key, const char* typed) {
    edit(key)->setFocus();
    edit(key)->selectAll();
    // Typing an empty string sends no key, so the selected text is removed with Backspace instead.
    if (*typed == '\0') {
      QTest::keyClick(edit(key), Qt::Key_Backspace);
    } else {
      QTest::keyClicks(edit(key), typed);
    }
  }

  QWidget window;
  Values values;
  PercentageCompositionField* field;
  QLineEdit* other;
  std::vector<Values> reported;
};

TEST(PercentageCompositionFieldTest, TypingRebalancesTheWeightsThatFollow) {
  struct Case {
    std::string name;
    std::string key;
    const char* typed;
    std::vector<double> expected;
    QStringList texts;
  };
  const std::vector<Case> cases{
      {"the first to 70 takes 10 from the second", "stock", "70", {70, 20, 10}, {"70", "20", "10"}},
      {"the third to 50 wraps round to the first", "cash", "50", {20, 30, 50}, {"20", "30", "50"}},
      {"150 is held at 100 and rewritten", "stock", "150", {100, 0, 0}, {"100", "0", "0"}},
      {"a trailing point stands as typed", "bond", "25.", {60, 25, 15}, {"60", "25.", "15"}},
      {"cleared, the field stays empty", "stock", "", {0, 90, 10}, {"", "90", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host({{"stock", 60}, {"bond", 30}, {"cash", 10}});
    host.type(c.key, c.typed);
    ASSERT_FALSE(host.reported.empty());
    // Each key press reports, so the final set is the last one. Over the whole typing, raising
    // cash from 10 to 50 takes 40 from stock, 60 down to 20, and leaves bond at 30.
    EXPECT_EQ(inOrder(host.reported.back()), c.expected);
    EXPECT_EQ(host.texts(), c.texts);
    EXPECT_EQ(host.field->totalLabel()->text(), "Total 100%");
  }
}

TEST(PercentageCompositionFieldTest, LeavingAFieldWritesItsNumberWithoutReporting) {
  Host host({{"stock", 60}, {"bond", 30}, {"cash", 10}});
  host.type("stock", "");
  const size_t reports = host.reported.size();
  host.other->setFocus();
  // The echo stored 0 for stock, so the cleared field falls back to 0.
  EXPECT_EQ(host.text("stock"), "0");
  EXPECT_EQ(host.reported.size(), reports);

  // Unread text falls back to the host's value, which the host never updated here.
  Host deaf({{"stock", 60}, {"bond", 30}, {"cash", 10}}, allocation, /*echo=*/false);
  deaf.type("stock", "");
  deaf.other->setFocus();
  // edited() itself wrote 90 into bond, but options_.values still says 60 for stock, and that is
  // what the cleared field returns to.
  EXPECT_EQ(deaf.texts(), QStringList({"60", "90", "10"}));
}

TEST(PercentageCompositionFieldTest, TheHostsValuesReachOnlyTheFieldsNotBeingEdited) {
  Host host({{"stock", 60}, {"bond", 30}, {"cash", 10}});
  host.type("bond", "25.");
  host.field->setValues({{"stock", 50}, {"bond", 40}, {"cash", 10}});
  // Bond has the focus, so the host's 40 is stored but the typed text stays.
  EXPECT_EQ(host.texts(), QStringList({"50", "25.", "10"}));
  // Handed back what it reported, nothing moves.
  auto* bond = host.edit("bond");
  // The last report is {60, 25, 15}, so stock goes back from 50 and cash from 10.
  host.field->setValues(host.reported.back());
  EXPECT_EQ(host.texts(), QStringList({"60", "25.", "15"}));
  EXPECT_EQ(host.edit("bond"), bond);
  EXPECT_TRUE(bond->hasFocus());
}

TEST(PercentageCompositionFieldTest, TheTotalIsCompleteWithinTheTolerance) {
  struct Case {
    double cash;
    const char* total;
    bool complete;
  };
  // Nothing is typed, so the start values are not rebalanced and can miss 100. 9.5 and 10.5 are
  // exact in binary, which puts those totals exactly 0.5 away, just outside the tolerance.
  const Case cases[] = {{9.6, "Total 99.6%", true},
                        {9.5, "Total 99.5%", false},
                        {10.4, "Total 100.4%", true},
                        {10.5, "Total 100.5%", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    Host host({{"stock", 60}, {"bond", 30}, {"cash", c.cash}});
    EXPECT_EQ(host.field->totalLabel()->text(), c.total);
    EXPECT_EQ(host.field->totalLabel()->property("textRole").toString(), c.complete ? "muted" : "error");
    EXPECT_EQ(host.field->totalIcon(), c.complete ? IconName::checkCircleOutline : IconName::error);
    EXPECT_EQ(host.field->warningLabel()->isVisibleTo(&host.window), !c.complete);
    EXPECT_EQ(host.field->warningLabel()->text(), "Adjust weights to total 100%.");
  }
}

TEST(PercentageCompositionFieldTest, ASingleWeightIsAlwaysTheWhole) {
  Host host({{"stock", 100}}, {{"stock", "Stock"}});
  // No other weight can take the remaining 60, so the field is rewritten to 100 even though it has
  // the focus.
  host.type("stock", "40");
  EXPECT_EQ(inOrder(host.reported.back()), std::vector<double>{100});
  EXPECT_EQ(host.text("stock"), "100");
}

TEST(PercentageCompositionFieldTest, MissingValuesCountAsZeroAndNewKeysBuildNewRows) {
  Host host({{"stock", 100}});
  EXPECT_EQ(host.texts(), QStringList({"100", "0", "0"}));
  // The keys differ, so the old rows are deleted, and pointers to their fields end with them.
  host.field->setEntries({{"us", "US stocks"}, {"intl", "International stocks"}}, {{"us", 70}, {"intl", 30}});
  EXPECT_EQ(host.field->field("stock"), nullptr);
  EXPECT_EQ(host.field->field("intl")->lineEdit()->text(), "30");
  EXPECT_EQ(host.field->field("intl")->lineEdit()->accessibleName(), "International stocks");
  // No tooltip was given for this key, so the text is built from its label.
  EXPECT_EQ(host.field->field("intl")->lineEdit()->toolTip(), "Percent allocation for International stocks.");
}

}  // namespace
}  // namespace kestrova::ui
