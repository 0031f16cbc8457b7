#include "ui/controls/snack_bar.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QVBoxLayout>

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

}  // namespace
}  // namespace kestrova::ui
