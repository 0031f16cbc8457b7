/*
 * Drives the whole program inside the test's own process as a user would: it finds widgets by the
 * texts they show, sends them mouse and key events, and runs the event loop until a condition
 * holds. Lookups begin at the active modal dialog, or at the main window when there is none, so a
 * control behind a dialog is not found. A wait that runs out ends in a picture of the screen and a
 * thrown JourneyStuck that lists the visible texts. The terms and the keyring are set up on
 * construction, the program is created by start, and restart needs the earlier run to have ended.
 */
#include "runner/journeys/journey.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/services/terms_acceptance.h"

namespace kestrova::runner::journeys {
namespace {

// A click as the user's pointer makes it. A press that opens a menu runs the menu's own loop
// before it returns, and the screen may rebuild the pressed control meanwhile: the release then
// goes nowhere, as it would on a desktop.
void clickAt(QWidget* widget, QPoint position) {
  const QPointer<QWidget> pressed(widget);
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, position);
  if (pressed) QTest::mouseRelease(pressed, Qt::LeftButton, Qt::NoModifier, position);
}

// Turns a label into what the user reads: "&Save" becomes "Save" and "Help && FAQ" becomes "Help &
// FAQ". The doubled sign is parked as a control character first, or removing the single ones would
// take it away too.
QString withoutMnemonics(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// The texts a control shows or is known by: its label, its accessible name, its tooltip.
QStringList namesOf(const QWidget& widget) {
  // The order counts: the visible text comes before the accessible name and the tooltip, and
  // screenText prints only the first. Trimming comes before the removal of empty names, so a text
  // of spaces alone is dropped as well.
  QStringList names;
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) names << withoutMnemonics(button->text());
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) names << label->text();
  if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) names << field->placeholderText();
  names << widget.accessibleName() << widget.toolTip();
  for (QString& name : names) name = name.trimmed();
  names.removeAll(QString());
  return names;
}

// What a user could act on: a disabled control or one without any area does not count, though
// shows still finds the texts of a disabled one.
bool showing(const QWidget& widget) {
  return widget.isVisible() && widget.isEnabled() && !widget.size().isEmpty();
}

// Where a failed journey leaves a picture of its window: journey-failures/<test>.png in the folder
// the test was started in.
void keepPicture(QWidget* window, const QString& folder) {
  if (!window) return;
  // There is no current test outside a running one, hence the plain name. Inside one the picture
  // is named after suite and test, with a dot between them.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString name =
      test ? QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name())
           : QStringLiteral("journey");
  const QString pictures = folder + QStringLiteral("/journey-failures/");
  QDir().mkpath(pictures);
  window->grab().save(pictures + name + QStringLiteral(".png"));
}

}  // namespace

// Both preparations happen before the program exists, so that it finds them in place when it
// starts.
Journey::Journey(TestDesktop& desktop, Options options) : desktop_(desktop), options_(options) {
  if (options_.keyring) desktop_.startKeyring();
  if (options_.termsAccepted) writeTermsAcceptance();
}

Journey::~Journey() = default;

void Journey::writeTermsAcceptance() const {
  QDir().mkpath(desktop_.configFolder() + QStringLiteral("/kestrova"));
  // Opening for writing empties the file, so these entries become its whole content. The version
  // is the app's own constant, so the acceptance matches the terms of the build under test.
  QFile settings(desktop_.configFolder() + QStringLiteral("/kestrova/kestrova.conf"));
  if (!settings.open(QIODevice::WriteOnly)) throw JourneyStuck("cannot write the settings file");
  settings.write(
      QStringLiteral("[General]\nlegal.termsVersionAccepted=%1\nlegal.termsAcceptedAt=2026-12-01T10:00:00.000Z\n")
          .arg(QLatin1String(app::currentTermsVersion))
          .toUtf8());
}

void Journey::start() {
  // Being visible, exposed and active are three separate stages in Qt, and each is waited for in
  // turn: keys sent before the window is active might not arrive in it.
  program_ = std::make_unique<KestrovaProgram>(*qApp);
  waitUntil([this] { return program_->window() && program_->window()->isVisible(); },
            QStringLiteral("the window to show"));
  if (!QTest::qWaitForWindowExposed(program_->window())) stuck(QStringLiteral("the window was never exposed"));
  // The user brings the window to the front: keys go to it from now on.
  program_->window()->activateWindow();
  if (!QTest::qWaitForWindowActive(program_->window())) stuck(QStringLiteral("the window to become active"));
}

void Journey::restart() {
  if (!ended()) stuck(QStringLiteral("restart while the program still runs"));
  // The old program is destroyed before start builds the next. The assignment in start alone would
  // create the second one while the first still existed.
  program_.reset();
  start();
}

MainWindow& Journey::window() const {
  if (!program_ || !program_->window()) throw JourneyStuck("the program has no window");
  return *program_->window();
}

// Needs the program but not its window, so the state can be read where window would throw.
app::reactive::ProviderContainer& Journey::state() const {
  if (!program_) throw JourneyStuck("the program has not started");
  return program_->container();
}

QWidget* Journey::top() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return program_ ? program_->window() : nullptr;
}

// Takes the first match and compares whole names, so "Save" does not find "Save as new plan".
// Children that are windows of their own, such as menus, are skipped although Qt lists them under
// their parent.
QWidget* Journey::findShowing(const QString& label, const QMetaObject* type) const {
  QWidget* const root = top();
  if (!root) return nullptr;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->metaObject()->inherits(type) || !showing(*widget) || widget->window() != root) continue;
    if (namesOf(*widget).contains(label)) return widget;
  }
  return nullptr;
}

QWidget* Journey::waitForShowing(const QString& label, const QMetaObject* type, int milliseconds) {
  QWidget* found = nullptr;
  // The condition stores what it finds, so the result is the widget of the last poll. It is not
  // null on return, because a wait that runs out throws.
  waitUntil([&] { return (found = findShowing(label, type)) != nullptr; }, QStringLiteral("\"%1\" to show").arg(label),
            milliseconds);
  return found;
}

// Looser than findShowing: part of a text is enough, and a disabled widget counts. It looks once
// and does not wait, so text that is still to come needs waitUntil around it.
bool Journey::shows(const QString& text) const {
  QWidget* const root = top();
  if (!root) return false;
  const auto widgets = root->findChildren<QWidget*>();
  return std::any_of(widgets.begin(), widgets.end(), [&](const QWidget* widget) {
    if (!widget->isVisible()) return false;
    const QStringList names = namesOf(*widget);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.contains(text); });
  });
}

// One line for each visible widget that has a name, with repeated lines dropped, for the message
// of a failed wait.
QString Journey::screenText() const {
  QWidget* const root = top();
  if (!root) return QStringLiteral("(no window)");
  QStringList lines{
      QStringLiteral("[%1 \"%2\"]").arg(QString::fromLatin1(root->metaObject()->className()), root->windowTitle())};
  for (const QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    const QStringList names = namesOf(*widget);
    if (!names.isEmpty()) lines << names.front();
  }
  lines.removeDuplicates();
  return lines.join(QLatin1Char('\n'));
}

// A missing log reads as empty, the same as one with session lines only, so comparing with an
// empty string asks whether any other entry was written.
QString Journey::errorLog() const {
  QFile log(desktop_.dataFolder() + QStringLiteral("/kestrova/logs/errors.log"));
  if (!log.open(QIODevice::ReadOnly)) return {};
  QStringList entries = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  entries.removeIf([](const QString& line) { return line.contains(QLatin1String(" SESSION ")); });
  return entries.join(QLatin1Char('\n'));
}

void Journey::stuck(const QString& what) const {
  // The picture is taken before the throw, while the dialog or window is still there. This
  // function does not return, so callers go on without a null check of their own.
  keepPicture(top(), desktop_.startFolder());
  throw JourneyStuck(
      QStringLiteral("Stuck waiting for %1. The screen shows:\n%2").arg(what, screenText()).toStdString());
}

void Journey::press(const QString& label) {
  click(waitFor<QWidget>(label));
}

void Journey::click(QWidget* widget) {
  if (!widget) stuck(QStringLiteral("a control to click"));
  click(widget, widget->rect().center());
}

void Journey::click(QWidget* widget, QPoint at) {
  if (!widget) stuck(QStringLiteral("a control to click"));
  clickAt(widget, at);
  // The pause runs the event loop, so work that the click only queued can take place before the
  // next step.
  pause(50);
}

void Journey::chooseMenu(const QString& menu, const QString& item) {
  QMenuBar* const bar = window().menuBar();
  QAction* chosen = nullptr;
  for (QAction* action : bar->actions()) {
    if (withoutMnemonics(action->text()) == menu) chosen = action;
  }
  if (!chosen) stuck(QStringLiteral("the menu \"%1\"").arg(menu));
  // The menu bar has no widget for each title, so the click goes to the middle of the title's
  // rectangle within the bar.
  openAndChoose([&] { clickAt(bar, bar->actionGeometry(chosen).center()); }, item);
}

void Journey::chooseFromMenuOf(QWidget* opener, const QString& item) {
  if (!opener) stuck(QStringLiteral("a menu button"));
  openAndChoose([opener] { clickAt(opener, opener->rect().center()); }, item);
}

// Works for menus that block and for menus that do not: the opening click may return only after
// the menu has closed, or at once with the menu still open.
void Journey::openAndChoose(const std::function<void()>& open, const QString& item) {
  // The choice is made from a timer, which also runs inside a menu's own loop.
  QString failure;
  bool chosen = false;
  QTimer chooser;
  // Ticks that find no menu open do nothing, so the timer goes on trying until one appears.
  chooser.setInterval(20);
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    // Stopped before the click, since what the item does may run an event loop of its own, in
    // which another tick would choose again.
    chooser.stop();
    for (QAction* action : popup->actions()) {
      if (withoutMnemonics(action->text()) != item) continue;
      // A disabled item is treated like a missing one: the loop ends and the failure below is
      // recorded.
      if (!action->isEnabled()) break;
      clickAt(popup, popup->actionGeometry(action).center());
      chosen = true;
      return;
    }
    // Recorded and not thrown here, because an exception must not pass through Qt's event
    // handling. Closing the menu lets a blocking open return, and the failure is raised after
    // that.
    failure = QStringLiteral("an enabled \"%1\" in the menu").arg(item);
    popup->close();
  });
  // Started before the menu is opened; after a blocking open it would be too late.
  chooser.start();
  open();
  waitUntil([&] { return chosen || !failure.isEmpty(); }, QStringLiteral("a menu with \"%1\"").arg(item));
  if (!failure.isEmpty()) stuck(failure);
  pause(50);
}

void Journey::type(const QString& text) {
  QWidget* focused = keyboardTarget();
  if (!focused) stuck(QStringLiteral("a control with the keyboard focus"));
  QTest::keyClicks(focused, text);
}

// Selecting everything first makes the one Backspace clear the field whatever its length, and in
// an empty field both keys do no harm. The field must already have the focus.
void Journey::retype(const QString& text) {
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_Backspace);
  type(text);
}

QWidget* Journey::keyboardTarget() {
  // Keys go to the window the user looks at. With no window manager on the test's display,
  // nothing gives the main window the focus back when a dialog closes: the user clicks into it.
  // A dialog just opened may not have the keyboard yet either: until it does, the focus is still
  // the main window's.
  QWidget* const shown = top();
  if (shown && !shown->isActiveWindow()) {
    shown->activateWindow();
    if (!QTest::qWaitForWindowActive(shown)) stuck(QStringLiteral("the window to take the keyboard"));
  }
  QWidget* target = QApplication::focusWidget();
  // With no focused control the key goes to the window itself, where keys such as Escape still
  // have a meaning.
  return target ? target : shown;
}

void Journey::key(int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(keyboardTarget(), static_cast<Qt::Key>(key), modifiers);
  pause(50);
}

void Journey::wheel(QWidget* over, int notches, Qt::KeyboardModifiers modifiers) {
  if (!over) stuck(QStringLiteral("a place to turn the wheel over"));
  // The point on the screen is fixed before the first notch, so later notches hit whatever has
  // scrolled under it, as with a pointer that stays still.
  const QPoint global = over->mapToGlobal(over->rect().center());
  const QPointer<QWidget> fallback(over);
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    // Found again at every notch: a page that rebuilds while the wheel turns deletes what was there.
    QWidget* under = QApplication::widgetAt(global);
    if (!under) under = fallback;
    if (!under) stuck(QStringLiteral("a place to turn the wheel over"));
    // Positive notches turn the wheel towards the user, which scrolls down: Qt counts 120 units
    // for a notch and a negative value is downwards. Two notches send two events of -120.
    QWheelEvent turn(under->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                     QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // Spontaneous, as from the display, so that it travels up to the control that scrolls;
    // sendEvent would make it a synthetic one again.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(under, &turn);
    pause(10);
  }
  pause(50);
}

void Journey::hover(QWidget* over, QPoint at) {
  // The move is sent to the native window, which exists only once the window has been created on
  // the display.
  if (!over || !over->window()->windowHandle()) stuck(QStringLiteral("a place to point at"));
  QWidget* const window = over->window();
  QTest::mouseMove(window->windowHandle(), over->mapTo(window, at));
  pause(100);
}

void Journey::pickFile(const QString& path) {
  waitUntil([this] { return qobject_cast<QFileDialog*>(top()) != nullptr; }, QStringLiteral("the file panel"));
  // The name field is found by the object name it has in Qt's own file dialog. The full path typed
  // there makes browsing to the folder unnecessary.
  auto* name = top()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!name) stuck(QStringLiteral("the file panel's name field"));
  click(name);
  retype(path);
  key(Qt::Key_Return);
}

void Journey::resizeWindow(QSize size) {
  window().resize(size);
  // A size the window cannot take, such as one below its minimum, ends here as a failed wait.
  waitUntil([&] { return window().size() == size; }, QStringLiteral("the window to take its new size"));
  pause(100);
}

void Journey::waitUntil(const std::function<bool()>& condition, const QString& what, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  // The condition is tried before the deadline, so one that already holds returns at once, and
  // even a limit of zero tries it once. It may run many times, so it has to bear repetition.
  while (!condition()) {
    if (deadline.hasExpired()) stuck(what);
    // Events must be handled between the tries, because the program runs on this same thread and
    // would otherwise make no progress.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
}

void Journey::pause(int milliseconds) {
  QTest::qWait(milliseconds);
}

}  // namespace kestrova::runner::journeys
