#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "runner/journeys/test_desktop.h"
#include "runner/kestrova_program.h"

// A failed expectation on a text shows the text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrova::runner::journeys {

// What a journey could not do: the step, and what the screen showed at that moment.
class JourneyStuck : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program kestrova started as `main` starts it, on the test's desktop, and a user who uses it:
// controls are found by what they show (their visible label, or their accessible name where they
// show only an icon) in the window on top, and pressed with the mouse or the keyboard. Nothing of
// the program is replaced. Each step waits for what it needs and throws JourneyStuck when it does
// not come.
class Journey {
 public:
  struct Options {
    // A Secret Service with an unlocked keyring on the bus.
    bool keyring = true;
    // The terms were accepted at an earlier start.
    bool termsAccepted = true;
  };

  explicit Journey(TestDesktop& desktop) : Journey(desktop, Options{}) {}
  Journey(TestDesktop& desktop, Options options);
  ~Journey();

  // Starts the program and waits for its window.
  void start();
  // Whether the program has closed its window (the process would end now).
  bool ended() const { return program_ && !program_->window(); }
  // Ends a program that has closed its window and starts it again on the same data.
  void restart();
  MainWindow& window() const;
  TestDesktop& desktop() const { return desktop_; }
  // The running program's state, read by journeys that check what reached it, and changed only
  // where no screen can make the change yet (as that screen will).
  app::reactive::ProviderContainer& state() const;

  // The modal dialog on top, else the main window.
  QWidget* top() const;
  // The visible widget of type W in the window on top that shows `label`; none when there is none.
  template <typename W = QWidget>
  W* find(const QString& label) const {
    return qobject_cast<W*>(findShowing(label, &W::staticMetaObject));
  }
  // Waits for the visible widget of type W that shows `label`.
  template <typename W = QWidget>
  W* waitFor(const QString& label, int milliseconds = defaultWaitMs) {
    return qobject_cast<W*>(waitForShowing(label, &W::staticMetaObject, milliseconds));
  }
  // Whether some visible text of the window on top contains `text`.
  bool shows(const QString& text) const;

  // Clicks the button (or any control) that shows `label` in the window on top.
  void press(const QString& label);
  void click(QWidget* widget);
  // Clicks `widget` at `at`, in its coordinates: a row of a table, say.
  void click(QWidget* widget, QPoint at);
  // Opens the menu bar's `menu` and chooses `item`.
  void chooseMenu(const QString& menu, const QString& item);
  // Clicks `opener`, a button with a menu, and chooses `item` in the menu it opens.
  void chooseFromMenuOf(QWidget* opener, const QString& item);
  // Types into the control that has the keyboard focus in the window on top.
  void type(const QString& text);
  // Replaces the text of the focused line edit with `text`.
  void retype(const QString& text);
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Moves the pointer over `at` in `over`'s coordinates, through the window as the display moves it,
  // so the control on top there gets it.
  void hover(QWidget* over, QPoint at);
  // Turns the mouse wheel by `notches` (down when positive) over the middle of `over`.
  void wheel(QWidget* over, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Picks `path` in the open file panel, as a user types it into its name field.
  void pickFile(const QString& path);
  void resizeWindow(QSize size);

  // Runs the program until `condition` holds; throws JourneyStuck naming `what` when it does not.
  void waitUntil(const std::function<bool()>& condition, const QString& what, int milliseconds = defaultWaitMs);
  // Lets the program run for a while.
  static void pause(int milliseconds);
  // What the window on top shows, one text a line: for failure messages.
  QString screenText() const;
  // The entries of the program's error log since it was first started, without session lines.
  QString errorLog() const;

  static constexpr int defaultWaitMs = 30'000;

 private:
  QWidget* findShowing(const QString& label, const QMetaObject* type) const;
  QWidget* waitForShowing(const QString& label, const QMetaObject* type, int milliseconds);
  [[noreturn]] void stuck(const QString& what) const;
  // The control with the keyboard focus in the window on top, once that window has the keyboard.
  QWidget* keyboardTarget();
  // Runs `open`, which opens a pop-up menu (perhaps in a loop of its own that returns only once
  // the menu closes), and chooses `item` in it.
  void openAndChoose(const std::function<void()>& open, const QString& item);
  void writeTermsAcceptance() const;

  TestDesktop& desktop_;
  Options options_;
  std::unique_ptr<KestrovaProgram> program_;
};

}  // namespace kestrova::runner::journeys
