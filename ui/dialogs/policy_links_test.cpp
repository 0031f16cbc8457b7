#include "ui/dialogs/policy_links.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <stdexcept>

#include "ui/dialogs/dialog_test_support.h"

namespace kestrova::ui {
namespace {

// The browser as the test wants it, and the desktop's own again afterwards.
class PolicyLinksTest : public ::testing::Test {
 protected:
  void TearDown() override {
    setLinkOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
  }
};

// However the browser fails (it says no, or it throws, with any kind of exception), the page
// shows the whole address to copy, selectable, with one "Close".
TEST_F(PolicyLinksTest, ABrowserThatFailsLeavesTheAddressToCopy) {
  const std::vector<std::pair<const char*, LinkOpener>> browsers{
      {"refuses", [](const QUrl&) { return false; }},
      {"throws an error", [](const QUrl&) -> bool { throw std::runtime_error("no browser"); }},
      {"throws something else", [](const QUrl&) -> bool { throw 42; }},
  };
  for (const auto& [what, opener] : browsers) {
    SCOPED_TRACE(what);
    setLinkOpener(opener);
    QWidget page;
    page.show();
    EXPECT_NO_THROW(openPolicyLink(&page, uninstallHelpUrl()));
    QPointer<QDialog> dialog = testing::modalDialog(QStringLiteral("open-link-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open this link in your browser");
    auto* address = dialog->findChild<QLabel*>(QStringLiteral("open-link-address"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), "https://kestrova.example/support/#uninstall");
    EXPECT_TRUE(address->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    testing::press(dialog, QStringLiteral("Close"));
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  }
}

TEST_F(PolicyLinksTest, ABrowserThatOpensTheLinkShowsNothing) {
  QUrl opened;
  setLinkOpener([&opened](const QUrl& url) {
    opened = url;
    return true;
  });
  QWidget page;
  page.show();
  openPolicyLink(&page, privacyPolicyUrl());
  EXPECT_EQ(opened.toString(), "https://kestrova.example/privacy/");
  EXPECT_EQ(page.findChild<QDialog*>(), nullptr);
}

}  // namespace
}  // namespace kestrova::ui
