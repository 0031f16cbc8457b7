/*
 * Drives the solver page and its "save as plan" dialog as a user would, with clicks, key presses
 * and pointer events, and checks both the widgets and the session state behind them. In the page
 * tests no real search runs: a scripted runner records each solve, and the test then feeds it
 * progress events and a result by hand. Such a test opens the page, puts a question through the
 * notifier or a click, acts, and lets queued work settle before it reads anything. Widgets are
 * found by object name, and page and test share one provider container, so a change made on either
 * side shows up on the other. The dialog tests replace the solver with one that already holds an
 * answer.
 */
#include "ui/pages/solver/solver_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "app/services/built_in_data_folders.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_provider.h"
#include "app/state/solver/solver_search_trace_switch.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/solver/savings_rate_variable.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/value_bubble.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/pages/solver/save_answer_as_plan.h"
#include "ui/pages/solver/solver_number_field.h"
#include "ui/pages/solver/solver_page_test_support.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// The scripted solves come first: the container is made with their runner.
class SolverPageTest : protected testing::ScriptedSolves, public app::testing::StateTest {
 protected:
  // The fixed clock makes "today" 15 June 2030, which the cash reserve test expects back as its
  // inflation base date. The list of local tax jurisdictions is empty.
  SolverPageTest()
      : StateTest(
            {app::solverRunnerProvider.overrideWithValue(runner()),
             app::clockProvider.overrideWithValue(app::NowFunction([] { return engine::DateTime::utc(2030, 6, 15); })),
             app::localTaxJurisdictionsProvider.overrideWithValue({})}) {}

  // The page holds a reference to the container, so it goes first, while the container still
  // lives. The queued turns then run what its destruction left waiting, before the base classes
  // are taken down.
  void TearDown() override {
    page.reset();
    runQueuedTurns();
  }

  // Call this once per test, before any helper that looks for a widget, since those search below
  // the page. A test that needs stored data writes it before this call or reloads the provider
  // afterwards.
  void open() {
    // The empty listeners keep both providers in use for the whole test, whether or not the page
    // is watching them at the moment.
    keep.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    keep.push_back(container->listen(app::navigationProvider, [](auto&&, auto&&) {}));
    // The plans have finished loading before the page is built, so its first frame already knows
    // whether there are any.
    settled(app::plansProvider);
    // Stands in for the question dialog: it notes which question was put and answers with no
    // choice at once, so no modal window holds up a test.
    page = std::make_unique<SolverPage>(*container, [this](QWidget*, const DialogQuestion& question) {
      asked << question.key;
      return answerWith(std::nullopt);
    });
    page->resize(1100, 900);
    page->show();
    // Typing needs the page's window to hold the keyboard focus.
    QApplication::setActiveWindow(page.get());
    settle();
  }
  // A task that is finished as soon as it is awaited. An empty optional means the question was
  // closed without a choice.
  static QCoro::Task<std::optional<int>> answerWith(std::optional<int> answer) { co_return answer; }
  // The first pass runs work already queued, the wait gives short timers and repaints their time,
  // and the second pass runs whatever those queued. Effects that last longer, such as the 300 ms
  // scroll, need a wait of their own.
  void settle() {
    runQueuedTurns();
    QTest::qWait(60);
    runQueuedTurns();
  }
  // Returns the state by value, so a copy kept across an action goes stale: call it again after
  // each change.
  app::SolverSessionState session() { return container->read(app::solverProvider); }
  std::shared_ptr<app::SolverNotifier> solver() { return container->notifier(app::solverProvider); }
  // A question's card and chip share its key and never show together: the shown one, else the
  // first.
  template <typename W = QWidget>
  W* find(const QString& key) {
    // The search goes through all descendants. Visibility is judged relative to the page, so a
    // widget scrolled out of view still counts as shown, while one in a closed section does not.
    const QList<W*> found = page->findChildren<W*>(key);
    for (W* widget : found) {
      if (widget->isVisibleTo(page.get())) return widget;
    }
    return found.isEmpty() ? nullptr : found.front();
  }
  // A missing widget and a hidden one both give false. A test that cares about the difference
  // compares the result of find with null.
  bool shown(const QString& key) {
    QWidget* widget = find(key);
    return widget && widget->isVisibleTo(page.get());
  }
  // The label must exist, because the pointer is used without a check; a hidden label will do.
  QString text(const QString& key) { return find<QLabel>(key)->text(); }
  QLineEdit* edit(const QString& key) { return find<QLineEdit>(key); }
  // The field around the line edit has the same key with "-field" added: "quick-income" is the
  // edit and "quick-income-field" the part that reports the error text.
  SolverNumberField* field(const QString& key) { return find<SolverNumberField>(key + QStringLiteral("-field")); }
  void click(const QString& key) {
    // The event goes straight to the widget, at its centre, so the target need not be scrolled
    // into view first.
    QTest::mouseClick(find(key), Qt::LeftButton);
    settle();
  }
  // Replaces a field's text as the user would, key by key.
  void typeInto(const QString& key, const QString& typed) {
    // Typing sends real key events, so the field passes through each partial text: "-100" is "-",
    // then "-1", then "-10" on the way. Backspace on the selected text empties the field first,
    // which is also how an empty string for the new text leaves it blank.
    QLineEdit* line = edit(key);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    if (!typed.isEmpty()) QTest::keyClicks(line, typed);
    settle();
  }
  void leaveField() {
    // Qt gives no focus to a disabled widget, so the focus moves here only while the run button is
    // enabled.
    find<QPushButton>(QStringLiteral("solver-run-button"))->setFocus();
    settle();
  }
  // Puts the question through the notifier instead of a click on its card, so the page has to
  // follow a change it did not make itself.
  void askQuickSpending() {
    solver()->startStandaloneQuestion(app::SolverQuestion::spending);
    settle();
  }
  // A spending question on the quick numbers of someone living in California, ready to solve.
  void askQuickSpendingInCalifornia() {
    askQuickSpending();
    // The draft is edited as a copy and handed back whole. Starting from the current draft keeps
    // the values the test does not name.
    app::SolverDraft draft = session().draft;
    draft.quickInputs.stateCode = "CA";
    solver()->updateDraft(draft);
    settle();
  }
  QPushButton* runButton() { return find<QPushButton>(QStringLiteral("solver-run-button")); }
  // The latest run the page started. There must be one, so tests assert the size of the list
  // before they use it.
  testing::ScriptedSolve& lastSolve() { return *solves->back(); }
  // Plays the part of the running solver: the event goes to the listener the page's run
  // registered, then the widgets get time to follow.
  void report(const engine::SolverProgressEvent& event) {
    lastSolve().listener(event);
    settle();
  }

  // Empty until open, and released in TearDown before the container goes.
  std::unique_ptr<SolverPage> page;
  // Subscriptions that last as long as the fixture; dropping them would let the providers lose
  // their only certain listener.
  std::vector<app::reactive::Subscription> keep;
  // Keys of the questions the page asked, in order, so a test can prove that one was asked exactly
  // once.
  QStringList asked;
};

// Before a question is picked the page offers only choices and an example. Picking one through a
// real click must bring up the inputs, filled with starting values that are marked as assumed.
TEST_F(SolverPageTest, ANewSessionShowsTheQuestionCardsTheSourcePickerAndTheExampleOnly) {
  open();
  for (const char* key : {"solver-question-retirement", "solver-question-spending", "solver-question-savings",
                          "solver-question-requiredReturn", "solver-source-mode-plan", "solver-source-mode-quick",
                          "solver-example-answer"}) {
    EXPECT_TRUE(shown(QString::fromUtf8(key))) << key;
  }
  for (const char* key : {"solver-inputs-card", "solver-run-button", "solver-answer-card"}) {
    EXPECT_FALSE(shown(QString::fromUtf8(key))) << key;
  }
  // No plans yet: the plan card says so and cannot be picked.
  EXPECT_FALSE(find(QStringLiteral("solver-source-mode-plan"))->isEnabled());
  EXPECT_TRUE(find(QStringLiteral("solver-source-mode-plan"))
                  ->accessibleName()
                  .endsWith(QStringLiteral("No saved plans yet.")));

  // Card and chip share a key, so the class name is what tells them apart: a card before the
  // click, something else after it.
  EXPECT_TRUE(find(QStringLiteral("solver-question-spending"))->inherits("kestrova::ui::SolverQuestionCard"));
  click(QStringLiteral("solver-question-spending"));

  EXPECT_EQ(session().draft.question, app::SolverQuestion::spending);
  EXPECT_FALSE(shown(QStringLiteral("solver-example-answer")));
  // The chips take the cards' place and keys.
  EXPECT_TRUE(shown(QStringLiteral("solver-question-spending")));
  EXPECT_FALSE(find(QStringLiteral("solver-question-spending"))->inherits("kestrova::ui::SolverQuestionCard"));
  EXPECT_TRUE(shown(QStringLiteral("solver-question-description")));
  EXPECT_TRUE(shown(QStringLiteral("solver-inputs-card")));
  // A field's key and the start of the text it should show.
  struct Shown {
    const char* key;
    const char* text;
  };
  // Only the beginning is compared, so a field may show more after the number. Spending is per
  // month here, unlike the yearly amount the draft stores.
  const Shown fields[] = {{"quick-total-savings", "500,000"},
                          {"quick-income", "100,000"},
                          {"quick-savings", "30,000"},
                          {"quick-spending", "5,000"}};
  for (const Shown& each : fields) {
    const QString key = QString::fromUtf8(each.key);
    EXPECT_TRUE(edit(key)->text().startsWith(QString::fromUtf8(each.text)))
        << each.key << " " << edit(key)->text().toStdString();
    // The suffix marks a value the user has not entered. It is part of the accessible name, so it
    // is spoken as well as seen.
    EXPECT_TRUE(edit(key)->accessibleName().endsWith(QStringLiteral(" · assumed"))) << each.key;
  }
  auto* age = find<QComboBox>(QStringLiteral("quick-age"));
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->currentText(), QStringLiteral("45"));
  EXPECT_EQ(age->accessibleName(), QStringLiteral("Current age · assumed"));
  // The helper returns a list of offenders, so a failure prints which controls lack a name or key.
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page.get()), QStringList());
}

// Assistive technology meets each question card, chip and mode card as one button under its own
// label, a chip or mode card marked selected when chosen, and the example as one sentence.
TEST_F(SolverPageTest, CardsChipsAndTheExampleAreEachOneNodeWithoutTheirInnerTexts) {
  open();
  QAccessibleInterface* card = QAccessible::queryAccessibleInterface(find(QStringLiteral("solver-question-spending")));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->role(), QAccessible::Button);
  // No children means the inner title and description are not read a second time; the button's own
  // name has to carry them.
  EXPECT_EQ(card->childCount(), 0);
  EXPECT_FALSE(card->state().selected);
  EXPECT_TRUE(card->text(QAccessible::Name).startsWith(QStringLiteral("Spending. ")));
  QAccessibleInterface* example = QAccessible::queryAccessibleInterface(find(QStringLiteral("solver-example-answer")));
  ASSERT_NE(example, nullptr);
  // The name must say at once that this is an example, since the figures inside can no longer be
  // reached one by one.
  EXPECT_EQ(example->childCount(), 0);
  EXPECT_TRUE(example->text(QAccessible::Name).startsWith(QStringLiteral("Example answer, not your result.")));

  // From here the same keys lead to the chips, because the cards are hidden once a question is
  // chosen.
  askQuickSpending();
  for (const auto& [key, chosen] : {std::pair{"solver-question-spending", true},
                                    {"solver-question-savings", false},
                                    {"solver-source-mode-quick", true},
                                    {"solver-source-mode-plan", false}}) {
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(find(QString::fromUtf8(key)));
    ASSERT_NE(tile, nullptr) << key;
    EXPECT_EQ(tile->role(), QAccessible::Button) << key;
    EXPECT_EQ(tile->childCount(), 0) << key;
    // The choice is reported as selected, not as checked, so a tile is not announced as a check
    // box.
    EXPECT_FALSE(tile->state().checkable) << key;
    EXPECT_EQ(tile->state().selected, chosen) << key;
  }
}

// Follows text from the field into the draft. A valid number is stored and clears the "assumed"
// mark, while invalid text leaves the stored value alone, registers the field's key as invalid and
// disables solving.
TEST_F(SolverPageTest, QuickNumbersAreStoredInTheirOwnUnitsAndTextThatIsNotANumberBlocksSolving) {
  open();
  askQuickSpendingInCalifornia();
  ASSERT_TRUE(runButton()->isEnabled());

  typeInto(QStringLiteral("quick-spending"), QStringLiteral("4,000"));
  // The field takes a monthly amount and the draft a yearly one: 4,000 × 12 = 48,000.
  EXPECT_EQ(session().draft.quickInputs.annualSpending, 48000);
  EXPECT_TRUE(session().draft.touchedFields.contains("annualSpending"));
  EXPECT_EQ(edit(QStringLiteral("quick-spending"))->accessibleName(), QStringLiteral("Monthly spending"));

  typeInto(QStringLiteral("quick-total-savings"), QString());
  EXPECT_EQ(field(QStringLiteral("quick-total-savings"))->errorShown(), QStringLiteral("Enter a valid number."));
  // The last good value stays in the draft while the field is blank, so the error and the disabled
  // button are the only signs that the two differ.
  EXPECT_EQ(session().draft.quickInputs.totalSavings, 500000);
  EXPECT_TRUE(session().invalidNumberFieldKeys.contains("quick-total-savings"));
  EXPECT_FALSE(runButton()->isEnabled());

  typeInto(QStringLiteral("quick-total-savings"), QStringLiteral("250000"));
  EXPECT_EQ(session().draft.quickInputs.totalSavings, 250000);
  // The set must be empty, not just lack this key: one leftover entry would keep the run button
  // disabled.
  EXPECT_TRUE(session().invalidNumberFieldKeys.empty());
  EXPECT_TRUE(runButton()->isEnabled());

  // Left empty, the field shows the stored value again once anything else changes.
  typeInto(QStringLiteral("quick-income"), QString());
  leaveField();
  typeInto(QStringLiteral("quick-savings"), QStringLiteral("20000"));
  leaveField();
  EXPECT_TRUE(edit(QStringLiteral("quick-income"))->text().startsWith(QStringLiteral("100,000")));
  // Going back to the stored value must also withdraw the field's key, or solving would stay
  // blocked by text that is no longer there.
  EXPECT_TRUE(session().invalidNumberFieldKeys.empty());
}

TEST_F(SolverPageTest, OneShareOfTheSavingsMixMovesTheOthersSoTheyStayWhole) {
  open();
  askQuickSpending();
  // The shares sit in a section that starts closed, so it is opened before they are typed into.
  click(QStringLiteral("solver-quick-tax-section-header"));

  typeInto(QStringLiteral("quick-taxSplit.taxFree"), QStringLiteral("20"));
  leaveField();

  // Shares are typed as percentages and stored as fractions. Setting tax-free to 20 leaves 80 for
  // the other two, which end at 70 and 10, so the three still add up to 1.
  const auto split = session().draft.quickInputs.taxSplit;
  ASSERT_TRUE(split);
  // The fractions come out of floating-point arithmetic, so they are compared with a tolerance;
  // the fields below show them as whole percentages.
  EXPECT_NEAR(split->taxable, 0.7, 1e-12);
  EXPECT_NEAR(split->taxDeferred, 0.1, 1e-12);
  EXPECT_NEAR(split->taxFree, 0.2, 1e-12);
  EXPECT_EQ(edit(QStringLiteral("quick-taxSplit.taxable"))->text(), QStringLiteral("70"));
  EXPECT_EQ(edit(QStringLiteral("quick-taxSplit.taxDeferred"))->text(), QStringLiteral("10"));
  // One edited share takes "assumed" off all three.
  EXPECT_EQ(edit(QStringLiteral("quick-taxSplit.taxable"))->accessibleName(), QStringLiteral("Taxable savings"));
}

// Takes one run through its life by hand: started, three progress events, a request to stop, then
// a result. The wording must grow firmer only as the evidence does, from "About" to "At least" to
// "You can start at".
TEST_F(SolverPageTest, ARunNarrowsFromAnEarlyEstimateToTheAnswerAndStopUsesTheBestValue) {
  open();
  askQuickSpendingInCalifornia();

  click(QStringLiteral("solver-run-button"));
  ASSERT_EQ(solves->size(), 1u);
  EXPECT_EQ(text(QStringLiteral("solver-answer-headline")), QStringLiteral("Preparing an initial estimate…"));
  EXPECT_EQ(text(QStringLiteral("solver-answer-value")), QStringLiteral("…"));
  // While a run is going, a second run, another question and edits to the inputs are all locked
  // out, so the draft cannot drift from what is being solved.
  EXPECT_FALSE(runButton()->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("solver-question-savings"))->isEnabled());
  EXPECT_FALSE(edit(QStringLiteral("quick-income"))->isEnabled());
  auto* stop = find<QPushButton>(QStringLiteral("solver-stop-button"));
  EXPECT_TRUE(stop->isVisibleTo(page.get()));
  // There is nothing to fall back on yet. Stop becomes available further down, once an event has
  // brought a feasible value.
  EXPECT_FALSE(stop->isEnabled());

  // One progress event with the label and headline the card must show after it.
  struct Step {
    engine::SolverProgressEvent event;
    const char* label;
    const char* headline;
  };
  // The first two events carry candidates still being tested, 5,000 and 5,200, and read as
  // estimates. The third has 4,800 as its best feasible value, and only that one is worded as a
  // floor.
  const Step steps[] = {
      {{.stage = engine::SolverStage::preSolve, .candidate = 5000, .provisional = true},
       "early estimate · per month",
       "About $5,000/month — checking against your conditions…"},
      {{.stage = engine::SolverStage::expand, .candidate = 5200},
       "checking · per month",
       "About $5,200/month — checking against your conditions…"},
      {{.stage = engine::SolverStage::bisect, .candidate = 4800, .feasible = true, .bestFeasible = 4800},
       "best proven · per month",
       "At least $4,800/month"},
  };
  for (const Step& step : steps) {
    report(step.event);
    EXPECT_EQ(text(QStringLiteral("solver-answer-value-label")).toStdString(), step.label);
    EXPECT_EQ(text(QStringLiteral("solver-answer-headline")).toStdString(), step.headline);
  }
  EXPECT_TRUE(stop->isEnabled());

  click(QStringLiteral("solver-stop-button"));
  // Stop is a request: the scripted solve merely counts it. The button stays at "Stopping…" until
  // the test completes the result, as a real solver may need time to wind up.
  EXPECT_EQ(lastSolve().stops, 1);
  EXPECT_EQ(stop->text(), QStringLiteral("Stopping…"));
  EXPECT_FALSE(stop->isEnabled());

  engine::SolverResult result;
  // A search that ended before it was finished can still hold a usable answer. The label therefore
  // stays at "best proven", while the headline gives the 4,800 as a result.
  result.status = engine::SolverStatus::budgetExhausted;
  result.answer = 4800;
  result.resolvedSimulator = engine::SolverSimulator::deterministic;
  result.resolvedRunCount = 1;
  lastSolve().result.complete(result);
  settle();

  EXPECT_EQ(text(QStringLiteral("solver-answer-value")), QStringLiteral("$4,800"));
  EXPECT_EQ(text(QStringLiteral("solver-answer-value-label")), QStringLiteral("best proven · per month"));
  EXPECT_EQ(text(QStringLiteral("solver-answer-headline")), QStringLiteral("You can start at about $4,800/month"));
  EXPECT_EQ(runButton()->text(), QStringLiteral("Run again"));
  EXPECT_TRUE(find<QPushButton>(QStringLiteral("solver-save-button"))->isEnabled());
  // The first answer, with no plan saved yet, offers once to become a plan.
  EXPECT_EQ(asked, QStringList{QStringLiteral("solver-first-answer-prompt")});
}

// The first Solve adds the answer card below the run button: the page then scrolls it into view,
// top edge first, in a window too short to show it where it was added.
TEST_F(SolverPageTest, TheFirstSolveScrollsTheNewAnswerCardToTheTopOfTheView) {
  open();
  // With only 520 pixels of height the card lands below the visible part, so the page really has
  // to scroll.
  page->resize(1100, 520);
  askQuickSpendingInCalifornia();
  auto* scroll = find<QScrollArea>(QStringLiteral("solver-page"));
  QWidget* card = find(QStringLiteral("solver-answer-card"));
  ASSERT_FALSE(card->isVisibleTo(page.get()));

  click(QStringLiteral("solver-run-button"));
  ASSERT_TRUE(card->isVisibleTo(page.get()));
  // The scroll takes 300 ms.
  QTest::qWait(500);
  // Picks up what the end of the scroll animation queued before positions are measured.
  runQueuedTurns();
  // At the top of the view, or as near it as the end of the page lets it come.
  const int top = card->mapTo(scroll->viewport(), QPoint(0, 0)).y();
  const QScrollBar* bar = scroll->verticalScrollBar();
  // One pixel of slack either way allows for rounding. The next check wants at least 40 pixels of
  // the card inside the view, which holds even when the page ends too soon for the card to reach
  // the top.
  EXPECT_GE(top, -1);
  EXPECT_LT(top + 40, scroll->viewport()->height());
  EXPECT_TRUE(top <= 1 || bar->value() == bar->maximum()) << top;
}

// The search trace is a developer's view: hidden unless its switch is on, then one line a step.
TEST_F(SolverPageTest, TheSearchTraceListsEachStepOnlyWhileItsSwitchIsOn) {
  open();
  askQuickSpendingInCalifornia();
  click(QStringLiteral("solver-run-button"));
  // A finished result with two steps in its trace. The list is made from this stored trace, so
  // flipping the switch later needs no new run.
  engine::SolverResult result;
  result.status = engine::SolverStatus::solved;
  result.answer = 4200;
  result.resolvedSimulator = engine::SolverSimulator::deterministic;
  result.trace = {
      {.index = 0, .candidate = 5000, .feasible = false, .stage = engine::SolverStage::preSolve},
      {.index = 1, .candidate = 4200, .feasible = true, .stage = engine::SolverStage::bisect, .elapsedMs = 1500}};
  lastSolve().result.complete(result);
  settle();
  EXPECT_FALSE(shown(QStringLiteral("solver-search-trace")));

  // Turned on after the result has arrived: the page must react to the switch itself, not only to
  // a new answer.
  container->notifier(app::showSolverSearchTraceProvider)->set(true);
  settle();
  ASSERT_TRUE(shown(QStringLiteral("solver-search-trace")));
  QStringList lines;
  for (QLabel* line : page->findChildren<QLabel*>(QStringLiteral("solver-search-trace-step"))) {
    lines << line->text();
  }
  // Steps count from 1 though the index starts at 0. The first step sets no elapsed time and reads
  // "<1 ms"; the second has 1500 ms and reads "1.50 s".
  EXPECT_EQ(lines, (QStringList{QStringLiteral("1. preSolve: $5,000/month — did not pass · <1 ms"),
                                QStringLiteral("2. bisect: $4,200/month — passed · 1.50 s")}));

  container->notifier(app::showSolverSearchTraceProvider)->set(false);
  settle();
  EXPECT_FALSE(shown(QStringLiteral("solver-search-trace")));
}

// The two bond rates have different lower limits: total return may be negative but must stay above
// -100%, while interest yield may not go below 0.
TEST_F(SolverPageTest, BondRatesNoBondCanHaveAreFieldErrorsThatBlockSolving) {
  open();
  askQuickSpending();
  app::SolverDraft draft = session().draft;
  draft.quickInputs.stateCode = "CA";
  draft.requireSuccessRate = false;
  solver()->updateDraft(draft);
  settle();
  click(QStringLiteral("solver-quick-market-section-header"));

  // Exactly -100 is refused too, as the limit itself is excluded.
  typeInto(QStringLiteral("quick-bond-yield"), QStringLiteral("-100"));
  EXPECT_EQ(field(QStringLiteral("quick-bond-yield"))->errorShown(),
            QStringLiteral("Bond total return must be greater than -100%."));
  EXPECT_FALSE(runButton()->isEnabled());

  // A total return of -20 is valid and clears the first error, so the button is held back below by
  // the interest yield alone.
  typeInto(QStringLiteral("quick-bond-yield"), QStringLiteral("-20"));
  typeInto(QStringLiteral("quick-bond-interest-yield"), QStringLiteral("-1"));
  EXPECT_EQ(field(QStringLiteral("quick-bond-interest-yield"))->errorShown(),
            QStringLiteral("Bond interest yield cannot be negative."));
  EXPECT_FALSE(runButton()->isEnabled());

  // Zero is the lowest interest yield allowed. With -20 and 0 in place neither field objects and
  // solving is possible again.
  typeInto(QStringLiteral("quick-bond-interest-yield"), QStringLiteral("0"));
  EXPECT_TRUE(runButton()->isEnabled());
}

// Today's ages of the household go from 18 to 100.
TEST_F(SolverPageTest, TheQuickCurrentAndSpouseAgesOfferEighteenToOneHundred) {
  open();
  askQuickSpending();
  app::SolverDraft draft = session().draft;
  // The spouse's age has to be on offer, so the household gets a spouse before the dropdowns are
  // looked up.
  draft.quickInputs.includeSpouse = true;
  solver()->updateDraft(draft, true);
  settle();
  for (const char* key : {"quick-age", "quick-spouse-age"}) {
    auto* dropdown = find<ChoiceDropdown<int64_t>>(QString::fromUtf8(key));
    ASSERT_NE(dropdown, nullptr) << key;
    ASSERT_FALSE(dropdown->entries().empty()) << key;
    // Only the two ends are checked. The entries hold optional values, hence the comparison with
    // an optional.
    EXPECT_EQ(dropdown->entries().front().value, std::optional<int64_t>(18)) << key;
    EXPECT_EQ(dropdown->entries().back().value, std::optional<int64_t>(100)) << key;
  }
}

// "Retirement age" offers the current age to 100 and "Plan through age" one more than the shown
// retirement age to 120; a stored age outside its bounds stays listed, and a question on ages
// that do not follow each other is refused before it reaches the solver.
TEST_F(SolverPageTest, TheQuickRetirementAndPlanThroughAgesKeepTheirBounds) {
  // One household: the three ages put into the draft, what both dropdowns should then show and
  // offer, and whether Solve should refuse it. An empty optional means the user has not chosen
  // that age.
  struct Case {
    const char* name;
    int64_t currentAge;
    std::optional<int64_t> retirementAge;
    std::optional<int64_t> longevityAge;
    int64_t shownRetirement;
    std::vector<int64_t> retirementEnds;  // first and last entry
    int64_t shownLongevity;
    std::vector<int64_t> longevityEnds;
    bool refused;
  };
  // With no age chosen, retirement shows 65, or the current age if that is higher, and
  // plan-through shows 95. A stored 60 at age 62 makes the retirement list start at 60 instead of
  // 62. With retirement at 70 the plan-through list would start at 71, but a stored 70 or 66 pulls
  // its start down to that value. These last three rows are the refused ones.
  const Case cases[] = {
      {"a new session", 45, std::nullopt, std::nullopt, 65, {45, 100}, 95, {66, 120}, false},
      {"older than 65 retires now", 70, std::nullopt, std::nullopt, 70, {70, 100}, 95, {71, 120}, false},
      {"retiring at 100, through 101", 45, 100, 101, 100, {45, 100}, 101, {101, 120}, false},
      {"retiring at 100, through 120", 45, 100, 120, 100, {45, 100}, 120, {101, 120}, false},
      {"retired before today's age", 62, 60, std::nullopt, 60, {60, 100}, 95, {61, 120}, true},
      {"through the retirement age", 45, 70, 70, 70, {45, 100}, 70, {70, 120}, true},
      {"through an age before retiring", 45, 70, 66, 70, {45, 100}, 66, {66, 120}, true},
  };
  open();
  askQuickSpending();
  click(QStringLiteral("solver-quick-retirement-section-header"));
  // First and last entry of a dropdown. A missing or empty one gives an empty list, so the
  // comparison fails with the case's name instead of crashing; -1 stands for an entry without a
  // value.
  const auto ends = [this](const char* key) {
    auto* dropdown = find<ChoiceDropdown<int64_t>>(QString::fromUtf8(key));
    if (!dropdown || dropdown->entries().empty()) return std::vector<int64_t>{};
    return std::vector<int64_t>{dropdown->entries().front().value.value_or(-1),
                                dropdown->entries().back().value.value_or(-1)};
  };
  const auto chosen = [this](const char* key) {
    auto* dropdown = find<ChoiceDropdown<int64_t>>(QString::fromUtf8(key));
    return dropdown ? dropdown->value() : std::nullopt;
  };
  for (const Case& c : cases) {
    // All cases share one session, so each writes all three ages, empty ones included; otherwise a
    // value from the row before would carry over.
    app::SolverDraft draft = session().draft;
    draft.quickInputs.stateCode = "CA";
    draft.quickInputs.currentAge = c.currentAge;
    draft.quickInputs.retirementAge = c.retirementAge;
    draft.quickInputs.longevityAge = c.longevityAge;
    solver()->updateDraft(draft, true);
    settle();
    EXPECT_EQ(chosen("quick-retirement-age-advanced"), std::optional(c.shownRetirement)) << c.name;
    EXPECT_EQ(ends("quick-retirement-age-advanced"), c.retirementEnds) << c.name;
    EXPECT_EQ(chosen("quick-longevity-age"), std::optional(c.shownLongevity)) << c.name;
    EXPECT_EQ(ends("quick-longevity-age"), c.longevityEnds) << c.name;

    // The list of solves grows over the cases, so the check is whether it grew by one or stayed
    // the same.
    const size_t before = solves->size();
    click(QStringLiteral("solver-run-button"));
    if (c.refused) {
      EXPECT_EQ(session().error, std::optional<std::string>("Check the household ages, income, spending, savings, "
                                                            "and assumptions before trying again."))
          << c.name;
      EXPECT_EQ(solves->size(), before) << c.name;
    } else {
      EXPECT_EQ(session().error, std::nullopt) << c.name;
      ASSERT_EQ(solves->size(), before + 1) << c.name;
      // The run has to end before the next case, because the run button is disabled while one is
      // going and the next click would start nothing.
      lastSolve().result.complete(engine::SolverResult{.status = engine::SolverStatus::solved, .answer = 4000});
      settle();
    }
  }
}

// Each change of the reserve applies at once as the session's override of the cash band, and
// the quick-numbers request carries it: a minimum of 20,000 kept from future income, following
// inflation from today.
TEST_F(SolverPageTest, TheCashReserveReachesTheRequestAsTheSessionsOverride) {
  open();
  askQuickSpendingInCalifornia();
  // The editor's key ends in the source it belongs to, "quick" here and the plan's id for a saved
  // plan.
  ASSERT_NE(find(QStringLiteral("solver-cash-policy-quick")), nullptr);
  EXPECT_FALSE(shown(QStringLiteral("cash-policy-minimum")));
  click(QStringLiteral("solver-cash-policy-section-header"));
  EXPECT_EQ(edit(QStringLiteral("cash-policy-minimum"))->accessibleName(), QStringLiteral("Minimum cash"));

  typeInto(QStringLiteral("cash-policy-minimum"), QStringLiteral("20,000"));
  ASSERT_TRUE(session().draft.cashPolicyOverride.has_value());
  EXPECT_EQ(session().draft.cashPolicyOverride->minimum, std::optional(20000.0));
  // Only the minimum was typed. The maximum stays empty, meaning no upper limit was set, and must
  // not turn into 0 on the way.
  EXPECT_EQ(session().draft.cashPolicyOverride->maximum, std::nullopt);
  EXPECT_TRUE(session().draft.touchedFields.contains("cashManagementPolicy"));
  // The echo of its own save keeps what is being typed.
  EXPECT_EQ(edit(QStringLiteral("cash-policy-minimum"))->text(), QStringLiteral("20,000"));
  // Each keystroke is saved and the new state comes back to the editor. If that rebuilt the field,
  // the focus and the cursor would be lost in the middle of a number.
  EXPECT_TRUE(edit(QStringLiteral("cash-policy-minimum"))->hasFocus());

  click(QStringLiteral("solver-run-button"));
  ASSERT_EQ(solves->size(), 1u) << session().error.value_or("");
  // The plan source is a variant, and get_if gives null when it holds another kind, so this also
  // proves that the request was built from the quick numbers.
  const auto* quick = std::get_if<engine::QuickInputsPlanSource>(&lastSolve().input.request.planSource);
  ASSERT_NE(quick, nullptr);
  const engine::CashRangePolicy& sent = quick->inputs.cashManagementPolicy;
  EXPECT_EQ(sent.minimum, std::optional(20000.0));
  EXPECT_EQ(sent.maximum, std::nullopt);
  EXPECT_EQ(sent.shortfallAction, engine::CashShortfallAction::retainIncome);
  EXPECT_EQ(sent.surplusAction, engine::CashSurplusAction::doNothing);
  EXPECT_TRUE(sent.isInflationAdjusted);
  // The base date is the fixture's fixed today, which is why the clock has to be overridden.
  EXPECT_EQ(sent.inflationBaseDate, std::optional(engine::DateTime::utc(2030, 6, 15)));
}

// A minimum above the maximum is shown, keeps the last valid reserve and refuses to solve until
// it is corrected or its editor goes with the source it was made for.
TEST_F(SolverPageTest, AnInvalidCashRangeBlocksSolvingUntilCorrectedOrGone) {
  // The plan is stored first and picked up by the reload after the page opens, so there is a
  // second source to switch to at the end.
  const auto plan = storePlan(engine::testing::planOf(2030, 2040));
  open();
  run(container->notifier(app::plansProvider)->reloadFromStorage());
  askQuickSpendingInCalifornia();
  click(QStringLiteral("solver-cash-policy-section-header"));
  typeInto(QStringLiteral("cash-policy-minimum"), QStringLiteral("5000"));
  // Typed key by key this passes 1, 10 and 100 before 1000, all below the minimum of 5000. None of
  // them is a valid maximum, so the draft still has none.
  typeInto(QStringLiteral("cash-policy-maximum"), QStringLiteral("1000"));

  EXPECT_EQ(text(QStringLiteral("cash-policy-error")), QStringLiteral("Cash minimum must not exceed maximum."));
  EXPECT_TRUE(session().invalidNumberFieldKeys.contains("cashManagementPolicy.range"));
  EXPECT_EQ(session().draft.cashPolicyOverride->minimum, std::optional(5000.0));
  EXPECT_EQ(session().draft.cashPolicyOverride->maximum, std::nullopt);
  EXPECT_FALSE(runButton()->isEnabled());
  // Calls the notifier directly, past the disabled button: the refusal must hold in the session
  // itself and not only in the page.
  run(solver()->run());
  EXPECT_EQ(session().error, std::optional<std::string>("Complete or correct highlighted fields before solving."));
  EXPECT_TRUE(solves->empty());

  // The digits 8, 80 and 800 are still too low; the range becomes valid at 8000, and only then are
  // the error and its key cleared.
  typeInto(QStringLiteral("cash-policy-maximum"), QStringLiteral("8000"));
  EXPECT_FALSE(shown(QStringLiteral("cash-policy-error")));
  EXPECT_TRUE(session().invalidNumberFieldKeys.empty());
  EXPECT_EQ(session().draft.cashPolicyOverride->maximum, std::optional(8000.0));
  EXPECT_TRUE(runButton()->isEnabled());

  typeInto(QStringLiteral("cash-policy-maximum"), QStringLiteral("10"));
  ASSERT_TRUE(session().invalidNumberFieldKeys.contains("cashManagementPolicy.range"));
  // Made invalid again on purpose and then left that way. Changing the source removes the quick
  // editor, and its error must go with it, since no field would remain in which to correct it.
  solver()->selectSourcePlan(plan);
  settle();
  EXPECT_NE(find(QStringLiteral("solver-cash-policy-") + QString::fromStdString(plan->id)), nullptr);
  EXPECT_EQ(find(QStringLiteral("solver-cash-policy-quick")), nullptr);
  EXPECT_TRUE(session().invalidNumberFieldKeys.empty());
}

// Over the handle the slider's own value: after the pointer rests on it for 250 ms, and while it
// is dragged; beside it stays the worded label.
// The buttons' icons, the answer card's "Save as a plan" among them, take the new theme's colours
// while the page stands as it was built.
TEST_F(SolverPageTest, ButtonIconsTakeTheColoursOfANewTheme) {
  // Both themes are needed later to translate colours back into the roles they play.
  const AppTheme light = testing::defaultTheme(false);
  const AppTheme dark = testing::defaultTheme(true);
  // Applied before the page opens, so the icons are first drawn in the light colours.
  testing::AppliedTheme applied(light);
  open();
  askQuickSpending();
  const QStringList keys = {"solver-save-callout-button",   "solver-edit-simulation-assumptions",
                            "solver-edit-plan-assumptions", "solver-inputs-toggle",
                            "solver-add-plan-expenses",     "solver-open-plan-for-retirement-link"};
  // Reads the colour an icon is actually drawn in. It uses findChild, not the fixture's find, as
  // visibility does not matter here. A missing button gives an invalid colour.
  const auto inkOf = [this](const QString& key) {
    auto* button = page->findChild<QAbstractButton*>(key);
    return button ? testing::inkOf(button->icon().pixmap(button->iconSize()).toImage()) : QColor();
  };
  std::map<QString, QColor> before;
  // Recorded before the switch, because the same buttons are read again afterwards; the page is
  // not rebuilt in between.
  for (const QString& key : keys) before[key] = inkOf(key);
  applied.switchTo(dark);
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    // Colours are compared by role, since the same role has its own value in each theme. Several
    // roles may share one colour, so each side is a list, and one role in common is enough.
    const std::vector<std::string> roles = testing::themeColoursNamed(light, before[key]);
    // An empty list would mean the first icon used no colour of its theme, leaving nothing to
    // compare the new one with.
    ASSERT_FALSE(roles.empty()) << before[key].name().toStdString();
    const std::vector<std::string> rolesNow = testing::themeColoursNamed(dark, inkOf(key));
    EXPECT_TRUE(std::any_of(roles.begin(), roles.end(), [&rolesNow](const std::string& role) {
      return std::find(rolesNow.begin(), rolesNow.end(), role) != rolesNow.end();
    })) << inkOf(key).name().toStdString();
  }
}

TEST_F(SolverPageTest, TheSuccessRateSliderShowsItsValueOverItsHandle) {
  open();
  askQuickSpending();
  // The slider is inside the conditions section, which has to be opened first.
  click(QStringLiteral("solver-conditions-expansion-header"));
  auto* slider = find<QSlider>(QStringLiteral("solver-success-rate-slider"));
  ASSERT_NE(slider, nullptr);
  // The text of a bubble, or an empty string when it is missing or hidden. The cast is unchecked,
  // so the key must belong to a ValueBubble.
  const auto bubble = [this](const char* key) {
    auto* label = static_cast<ValueBubble*>(find<QLabel>(QString::fromUtf8(key)));
    return label && label->isVisible() ? label->shownText() : QString();
  };

  // The pointer comes onto the slider (which may lie outside the page's scrolled view).
  const QPointF centre = QRectF(slider->rect()).center();
  // Sent by hand, as the real pointer takes no part in the test. The event needs the same point in
  // slider, window and screen coordinates.
  QEnterEvent enter(centre, slider->mapTo(slider->window(), centre), slider->mapToGlobal(centre));
  QApplication::sendEvent(slider, &enter);
  // 100 ms is short of the 250 ms rest, so nothing may show yet. The further 250 ms bring the
  // total to about 350, safely past it.
  QTest::qWait(100);
  EXPECT_EQ(bubble("solver-success-rate-hover-tooltip"), QString());
  QTest::qWait(250);
  EXPECT_EQ(bubble("solver-success-rate-hover-tooltip"), QStringLiteral("90%"));
  EXPECT_EQ(bubble("solver-success-rate-value-label"), QString());

  // Held down and moved as in a drag. The drag's own bubble replaces the hover one, so the two
  // never cover each other.
  slider->setSliderDown(true);
  slider->setSliderPosition(95);
  settle();
  EXPECT_EQ(bubble("solver-success-rate-value-label"), QStringLiteral("95%"));
  EXPECT_EQ(bubble("solver-success-rate-hover-tooltip"), QString());
  // The slider counts whole percent and the draft stores a fraction: 95 becomes 0.95 while the
  // handle is still held.
  EXPECT_EQ(session().draft.minSuccessRate, 0.95);
  // Letting go ends the drag but the pointer is still over the slider, so the hover bubble returns
  // with the new value.
  slider->setSliderDown(false);
  settle();
  EXPECT_EQ(bubble("solver-success-rate-value-label"), QString());
  EXPECT_EQ(bubble("solver-success-rate-hover-tooltip"), QStringLiteral("95%"));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(slider, &leave);
  EXPECT_EQ(bubble("solver-success-rate-hover-tooltip"), QString());
}

TEST_F(SolverPageTest, TurningTheSuccessRateOffAsksForOneSteadyProjection) {
  open();
  askQuickSpending();
  click(QStringLiteral("solver-conditions-expansion-header"));
  // Makes sure the slider was there to begin with, so its absence below is the work of the check
  // box.
  ASSERT_TRUE(shown(QStringLiteral("solver-success-rate-slider")));

  click(QStringLiteral("solver-require-success-rate"));

  EXPECT_FALSE(session().draft.requireSuccessRate);
  EXPECT_TRUE(session().draft.touchedFields.contains("requireSuccessRate"));
  EXPECT_FALSE(shown(QStringLiteral("solver-success-rate-slider")));
  // Only the success rate's own control goes. The condition on final net worth does not depend on
  // it and stays.
  EXPECT_TRUE(shown(QStringLiteral("solver-require-terminal-net-worth")));
}

// A savings answer about a saved plan: the quick numbers' spending and savings are not the
// plan's, so only the rate applied to the plan's earned income is said.
TEST_F(SolverPageTest, ASavingsAnswerAboutAPlanSaysOnlyWhatTheRateOfItsIncomeIs) {
  // One income and one expense; the salary is the earned income from which the yearly amount in
  // the answer text is worked out.
  const auto plan = storePlan(engine::testing::planOf(2030, 2040)
                                  .copyWith({.incomes = std::vector{app::testing::income("salary")},
                                             .expenses = std::vector{app::testing::expense("living")}}));
  // A saved plan is solved from the current finances, so these are stored before the page opens.
  const auto today = engine::testing::stateOf(engine::testing::investedHousehold, engine::DateTime::utc(2030, 1, 1));
  ASSERT_FALSE(
      run(container->notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(today)).hasError());
  open();
  run(container->notifier(app::plansProvider)->reloadFromStorage());
  solver()->selectSourcePlan(plan);
  // Taken after the plan is selected, so that this copy already contains the new source. An
  // earlier copy would put the old one back.
  app::SolverDraft draft = session().draft;
  draft.question = app::SolverQuestion::savings;
  draft.synthesizedSavingsAccountId = "brokerage";
  draft.requireSuccessRate = false;
  solver()->updateDraft(draft, true);
  settle();

  click(QStringLiteral("solver-run-button"));
  ASSERT_EQ(solves->size(), 1u) << session().error.value_or("");
  engine::SolverResult result;
  result.status = engine::SolverStatus::solved;
  // A savings answer is a fraction of income, not an amount of money: 0.15 is shown as 15.0%.
  result.answer = 0.15;
  result.resolvedPlan = plan;
  lastSolve().result.complete(result);
  settle();

  // 15% of the 60,000 the salary earns is 9,000 a year, 750 a month.
  EXPECT_EQ(text(QStringLiteral("solver-savings-cost")).toStdString(),
            "The 15.0% answer replaces your current savings rate in the boundary test; it is not added to it. That is "
            "$9,000/year ($750/month) out of $60,000 of earned income.");
  EXPECT_FALSE(shown(QStringLiteral("solver-savings-split")));
  EXPECT_FALSE(shown(QStringLiteral("solver-savings-401k-overflow")));
  EXPECT_FALSE(shown(QStringLiteral("solver-savings-real-terms")));
  // The plan already exists, so the answer is offered as a change to it instead of as a new plan.
  EXPECT_TRUE(shown(QStringLiteral("solver-apply-button")));
  EXPECT_FALSE(shown(QStringLiteral("solver-save-button")));
}

// Find Answers holding a fresh answer about the quick numbers, whose solver built one cash
// account of 5,000, while Current Financials holds nothing.
class SaveAnswerDialogTest : public app::testing::StateTest {
 protected:
  // The solver provider is replaced as a whole, so the dialog finds a finished answer without a
  // page or a run.
  SaveAnswerDialogTest()
      : StateTest({app::solverProvider.overrideWith([] { return std::make_shared<AnsweredWithAccounts>(); })}) {}

  // A notifier whose session begins with a completed answer. Everything else about it is the real
  // one.
  class AnsweredWithAccounts final : public app::SolverNotifier {
   public:
    app::SolverSessionState build(app::reactive::Ref& ref) override {
      // The real build comes first, so the fields not set below have their usual starting values.
      app::SolverSessionState state = SolverNotifier::build(ref);
      state.phase = app::SolverRunPhase::completed;
      engine::SolverResult result;
      result.answer = 4200;
      result.resolvedPlan = app::testing::share(app::testing::emptyPlan("quick"));
      result.currentFinancialState =
          engine::testing::stateOf(R"({"cashAccounts": [{"id": "new", "name": "Savings", "balance": 5000.0}]})",
                                   engine::DateTime::utc(2030, 1, 1));
      state.result = result;
      return state;
    }
  };

  // The same listeners as in the page's fixture. The host is shown because the dialog opens on top
  // of it.
  void SetUp() override {
    keep.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    keep.push_back(container->listen(app::navigationProvider, [](auto&&, auto&&) {}));
    settled(app::plansProvider);
    host.show();
  }
  // Starts the save and returns while it is still waiting for the user. The outcome arrives in
  // saving once the dialog closes, so that member must outlive the dialog.
  QDialog* openDialog() {
    saving.emplace(saveAnswerAsPlan(&host, *container));
    return testing::modalDialog(QStringLiteral("solver-save-plan-dialog"));
  }

  // Parent of the dialog. It is declared before saving and is therefore destroyed after it.
  QWidget host;
  std::vector<app::reactive::Subscription> keep;
  // Empty until openDialog; its value is true when a plan was saved.
  std::optional<testing::Awaited<bool>> saving;
};

// Tries the ways that must not save first, then the one that must, and follows the saved plan into
// storage, current finances and navigation.
TEST_F(SaveAnswerDialogTest, OnlyTheSaveButtonWithANameSavesAndTheAnswersBalancesFillEmptyCurrentFinancials) {
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("solver-save-plan-name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("Plan from Solve"));
  auto* adopt = dialog->findChild<QCheckBox*>(QStringLiteral("solver-save-current-financials"));
  ASSERT_NE(adopt, nullptr);
  // Adopting the answer's balances is ticked from the start, as Current Financials holds nothing
  // that could be overwritten.
  EXPECT_TRUE(adopt->isChecked());

  // Return in the name field must not act as the Save button. The short wait gives a wrong save
  // time to show itself.
  QTest::keyClick(name, Qt::Key_Return);
  QTest::qWait(100);
  EXPECT_TRUE(dialog->isVisible());
  // A name of blanks counts as no name: Save leaves the dialog open and stores nothing.
  name->setText(QStringLiteral("   "));
  testing::press(dialog, QStringLiteral("Save"));
  QTest::qWait(100);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(settled(app::plansProvider).empty());

  // Surrounding blanks are cut off, so the stored name is "Early start".
  name->setText(QStringLiteral("  Early start "));
  testing::press(dialog, QStringLiteral("Save"));
  // Waits for the whole save to finish, not just for the dialog to close, before stored data is
  // read.
  ASSERT_TRUE(saving->endsWithin());
  EXPECT_TRUE(saving->value());
  const app::PlanList plans = settled(app::plansProvider);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0]->name, "Early start");
  // The one cash account is the 5,000 from the answer, taken over because the box was left ticked.
  EXPECT_EQ(settled(app::currentFinancialStateProvider)->cashAccounts.size(), 1u);
  // After saving, the app moves to the plan workspace with the projection in front, so the user
  // lands on the new plan's outcome.
  EXPECT_EQ(container->read(app::planWorkspaceTabProvider), app::PlanWorkspaceTab::projection);
  EXPECT_EQ(container->read(app::navigationProvider).destination, app::ShellDestination::planWorkspace);
}

}  // namespace
}  // namespace kestrova::ui
