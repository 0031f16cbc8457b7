/*
 * Drives the money and percentage fields with simulated keys, a paste and focus changes, and the
 * money mode switch with clicks. The field tests compare two texts after each step: what the line
 * edit displays and the plain text left in the TextController, with onChanged recorded where it
 * matters who was told. Widgets made with new belong to a window on the stack and go with it. Key
 * and focus tests need the window shown and active before the line edit can take focus, so that
 * setup comes first and its events are processed before the outcome is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/reactive/state_watcher.h"
#include "ui/controls/money_display_mode_selector.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/snack_bar.h"

namespace kestrova::ui {
namespace {

// A shown, focused money field over a form's controller that records onChanged.
struct MoneyFixture {
  // Declared first, so destroyed last: the window deletes the field after the controller is gone,
  // and the field then finds its QPointer null.
  QWidget window;
  TextController controller;
  QStringList changes;
  MoneyTextField* field;
  QLineEdit* other;

  explicit MoneyFixture(const QString& plain) : controller(plain) {
    field = new MoneyTextField(&controller, {.onChanged = [this](const QString& text) { changes << text; }}, &window);
    other = new QLineEdit(&window);
    // Without a layout both widgets would sit at the window's origin, one over the other.
    other->move(0, 100);
    window.show();
    // A widget gets keyboard focus only in the active window; without this the field would go on
    // showing its resting form.
    QApplication::setActiveWindow(&window);
    field->lineEdit()->setFocus();
    QApplication::processEvents();
  }
  QString display() const { return field->lineEdit()->text(); }
  int caret() const { return field->lineEdit()->cursorPosition(); }
  // The caret is a position in the displayed text, commas included: for the plain "1234" the end
  // is 5, not 4.
  void type(Qt::Key key, int caretBefore) {
    field->lineEdit()->setCursorPosition(caretBefore);
    QTest::keyClick(field->lineEdit(), key);
  }
};

TEST(MoneyTextFieldTest, TypedEditsRegroupAndKeepTheCaret) {
  struct Case {
    const char* plain;
    int caretBefore;
    Qt::Key key;
    const char* display;
    int caret;
    const char* controller;
  };
  // The caret is carried over as a count of digits, points and minus signs. In the first row
  // "1,2345" has five of them before caret 6, and the fifth digit of "12,345" ends at 6. In the
  // third "1,000" becomes "1,00" with caret 4, three digits, so 3 in "100". In the last the letter
  // gives "1,2a34" with caret 4, two digits, so 3 in "1,234".
  const Case cases[] = {
      {"1234", 5, Qt::Key_5, "12,345", 6, "12345"},
      {"999", 0, Qt::Key_9, "9,999", 1, "9999"},
      {"1000", 5, Qt::Key_Backspace, "100", 3, "100"},
      {"1234", 3, Qt::Key_A, "1,234", 3, "1234"},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, so no text or caret carries over from the row before.
    MoneyFixture f(c.plain);
    f.type(c.key, c.caretBefore);
    EXPECT_EQ(f.display().toStdString(), c.display) << c.plain;
    EXPECT_EQ(f.caret(), c.caret) << c.plain;
    EXPECT_EQ(f.controller.text().toStdString(), c.controller) << c.plain;
  }
}

// The edit "-1,234" cleans to "1234", which the controller already holds. Only the display is
// rewritten; the controller write and onChanged are both skipped.
TEST(MoneyTextFieldTest, MinusIsUndoneWithoutTellingTheForm) {
  MoneyFixture f("1234");
  f.type(Qt::Key_Minus, 0);
  EXPECT_EQ(f.display(), "1,234");
  EXPECT_EQ(f.controller.text(), "1234");
  EXPECT_TRUE(f.changes.isEmpty());
}

TEST(MoneyTextFieldTest, DeletingEveryDigitLeavesNothing) {
  MoneyFixture f("12");
  f.type(Qt::Key_Backspace, 2);
  f.type(Qt::Key_Backspace, 1);
  EXPECT_EQ(f.display(), "");
  EXPECT_EQ(f.controller.text(), "");
  // Emptying the field is reported as an empty text, not as "0", and building the field on an
  // already plain "12" reported nothing.
  EXPECT_EQ(f.changes, QStringList({"1", ""}));
}

TEST(MoneyTextFieldTest, StartAndFocusChangesReformat) {
  QWidget window;
  TextController controller("$1,234.50");
  QStringList changes;
  auto* field = new MoneyTextField(&controller, {.onChanged = [&](const QString& t) { changes << t; }}, &window);
  auto* other = new QLineEdit(&window);
  other->move(0, 100);
  // Cleaned before the first frame, without onChanged.
  EXPECT_EQ(controller.text(), "1234.50");
  // The field has no focus yet, so this is the resting form, which keeps both decimals.
  EXPECT_EQ(field->lineEdit()->text(), "1,234.50");
  EXPECT_TRUE(changes.isEmpty());

  // A text set from outside redraws the display but is not rewritten, so the controller keeps its
  // ".00" while the field shows a whole amount.
  controller.setText("2500.00");
  EXPECT_EQ(field->lineEdit()->text(), "2,500");
  window.show();
  QApplication::setActiveWindow(&window);
  field->lineEdit()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(field->lineEdit()->text(), "2,500");
  // Leaving the field cleans the controller once more. "2500.00" is already plain, so its zeros
  // survive to the last check.
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(field->lineEdit()->text(), "2,500");
  EXPECT_EQ(controller.text(), "2500.00");
}

TEST(MoneyTextFieldTest, HelpLineFollowsThePlainText) {
  TextController controller("10");
  MoneyTextField field(
      &controller, {.helpText = "plain help", .helpTextBuilder = [](const QString& plain) -> std::optional<QString> {
                      if (plain.isEmpty()) return std::nullopt;
                      return "about " + plain;
                    }});
  EXPECT_EQ(field.helpText(), "about 10");
  // An outside change refreshes the help line too. The builder returns nothing for an empty text,
  // so the fixed help text takes over.
  controller.setText("");
  EXPECT_EQ(field.helpText(), "plain help");
}

// A form whose amount lives in a state container: each edit of the field goes in, and each
// publication comes back to the field's controller a turn later, as a page's binding hands it on.
class AmountNotifier : public app::reactive::Notifier<std::string> {
 public:
  // The starting amount; the field first shows it as "1,234".
  std::string build(app::reactive::Ref&) override { return "1234"; }
  void set(std::string plain) { setState(std::move(plain)); }
};

const app::reactive::NotifierProvider<AmountNotifier> amountProvider("amountProvider");

// The echo of what the field wrote changes nothing the user sees; another value replaces it.
TEST(MoneyTextFieldTest, APublicationOfTheValueTheFieldWroteKeepsTextCaretAndSelection) {
  app::reactive::ProviderContainer container;
  QWidget window;
  TextController controller(QString::fromStdString(container.read(amountProvider)));
  int writes = 0;
  auto* edit = new MoneyTextField(&controller,
                                  {.onChanged =
                                       [&](const QString& plain) {
                                         ++writes;
                                         container.notifier(amountProvider)->set(plain.toStdString());
                                       }},
                                  &window);
  app::reactive::StateWatcher watcher(container, amountProvider);
  QObject::connect(&watcher, &app::reactive::StateWatcher::changed, edit, [&] {
    // The zero timer fires only from the event loop, so the selection made right after the key
    // press exists before the echo arrives. The value is read when the timer fires, not when it is
    // queued.
    QTimer::singleShot(0, edit, [&] { controller.setText(QString::fromStdString(container.read(amountProvider))); });
  });
  window.show();
  QApplication::setActiveWindow(&window);
  edit->lineEdit()->setFocus();
  QApplication::processEvents();
  QLineEdit& field = *edit->lineEdit();

  // The end of "1,234", so the 5 is appended.
  field.setCursorPosition(5);
  QTest::keyClick(&field, Qt::Key_5);
  ASSERT_EQ(writes, 1);
  // The user selects "2,3" before the publication comes back.
  field.setSelection(1, 3);
  // Several turns, since a publication and the timer it starts need not fit into one.
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  EXPECT_EQ(field.text(), QStringLiteral("12,345"));
  // The selection survives because setDisplayText leaves an equal text alone; QLineEdit::setText
  // would have cleared it.
  EXPECT_EQ(field.selectedText(), QStringLiteral("2,3"));
  EXPECT_EQ(field.selectionStart(), 1);
  // setSelection(1, 3) leaves the cursor at the end of the selection, 1 + 3 = 4.
  EXPECT_EQ(field.cursorPosition(), 4);
  EXPECT_EQ(controller.text(), QStringLiteral("12345"));

  container.notifier(amountProvider)->set("99");
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  EXPECT_EQ(field.text(), QStringLiteral("99"));
  EXPECT_EQ(writes, 1) << "a value from elsewhere is not written back";
}

TEST(PercentageTextFieldTest, KeepsANumberWithTwoDecimals) {
  QWidget window;
  TextController controller("7.999");
  auto* field = new PercentageTextField(&controller, {}, &window);
  // Two decimals of 7.999 are 8.00, and the zero decimals are dropped, already on construction.
  EXPECT_EQ(controller.text(), "8");
  EXPECT_EQ(field->lineEdit()->text(), "8");
  window.show();
  QApplication::setActiveWindow(&window);
  field->lineEdit()->setFocus();
  controller.setText("12.34");
  field->lineEdit()->setCursorPosition(5);
  // Typed at the end this gives "12.345", which is rounded to "12.35" in the display and the
  // controller alike.
  QTest::keyClick(field->lineEdit(), Qt::Key_5);
  EXPECT_EQ(field->lineEdit()->text(), "12.35");
  EXPECT_EQ(controller.text(), "12.35");

  controller.setText("");
  QTest::keyClick(field->lineEdit(), Qt::Key_Minus);
  EXPECT_EQ(controller.text(), "");
  field->setAllowNegative(true);
  QTest::keyClick(field->lineEdit(), Qt::Key_Minus);
  // Once negatives are allowed, a lone minus has to stay, or "-3" could not be typed one key at a
  // time.
  EXPECT_EQ(controller.text(), "-");
  QTest::keyClick(field->lineEdit(), Qt::Key_3);
  EXPECT_EQ(controller.text(), "-3");
  // Forbidding negatives applies at once to the text already there, with no further edit.
  field->setAllowNegative(false);
  EXPECT_EQ(controller.text(), "3");
}

// A pasted rate past what the field can round stays in the field as pasted, never as another number.
TEST(PercentageTextFieldTest, KeepsAPastedRateItCannotRound) {
  QWidget window;
  TextController controller;
  QStringList changes;
  auto* field =
      new PercentageTextField(&controller, {.onChanged = [&](const QString& text) { changes << text; }}, &window);
  window.show();
  QApplication::setActiveWindow(&window);
  field->lineEdit()->setFocus();
  // 300 nines still fit the range of a double (about 1.8e308), but rounding the .999 away would
  // turn them into a 1 followed by 300 zeros.
  const QString pasted = QString(300, QLatin1Char('9')) + QStringLiteral(".999");
  QApplication::clipboard()->setText(pasted);
  field->lineEdit()->paste();
  EXPECT_EQ(field->lineEdit()->text(), pasted);
  EXPECT_EQ(controller.text(), pasted);
  EXPECT_EQ(changes, QStringList{pasted});
  // The form reading the controller back changes nothing either.
  controller.setText(controller.text());
  // Losing focus is another moment at which a field may reformat, so the text is checked again
  // afterwards.
  field->lineEdit()->clearFocus();
  EXPECT_EQ(field->lineEdit()->text(), pasted);
  EXPECT_EQ(controller.text(), pasted);
}

TEST(MoneyDisplayModeSelectorTest, InertUntilLoadedAndWhileSaving) {
  QWidget window;
  new SnackBarHost(&window);
  std::vector<app::MoneyDisplayMode> saves;
  // Holds the selector's done callback, so the test decides when the save ends and can look at the
  // state in between.
  std::function<void(bool)> finish;
  auto* selector = new MoneyDisplayModeSelector(
      [&](app::MoneyDisplayMode mode, std::function<void(bool)> done) {
        saves.push_back(mode);
        finish = std::move(done);
      },
      &window);
  auto* today = selector->findChild<QPushButton*>("money-display-mode-todayMoney");
  auto* future = selector->findChild<QPushButton*>("money-display-mode-futureMoney");
  ASSERT_TRUE(today && future);
  EXPECT_TRUE(future->isChecked());
  today->click();
  EXPECT_TRUE(saves.empty());
  EXPECT_TRUE(future->isChecked());

  selector->setLoadedMode(app::MoneyDisplayMode::futureMoney);
  today->click();
  ASSERT_EQ(saves.size(), 1u);
  // The chosen segment is shown as checked while the save is still running.
  EXPECT_TRUE(today->isChecked());
  EXPECT_TRUE(selector->isSaving());
  // A click during the save must not start a second one, so the count stays at 1.
  future->click();
  EXPECT_EQ(saves.size(), 1u);

  finish(false);
  EXPECT_FALSE(selector->isSaving());
  EXPECT_EQ(SnackBarHost::of(selector)->text(), "Money display preference could not be saved.");
  EXPECT_TRUE(today->isChecked());
}

}  // namespace
}  // namespace kestrova::ui
