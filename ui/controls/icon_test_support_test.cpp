/*
 * Tries the theme check on small screens that hold one icon each, some hidden, folded or of a
 * fixed colour. Builders make the icon, wrappers take a builder and return a changed one, and the
 * table pairs each result with whether iconInks should count it and whether
 * iconsNotFollowingTheTheme should report it.
 */
#include "ui/controls/icon_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace kestrova::ui {
namespace {

// What the check says of one icon on a shown screen, by what is done to it after it is built:
// what does not show is not checked.
TEST(IconTestSupportTest, OnlyWhatIsVisibleIsChecked) {
  const AppTheme light = testing::defaultTheme(false);
  const AppTheme dark = testing::defaultTheme(true);
  testing::AppliedTheme applied(light);
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget* parent)> build;
    bool checked;
    bool fault;
  };
  const auto glyph = [](QWidget* parent) { return new IconGlyph(IconName::check, 20, parent); };
  // Relies on #123456 being no colour of the light theme, which is what makes the check report
  // this button.
  const auto fixedInk = [](QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(icon(IconName::check, QColor(0x12, 0x34, 0x56)));
    return button;
  };
  // The returned builder holds its own copy of build, so wrappers can nest, as in
  // hidden(withNoHeight(glyph)).
  const auto hidden = [](std::function<QWidget*(QWidget*)> build) {
    return [build](QWidget* parent) {
      QWidget* built = build(parent);
      built->hide();
      return built;
    };
  };
  // As a folded section leaves its glyphs: no height to draw in.
  const auto withNoHeight = [](std::function<QWidget*(QWidget*)> build) {
    return [build](QWidget* parent) {
      QWidget* built = build(parent);
      built->setMaximumHeight(0);
      return built;
    };
  };
  const auto underAHiddenBox = [](std::function<QWidget*(QWidget*)> build) {
    return [build](QWidget* parent) {
      auto* box = new QWidget(parent);
      (new QVBoxLayout(box))->addWidget(build(box));
      // Only the box is hidden; the glyph fails isVisibleTo(root) through its parent.
      box->hide();
      return box;
    };
  };
  const Case cases[] = {
      {"glyph", glyph, true, false},
      {"hidden glyph", hidden(glyph), false, false},
      {"glyph with no height", withNoHeight(glyph), false, false},
      {"hidden glyph with no height", hidden(withNoHeight(glyph)), false, false},
      {"glyph in a hidden box", underAHiddenBox(glyph), false, false},
      {"button of a fixed colour", fixedInk, true, true},
      {"hidden button of a fixed colour", hidden(fixedInk), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before this one left the dark theme applied.
    applied.switchTo(light);
    QWidget root;
    auto* column = new QVBoxLayout(&root);
    column->addWidget(new QPushButton(QStringLiteral("Beside it"), &root));
    column->addWidget(c.build(&root));
    root.show();
    // Lets the layout settle first, as iconInks goes by the widgets' sizes.
    QApplication::processEvents();
    // The button beside it has no icon, so it adds nothing to the count.
    EXPECT_EQ(testing::iconInks(&root).size(), c.checked ? 1u : 0u);
    const QStringList faults = testing::iconsNotFollowingTheTheme(&root, light, dark, applied);
    EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
}  // namespace kestrova::ui
