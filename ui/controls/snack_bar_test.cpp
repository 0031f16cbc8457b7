#include "ui/controls/snack_bar.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

// The program's window: the app's root, holding the message area, is the main window's
// central widget, and the screens sit deep inside it.
struct MainWindowWithRoot {
  QMainWindow window;
  QWidget* root = new QWidget;
  SnackBarHost* host = new SnackBarHost(root);
  QWidget* page = new QWidget;
  QWidget* control = new QWidget(page);

  MainWindowWithRoot() {
    (new QVBoxLayout(root))->addWidget(page);
    window.setCentralWidget(root);
    window.resize(800, 600);
    window.show();
  }
  QString shown() const { return host->isVisible() ? host->text() : QString(); }
};

TEST(SnackBarTest, MessagesFromAnywhereInsideTheRootShowInItsHost) {
  MainWindowWithRoot w;
  auto* dialog = new QDialog(w.control);
  auto* dialogField = new QWidget(dialog);
  const std::pair<const char*, const QWidget*> contexts[] = {
      {"the root", w.root}, {"a control", w.control}, {"a dialog over a control", dialogField}};
  for (const auto& [name, context] : contexts) {
    w.host->hide();
    EXPECT_EQ(SnackBarHost::of(context), w.host) << name;
    showSnackBar(context, QStringLiteral("Saved."));
    EXPECT_EQ(w.shown(), "Saved.") << name;
  }
  // At the bottom centre of the root, the whole text as typed.
  EXPECT_NEAR(w.host->geometry().center().x(), w.root->width() / 2, 1);
  EXPECT_LT(w.host->geometry().bottom(), w.root->height());
  showSnackBar(w.control, QStringLiteral("Exported 1 plan(s) to <b>a</b>.json."));
  EXPECT_EQ(w.host->textFormat(), Qt::PlainText);
}

TEST(SnackBarTest, AWidgetOutsideAnyHostShowsNothing) {
  MainWindowWithRoot w;
  QWidget elsewhere;
  EXPECT_EQ(SnackBarHost::of(&elsewhere), nullptr);
  showSnackBar(&elsewhere, QStringLiteral("Saved."));
  EXPECT_EQ(w.shown(), "");
  EXPECT_EQ(SnackBarHost::of(nullptr), nullptr);
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& color) {
  const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The message sits on the theme's inverse surface, whatever the page behind it, and its text
// reads on it in both themes.
TEST(SnackBarTest, AMessageHasItsOwnSurfaceWithReadableTextInBothThemes) {
  for (const bool dark : {false, true}) {
    const AppTheme theme = testing::defaultTheme(dark);
    testing::AppliedTheme applied(theme);
    MainWindowWithRoot w;
    w.root->setObjectName(QStringLiteral("appRoot"));
    showSnackBar(w.control, QStringLiteral("Plan changes saved."));
    QApplication::processEvents();
    const QImage shot = w.root->grab().toImage();
    const QRect bar = w.host->geometry();
    const QColor surface = shot.pixelColor(bar.left() + 4, bar.center().y());
    EXPECT_EQ(surface.name(), QColor(theme.scheme.inverseSurface).name()) << (dark ? "dark" : "light");
    // The strongest ink inside the bar is the text's.
    double strongest = 0;
    for (int y = bar.top() + 2; y < bar.bottom() - 2; ++y) {
      for (int x = bar.left() + 8; x < bar.right() - 8; ++x) {
        strongest = std::max(strongest, contrast(shot.pixelColor(x, y), surface));
      }
    }
    EXPECT_GE(strongest, 4.5) << (dark ? "dark" : "light");
    EXPECT_GE(contrast(QColor(theme.scheme.onInverseSurface), surface), 4.5) << (dark ? "dark" : "light");
  }
}

}  // namespace
}  // namespace kestrova::ui
