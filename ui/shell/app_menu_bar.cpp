#include "ui/shell/app_menu_bar.h"

#include <QMenuBar>
#include <QShortcut>

#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

QAction* addItem(QMenu* menu, const char* key, const QString& text, const std::function<void()>& action,
                 const QKeySequence& shortcut = {}) {
  QAction* item = menu->addAction(text);
  item->setObjectName(QString::fromUtf8(key));
  item->setShortcut(shortcut);
  // The menu bar is the window's, so its shortcuts work wherever the focus is in the window.
  item->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(item, &QAction::triggered, item, [action] {
    if (action) action();
  });
  return item;
}

// The title's first letter is its mnemonic: Alt and the letter open the menu.
QMenu* addMenu(QMenuBar* bar, const char* key, const QString& title) {
  QMenu* menu = bar->addMenu(QLatin1Char('&') + title);
  menu->setObjectName(QString::fromUtf8(key));
  return menu;
}

}  // namespace

QMenuBar* buildAppMenuBar(const AppMenuActions& actions) {
  auto* bar = new QMenuBar;
  bar->setObjectName(QStringLiteral("app-menu-bar"));
  const QString appName = QString::fromUtf8(Texts::appTitle);

  QMenu* application = addMenu(bar, "menu-application", appName);
  if (actions.checkForUpdates) {
    addItem(application, "menu-check-for-updates", QStringLiteral("Check for Updates…"), actions.checkForUpdates);
    application->addSeparator();
  }
  addItem(application, "menu-quit", QStringLiteral("Quit ") + appName, actions.quit,
          QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* file = addMenu(bar, "menu-file", QStringLiteral("File"));
  addItem(file, "menu-new-plan", QString::fromUtf8(Texts::newPlan), actions.newPlan,
          QKeySequence(Qt::CTRL | Qt::Key_N));
  addItem(file, "menu-export-data", QStringLiteral("Export Data…"), actions.exportData);
  addItem(file, "menu-import-data", QStringLiteral("Import Data…"), actions.importData);
  addItem(file, "menu-dashboard", QString::fromUtf8(Texts::dashboard), actions.openDashboard);
  addItem(file, "menu-settings", QString::fromUtf8(Texts::settings), actions.openSettings);

  QMenu* help = addMenu(bar, "menu-help", QStringLiteral("Help"));
  // "&&" shows one "&": a single one would mark a mnemonic.
  addItem(help, "menu-help-faq", appName + QStringLiteral(" Help && FAQ"), actions.openHelp);
  addItem(help, "menu-whats-new", QStringLiteral("What's New in ") + appName, actions.openWhatsNew);

  // F10 opens the first menu, as on the desktops of this platform.
  auto* openFirstMenu = new QShortcut(QKeySequence(Qt::Key_F10), bar);
  openFirstMenu->setObjectName(QStringLiteral("menu-bar-open"));
  openFirstMenu->setContext(Qt::WindowShortcut);
  QObject::connect(openFirstMenu, &QShortcut::activated, bar, [bar] {
    if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().front());
  });
  return bar;
}

}  // namespace kestrova::ui
