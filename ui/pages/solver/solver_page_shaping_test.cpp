/*
 * Pins the texts and numbers that the Find Answers page derives from its state, calling the
 * shaping functions directly without building a widget. Small helpers make sessions, results and
 * balance compositions. Where many inputs go through one function, the cases stand in a table and
 * SCOPED_TRACE names the failing row. Elsewhere one draft or session is changed step by step, so
 * later expectations depend on the lines before them and cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"
#include "engine/state/date_anchor.h"
#include "ui/pages/solver/solver_answer_view.h"
#include "ui/pages/solver/solver_blocking_problems.h"
#include "ui/pages/solver/solver_conditions_panel.h"
#include "ui/pages/solver/solver_inputs_card.h"
#include "ui/pages/solver/solver_market_assumptions_panel.h"
#include "ui/pages/solver/solver_quick_inputs_form.h"
#include "ui/pages/solver/solver_save_plan_texts.h"

namespace kestrova::ui {
namespace {

using app::SolverQuestion;
using app::SolverRunPhase;

// The starting point of each row in the answer table: a spending question whose run has begun but
// has no progress, result or error yet.
app::SolverSessionState spendingRun() {
  app::SolverSessionState session;
  session.draft.question = SolverQuestion::spending;
  session.phase = SolverRunPhase::running;
  return session;
}

// The status is given apart from the answer because the two vary independently: a run out of
// budget still has a value, while an infeasible one has none.
engine::SolverResult answered(std::optional<double> answer, engine::SolverStatus status) {
  engine::SolverResult result;
  result.status = status;
  result.answer = answer;
  return result;
}

// The title follows the presence of a result rather than the phase: a failed run reads "Answer in
// progress" without a result and "Answer" with an older one. A failure changes the label to "run
// failed" but keeps the last known value and headline.
TEST(SolverAnswerViewTest, TheCardFollowsTheRunFromItsFirstEstimateToItsEnd) {
  struct Case {
    const char* name;
    std::function<void(app::SolverSessionState&)> shape;
    const char* title;
    bool busy;
    bool failed;
    bool provisional;
    const char* value;
    const char* label;
    const char* headline;
  };
  // The amounts differ so that the expected $4,200 shows which one wins: the best proven value is
  // preferred to the latest candidate, even though that candidate is marked feasible.
  const engine::SolverProgressEvent proven{.candidate = 4500, .feasible = true, .bestFeasible = 4200};
  const std::vector<Case> cases = {
      {"no progress yet", [](auto&) {}, "Answer in progress", true, false, true, "…", "early estimate · per month",
       "Preparing an initial estimate…"},
      {"a provisional estimate",
       [](auto& s) { s.progress = engine::SolverProgressEvent{.candidate = 5000, .provisional = true}; },
       "Answer in progress", true, false, true, "$5,000", "early estimate · per month",
       "About $5,000/month — checking against your conditions…"},
      {"a checked candidate", [](auto& s) { s.progress = engine::SolverProgressEvent{.candidate = 5200}; },
       "Answer in progress", true, false, false, "$5,200", "checking · per month",
       "About $5,200/month — checking against your conditions…"},
      {"a proven value", [&](auto& s) { s.progress = proven; }, "Answer in progress", true, false, false, "$4,200",
       "best proven · per month", "At least $4,200/month"},
      {"the answer",
       [](auto& s) {
         // Completion and result are set together; the label then loses its qualifier and reads
         // just "per month".
         s.phase = SolverRunPhase::completed;
         s.result = answered(4300, engine::SolverStatus::solved);
       },
       "Answer", false, false, false, "$4,300", "per month", "You can start at about $4,300/month"},
      {"stopped early",
       [](auto& s) {
         s.phase = SolverRunPhase::completed;
         // Running out of budget is not a failure: the value is shown as an answer, but its label
         // stays "best proven".
         s.result = answered(4200, engine::SolverStatus::budgetExhausted);
       },
       "Answer", false, false, false, "$4,200", "best proven · per month", "You can start at about $4,200/month"},
      {"no value passes",
       [](auto& s) {
         s.phase = SolverRunPhase::completed;
         // A completed run can count as failed without any session error. Having no answer gives
         // the dash and its own headline.
         s.result = answered(std::nullopt, engine::SolverStatus::infeasibleEverywhere);
       },
       "Answer", false, true, false, "—", "no feasible value", "No value in this range meets every condition"},
      {"failed after a proven value",
       [&](auto& s) {
         s.phase = SolverRunPhase::failed;
         // The proven value survives the failure, so the card still shows "At least $4,200/month"
         // beside the failed state.
         s.progress = proven;
         s.error = "The answer could not be calculated. Please try again.";
       },
       "Answer in progress", false, true, false, "$4,200", "run failed", "At least $4,200/month"},
      {"failed before any progress",
       [](auto& s) {
         // With neither progress nor result the view remains provisional, and a dash takes the
         // place of the ellipsis shown while running.
         s.phase = SolverRunPhase::failed;
         s.error = "Complete or correct highlighted fields before solving.";
       },
       "Answer in progress", false, true, true, "—", "run failed", "Preparing an initial estimate…"},
      {"failed with an older answer",
       [](auto& s) {
         s.phase = SolverRunPhase::failed;
         // The result of an earlier run stays in the session when a new attempt fails, and the
         // card goes on showing it.
         s.result = answered(4300, engine::SolverStatus::solved);
         s.error = "Complete or correct highlighted fields before solving.";
       },
       "Answer", false, true, false, "$4,300", "run failed", "You can start at about $4,300/month"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row shapes a fresh session, so nothing carries over from the row before.
    app::SolverSessionState session = spendingRun();
    c.shape(session);
    const SolverAnswerView view = solverAnswerView(session, std::nullopt);
    EXPECT_EQ(view.title, c.title);
    EXPECT_EQ(view.busy, c.busy);
    EXPECT_EQ(view.failed, c.failed);
    EXPECT_EQ(view.provisional, c.provisional);
    EXPECT_EQ(view.valueText, c.value);
    EXPECT_EQ(view.valueLabel, c.label);
    EXPECT_EQ(view.headline, c.headline);
  }
}

// Ages are counted in whole calendar months. From November 1979 to January 2040 is 61 * 12 - 10 =
// 722 months, which is 60 years and 2 months.
TEST(SolverAnswerViewTest, ARetirementDateShowsTheAgeFromTheBirthMonthOn) {
  const double january2040 = static_cast<double>(engine::calendarMonthIndex(2040, 1));
  EXPECT_EQ(ageAtCalendarMonth(january2040, app::testing::member("me", 1980, 1)), "60y 0m");
  EXPECT_EQ(ageAtCalendarMonth(january2040, app::testing::member("me", 1979, 11)), "60y 2m");
  // The person is born one month after the date, so there is no age, rather than a negative one.
  EXPECT_EQ(ageAtCalendarMonth(january2040, app::testing::member("me", 2040, 2)), std::nullopt);

  // Quick numbers: born 45 years before today's financial state, in its month.
  app::SolverSessionState session;
  session.draft.question = SolverQuestion::retirement;
  // With no plan, the person is made up from the quick numbers: the default age of 45 against
  // April 2030 gives April 1985.
  const auto person = solverAnswerPerson(session, nullptr, engine::DateTime::utc(2030, 4, 10));
  ASSERT_TRUE(person);
  EXPECT_EQ(person->id, "quick-primary");
  EXPECT_EQ(person->birthYear, 1985);
  EXPECT_EQ(person->birthMonth, 4);
  // Without a date for today's finances the age cannot be turned into a birth month, so there is
  // no person.
  EXPECT_EQ(solverAnswerPerson(session, nullptr, std::nullopt), std::nullopt);
  session.phase = SolverRunPhase::completed;
  // A retirement answer is a calendar month index carried in the result's double. April 2045 is
  // exactly 60 years after the April 1985 birth month.
  session.result = answered(static_cast<double>(engine::calendarMonthIndex(2045, 4)), engine::SolverStatus::solved);
  const SolverAnswerView view = solverAnswerView(session, person);
  EXPECT_EQ(view.valueText, "2045-04");
  EXPECT_EQ(view.ageReference, "age 60y 0m");
}

// The expected lists are compared as vectors, so both the set of problems and their order are
// fixed; the savings row, with two problems, is the one that exercises the order.
TEST(SolverBlockingProblemsTest, EachMissingChoiceIsNamedInOrder) {
  const engine::FinancialPlanPtr plan = app::testing::share(app::testing::emptyPlan("p"));
  const engine::UserAccountContext household = app::testing::household({app::testing::member("me")}, "me");
  // A household with a state but no members. It serves two rows: retirement asks for no link when
  // there is nobody to link to, and quick numbers take their state from here.
  const engine::UserAccountContext inOhio{.stateCode = "OH"};
  struct Case {
    const char* name;
    std::optional<SolverQuestion> question;
    bool onPlan;
    const engine::UserAccountContext* household;
    // Holds the key of a problem that has one and the text of a problem that has none, matching
    // how the loop below names them.
    std::vector<std::string> keysOrTexts;
  };
  const std::vector<Case> cases = {
      {"spending without expenses",
       SolverQuestion::spending,
       true,
       &household,
       {"Select at least one expense before solving."}},
      {"retirement without a link", SolverQuestion::retirement, true, &household, {"solver-needs-retirement-link"}},
      {"retirement without members", SolverQuestion::retirement, true, &inOhio, {}},
      {"savings without spending or a rule",
       SolverQuestion::savings,
       true,
       &household,
       {"Select at least one spending row before solving.",
        "Select a savings rule, or choose an account to save into."}},
      {"quick numbers without a state",
       SolverQuestion::spending,
       false,
       nullptr,
       {"Select your state in Your starting point before solving so state taxes can be calculated."}},
      {"quick numbers with the household's state", SolverQuestion::spending, false, &inOhio, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app::SolverDraft draft;
    draft.question = c.question;
    if (c.onPlan) draft.sourcePlanId = "p";
    std::vector<std::string> named;
    // The plan is passed only in rows asked of a plan; quick-number rows get null here and leave
    // the draft's source id unset.
    for (const auto& problem : solverBlockingProblems(draft, c.onPlan ? plan : nullptr, c.household)) {
      named.push_back(problem.key.empty() ? problem.text : problem.key);
    }
    EXPECT_EQ(named, c.keysOrTexts);
  }
}

// An edited share is clamped to 0 to 1, and the difference is settled by the shares after it,
// wrapping round to the first. Each is used up before the next one is touched, so the sum stays 1.
TEST(SolverCompositionTest, OneEditedShareMovesTheNextOnesInTurn) {
  struct Case {
    const char* name;
    std::string key;
    double fraction;
    std::vector<double> expected;
  };
  // These start from the default 90/10/0. Roth at 20 needs 0.2, and the next share round is
  // taxable: 0.9 becomes 0.7. Taxable at 50 frees 0.4, which goes to pre-tax: 0.1 becomes 0.5.
  // Pre-tax at 150 is cut to 1 and empties the others.
  const std::vector<Case> mixes = {
      {"Roth 20", "taxSplit.taxFree", 0.2, {0.7, 0.1, 0.2}},
      {"taxable 50", "taxSplit.taxable", 0.5, {0.5, 0.5, 0.0}},
      {"pre-tax 150", "taxSplit.taxDeferred", 1.5, {0.0, 1.0, 0.0}},
  };
  for (const Case& c : mixes) {
    SCOPED_TRACE(c.name);
    const engine::SavingsTaxSplit split = updatedTaxSplit(std::nullopt, c.key, c.fraction);
    // Compared with a tolerance because shares such as 0.9 - 0.2 are not exact in binary floating
    // point.
    EXPECT_NEAR(split.taxable, c.expected[0], 1e-9);
    EXPECT_NEAR(split.taxDeferred, c.expected[1], 1e-9);
    EXPECT_NEAR(split.taxFree, c.expected[2], 1e-9);
  }
  // These start from the default 60/30/10. Bonds at 0 hand their 0.3 to cash, the next share,
  // making 0.4. Stocks at 80 take 0.2 from bonds. Cash at 50 wraps round and takes 0.4 from
  // stocks.
  const std::vector<Case> allocations = {
      {"bonds 0", "allocation.bond", 0.0, {0.6, 0.0, 0.4}},
      {"stocks 80", "allocation.stock", 0.8, {0.8, 0.1, 0.1}},
      {"cash 50", "allocation.cash", 0.5, {0.2, 0.3, 0.5}},
  };
  for (const Case& c : allocations) {
    SCOPED_TRACE(c.name);
    const engine::QuickPlanAllocation mix = updatedAllocation(std::nullopt, c.key, c.fraction);
    EXPECT_NEAR(mix.stock, c.expected[0], 1e-9);
    EXPECT_NEAR(mix.bond, c.expected[1], 1e-9);
    EXPECT_NEAR(mix.cash, c.expected[2], 1e-9);
  }
  // A key that names no share is an error rather than an edit that is silently ignored.
  EXPECT_THROW(updatedTaxSplit(std::nullopt, "taxSplit.other", 0.1), engine::ArgumentError);
  EXPECT_THROW(updatedAllocation(std::nullopt, "allocation.gold", 0.1), engine::ArgumentError);
}

TEST(SolverSummariesTest, EachFoldedSectionSaysWhatItHolds) {
  app::SolverDraft draft;
  EXPECT_EQ(quickRetirementSummary(draft.quickInputs), "Retire at 65 · claim at 67 · benefit income-based estimate");
  EXPECT_EQ(quickTaxSummary(draft.quickInputs), "Single · 90/10/0 taxable/pre-tax/Roth");
  EXPECT_EQ(solverMarketSummary(draft, solverMarketMode(draft, true)),
            "60/30/10 stocks/bonds/cash · historical market returns · plan cash assumptions");
  EXPECT_EQ(solverConditionsSummary(draft), "Require 90% success · resampled market history");

  // The retirement age shown is never below the current age, so the default 65 becomes 70, while
  // the claiming age stays at 67. The yearly benefit is shown per month: 24000 / 12 = 2000.
  draft.quickInputs.currentAge = 70;
  draft.quickInputs.annualSocialSecurity = 24000;
  draft.quickInputs.includeSpouse = true;
  EXPECT_EQ(quickRetirementSummary(draft.quickInputs), "Retire at 70 · claim at 67 · benefit $2,000/month");
  EXPECT_EQ(quickTaxSummary(draft.quickInputs), "Married filing jointly · 90/10/0 taxable/pre-tax/Roth");

  // Changing the question also changes the wording of the simulation: "resampled market history"
  // becomes "random simulations" for a required return.
  draft.question = SolverQuestion::requiredReturn;
  draft.requireTerminalNetWorth = true;
  EXPECT_EQ(solverConditionsSummary(draft), "Require 90% success with your ending floor · random simulations");
  EXPECT_EQ(solverMarketSummary(draft, solverMarketMode(draft, false)),
            "Saved Simulation assumptions · random annual rates");

  // Without a success rate the summary describes the fast projection and leaves out the ending
  // floor, although that is still required in this draft.
  draft.requireSuccessRate = false;
  EXPECT_EQ(solverConditionsSummary(draft), "Fast projection · steady annual returns");
  // A null plan means quick numbers; the call below passes a plan and gets its name instead.
  EXPECT_EQ(solverInputsSummary(draft, nullptr), "Quick numbers · fast projection, steady returns");
  draft.requireSuccessRate = true;
  draft.terminalNetWorth = 250000;
  const engine::FinancialPlan plan = app::testing::emptyPlan("p");
  EXPECT_EQ(solverInputsSummary(draft, &plan), "From Plan p · 90% success · ends above $250K");

  // Only the 90% label carries the recommendation; 91% is a plain percentage.
  EXPECT_EQ(solverSuccessRateLabel(0.9), "90% recommended");
  EXPECT_EQ(solverSuccessRateLabel(0.91), "91%");
}

// Derives the total from the buckets, so a test cannot state one that disagrees with them. The sum
// is taken before the buckets are moved into the result.
app::SolverBalanceComposition composition(std::vector<app::SolverBalanceBucketSummary> buckets, int64_t assets = 0,
                                          int64_t debts = 0) {
  double total = 0;
  for (const auto& bucket : buckets) total += bucket.balance;
  return {std::move(buckets), total, assets, debts};
}

TEST(SolverSavePlanTextsTest, TheDialogSaysWhatHappensToPropertyDebtsAndTheProfile) {
  using Bucket = engine::WithdrawalAccountBucket;
  // Counts choose singular or plural, a count of zero leaves its noun out, and two zeros give the
  // short general sentence.
  EXPECT_EQ(propertyNote(composition({}, 1, 2)),
            "Your 1 property and 2 debts stay as they are — the solve ran without them, so the projection can still "
            "differ from this answer.");
  EXPECT_EQ(propertyNote(composition({}, 3, 0)),
            "Your 3 properties stay as they are — the solve ran without them, so the projection can still differ from "
            "this answer.");
  EXPECT_EQ(propertyNote(composition({})), "Property and debts are kept.");
  // The total is 1234.4 + 1000 = 2234.4, shown in whole dollars. Only the first 32 characters are
  // compared, which leaves the rest of the explanation free to change.
  EXPECT_EQ(splitExplanation(composition({{Bucket::cash, 1234.4}, {Bucket::taxDeferred, 1000}})).substr(0, 32),
            "Your total savings of $2,234 was");

  // Stands for the profile the answer was modelled on. In the pairs below it comes second, after
  // the user's saved profile.
  const engine::UserProfile march1980 = app::testing::member("quick-primary", 1980, 3);
  EXPECT_EQ(profileNote({std::nullopt, march1980}),
            "You have no user profile yet, so this answer's will be saved as one: born March 1980, from the age you "
            "entered. Every plan shares it.");
  EXPECT_EQ(profileNote({app::testing::member("me", 1980, 3), march1980}),
            "Your user profile stays as it is — the age you entered here is not saved to it.");
  // When the birth months differ, the note has to name both and warn that the projection can
  // differ; with equal months it stays short.
  EXPECT_EQ(profileNote({app::testing::member("me", 1975, 7), march1980}),
            "Your user profile stays as it is (born July 1975) — the age you entered here is not saved to it. This "
            "answer modelled you as born March 1980, and the plan keeps the retirement and Social Security dates that "
            "came from it, so its projection can differ from this answer.");
  // An answer without a modelled profile has nothing to compare, so there is no note at all.
  EXPECT_EQ(profileNote({app::testing::member("me"), std::nullopt}), std::nullopt);
  EXPECT_EQ(profileNoteIcon({std::nullopt, march1980}), IconName::account);
  EXPECT_EQ(profileNoteIcon({app::testing::member("me", 1980, 3), march1980}), IconName::account);
  // The info icon marks the one case of the three in which the saved and the modelled birth months
  // disagree.
  EXPECT_EQ(profileNoteIcon({app::testing::member("me", 1975, 7), march1980}), IconName::info);

  // A gap of exactly one dollar still counts as the same balance.
  const app::SolverCurrentFinancialsReconciliation same{composition({{Bucket::cash, 1000}}),
                                                        composition({{Bucket::cash, 1001}})};
  EXPECT_EQ(reconciliationHeading(same),
            "This answer was measured on its own synthesized accounts rather than on your Current Financials.");
  // At 1001.01 the gap is 1.01, just past the tolerance, and the heading changes to say that the
  // balances differ.
  const app::SolverCurrentFinancialsReconciliation differs{composition({{Bucket::cash, 1000}}),
                                                           composition({{Bucket::cash, 1001.01}})};
  EXPECT_EQ(reconciliationHeading(differs),
            "This answer was measured on balances your Current Financials does not have.");
}

}  // namespace
}  // namespace kestrova::ui
