// A couple's car loan as they enter it on Current Financials and read it in the year-by-year
// projection: its monthly payment is paid among the expenses of every year while it is owed.
#include <gtest/gtest.h>

#include <QDate>
#include <QLineEdit>
#include <QPushButton>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "runner/journeys/window_lookups.h"

namespace kestrova::runner::journeys {
namespace {

// Current Financials: 200,000 in checking and a car loan of 18,000 at 6 % paid 580 a month,
// originated today.
void enterFinances(Journey& user) {
  user.press(QStringLiteral("Current Financials"));
  user.waitFor(QStringLiteral("Save for another day"));
  user.click(keyed<QPushButton>(user, "current-financials-cash-add"));
  user.waitFor(QStringLiteral("Add Cash Account"));
  fill(user, "cash-account-name", QStringLiteral("Checking"));
  fill(user, "cash-account-balance", QStringLiteral("200000"));
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Cash account saved.")); },
                 QStringLiteral("the saved cash account"));

  user.click(keyed<QPushButton>(user, "current-financials-debts-add"));
  user.waitFor(QStringLiteral("Add Debt"));
  fill(user, "debt-name", QStringLiteral("Car loan"));
  fill(user, "debt-principal", QStringLiteral("18000"));
  fill(user, "debt-balance", QStringLiteral("18000"));
  fill(user, "debt-rate", QStringLiteral("6"));
  fill(user, "debt-payment", QStringLiteral("580"));
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Debt saved.")); }, QStringLiteral("the saved debt"));
}

TEST(LoansJourney, ACarLoansPaymentsArePaidAmongTheExpensesOfEveryYear) {
  const QDate today = QDate::currentDate();
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Couple plan"));
  enterOhioCouple(user);
  enterFinances(user);

  user.click(planTile(user, QStringLiteral("Couple plan")));
  user.press(QStringLiteral("Income & Expenses"));
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-expenses-add")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Add Expense")); }, QStringLiteral("the expense dialog"));
  fillItem(user, QStringLiteral("expense-form"), QStringLiteral("Monthly amount"), QStringLiteral("Living"),
           QStringLiteral("7000"));
  saveItem(user, QStringLiteral("Expense saved."));

  user.press(QStringLiteral("Projection"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")); },
                 QStringLiteral("the projection"), 120'000);
  user.press(QStringLiteral("Future money"));

  // The living costs of the whole calendar year, 12 × 7,000, with the loan's payments of 580 at
  // the end of each month from today's on: 13 − today's month of them this year, 12 the next (at
  // 0.5 % a month the 18,000 owed takes 35 payments to clear).
  const int year = today.year();
  const double paymentsThisYear = 13 - today.month();
  EXPECT_EQ(tableCell(user, QStringLiteral("Expenses"), year), dollars(84'000 + 580 * paymentsThisYear));
  EXPECT_EQ(tableCell(user, QStringLiteral("Expenses"), year + 1), dollars(84'000 + 12 * 580));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
