/*
 * Opens the item editor dialog over a real window and drives it with keys, clicks and the host's
 * close call. The usual path is to start the task in an Awaited, fetch the modal dialog by its
 * key, act on it and then check that the task ends. Forms are made without a parent, because the
 * dialog takes them over. Each test closes what it opened, so that the next opening finds its own
 * dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/dialogs/dialog_test_support.h"
#include "ui/editors/plan_item_editor_dialog.h"

namespace kestrova::ui {
namespace {

using testing::Awaited;
using testing::modalDialog;

// A form with one field, and as tall as asked.
QWidget* fieldForm(int height = 100) {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  auto* field = new QLineEdit(form);
  field->setObjectName(QStringLiteral("field"));
  column->addWidget(field);
  // The minimum height is what a resizable scroll area respects; a height beyond the viewport
  // therefore forces scrolling instead of squeezing the form.
  form->setMinimumHeight(height);
  return form;
}

// The window is 1000 by 700, and the size limits expected below follow from it: 85 % of 700 is
// 595.
class PlanItemEditorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(1000, 700);
    window_.show();
  }
  QWidget window_;
};

// The form's fields made in another order than they read, as forms built in parts are.
QWidget* formMadeOutOfOrder() {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  // Made as frequency, amount, name but laid out as name, amount, frequency. Qt's default tab
  // order follows creation, so a dialog that relied on it would fail the test.
  auto* frequency = new QLineEdit(form);
  frequency->setObjectName(QStringLiteral("frequency"));
  auto* amount = new QLineEdit(form);
  amount->setObjectName(QStringLiteral("amount"));
  auto* name = new QLineEdit(form);
  name->setObjectName(QStringLiteral("name"));
  column->addWidget(name);
  column->addWidget(amount);
  column->addWidget(frequency);
  return form;
}

TEST_F(PlanItemEditorDialogTest, OpensInTheFirstFieldAndTabsInReadingOrder) {
  Awaited<void> shown(showPlanItemEditorDialog(&window_, formMadeOutOfOrder(), QStringLiteral("Income"), {}));
  QDialog* dialog = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
  ASSERT_NE(dialog, nullptr);
  // QApplication::focusWidget is null while no window of the application is active, so the dialog
  // has to be active before the focus is read.
  QApplication::setActiveWindow(dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  QStringList visited{QApplication::focusWidget()->objectName()};
  // Three Tabs from the name field pass amount and frequency and then leave the form for the close
  // button, which shows that the title row is part of the cycle.
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, (QStringList{"name", "amount", "frequency", "plan-item-editor-close"}));
  dialog->reject();
  EXPECT_TRUE(shown.endsWithin());
}

TEST_F(PlanItemEditorDialogTest, TitlesNameTheKindAndTheEditedItem) {
  struct Case {
    QString label;
    std::optional<QString> name;
    QString title;
  };
  // The last case has a name that is present but empty, which counts as editing and keeps the
  // colon and space; only a missing name gives "Add".
  for (const Case& c : {Case{QStringLiteral("Expense"), QStringLiteral("Rent"), QStringLiteral("Edit Expense: Rent")},
                        Case{QStringLiteral("Income"), std::nullopt, QStringLiteral("Add Income")},
                        Case{QStringLiteral("Auto-Investment"), QString(), QStringLiteral("Edit Auto-Investment: ")}}) {
    SCOPED_TRACE(c.title.toStdString());
    Awaited<void> shown(showPlanItemEditorDialog(&window_, fieldForm(), c.label, c.name));
    QDialog* dialog = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("plan-item-editor-title"))->text(), c.title);
    EXPECT_EQ(dialog->windowTitle(), c.title);
    dialog->reject();
    EXPECT_TRUE(shown.endsWithin());
  }
}

// Escape and "Close" both end the dialog with nothing handed on, and the form with its edits
// goes with it; a fresh opening starts from nothing again.
TEST_F(PlanItemEditorDialogTest, EscapeAndCloseDropTheFormWithItsEdits) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Close");
    // A QPointer turns null when its widget is destroyed, which lets the test see the form's end
    // without touching a dead object.
    QPointer<QWidget> form = fieldForm();
    Awaited<void> shown(showPlanItemEditorDialog(&window_, form, QStringLiteral("Income")));
    QDialog* dialog = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("field")), QStringLiteral("typed"));
    if (escape) {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
      auto* close = dialog->findChild<QToolButton*>(QStringLiteral("plan-item-editor-close"));
      ASSERT_NE(close, nullptr);
      EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
      QTest::mouseClick(close, Qt::LeftButton);
    }
    EXPECT_TRUE(shown.endsWithin());
    // Keeps processing events while it waits, so the form may be destroyed somewhat later than the
    // task ends.
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.isNull(); }));
  }
}

TEST_F(PlanItemEditorDialogTest, ATallFormScrollsInsideADialogKeptWithinTheWindow) {
  Awaited<void> shown(showPlanItemEditorDialog(&window_, fieldForm(2000), QStringLiteral("Asset")));
  QDialog* dialog = modalDialog(QString::fromUtf8(planItemEditorDialogKey));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  EXPECT_LE(dialog->height(), 595);  // 85 % of 700
  EXPECT_LE(dialog->width(), 920);
  auto* scroll = dialog->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  // Lets pending layout events run, since the scroll bar's range is known only after the form has
  // been laid out.
  QApplication::processEvents();
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  dialog->reject();
  EXPECT_TRUE(shown.endsWithin());
}

// The host closes the dialog from the form's own callbacks, in the turn of the click.
TEST_F(PlanItemEditorDialogTest, TheHostClosesTheDialogThatShowsTheForm) {
  QWidget* form = fieldForm();
  Awaited<void> shown(showPlanItemEditorDialog(&window_, form, QStringLiteral("Expense")));
  ASSERT_NE(modalDialog(QString::fromUtf8(planItemEditorDialogKey)), nullptr);
  // Passes the field rather than the form, so the dialog has to be found through several parents.
  closePlanItemEditorDialog(form->findChild<QLineEdit*>(QStringLiteral("field")));
  EXPECT_TRUE(shown.endsWithin());
  // A widget outside any editor dialog: closing does nothing and the lookup gives null.
  QWidget loose;
  closePlanItemEditorDialog(&loose);
  EXPECT_EQ(planItemEditorDialogOf(&loose), nullptr);
}

}  // namespace
}  // namespace kestrova::ui
