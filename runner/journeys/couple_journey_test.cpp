// A couple's first week, as they enter it through the forms by mouse and keyboard at 800 × 600:
// Dale and Pat, both 62, in Ohio, with four accounts, a house with a mortgage, a car loan, two
// salaries, a yearly expense and Social Security. Their plan's first and second years read as
// worked out by hand, every Find Answers question about it answers, and a blank plan over the
// same finances simulates every run to its end.
//
// These journeys run on a clock that starts at noon on 25 December 2026 (UTC), which their ctest
// entry fixes, so that the hand figures hold on any day.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"
#include "runner/journeys/solver_steps.h"
#include "runner/journeys/window_lookups.h"
#include "ui/controls/percentage_composition_field.h"

namespace kestrova::runner::journeys {
namespace {

const QString planName = QStringLiteral("Our plan");

void chooseKeyed(Journey& user, const char* key, const QString& item) {
  chooseInDropdown(user, keyed<QComboBox>(user, key), item);
}

void addInvestmentAccount(Journey& user, const QString& name, const QString& type, const QString& owner,
                          const QString& balance) {
  user.click(keyed<QPushButton>(user, "current-financials-investments-add"));
  user.waitFor(QStringLiteral("Add Investment Account"));
  fill(user, "investment-account-name", name);
  chooseKeyed(user, "investment-account-type", type);
  if (!owner.isEmpty()) chooseKeyed(user, "investment-account-owner", owner);
  fill(user, "investment-account-balance", balance);
  auto* composition = keyed<ui::PercentageCompositionField>(user, "investment-account-composition");
  user.click(composition->field("stock")->lineEdit());
  user.retype(QStringLiteral("60"));
  user.click(composition->field("bond")->lineEdit());
  user.retype(QStringLiteral("40"));
  saveItem(user, QStringLiteral("Investment account saved."));
}

// Current Financials, today: 200,000 in checking; a joint brokerage account, Dale's 401(k) and
// Pat's Roth IRA; a house of 400,000 whose 30-year mortgage started on 25 June 2013 and owes
// 120,000 at 3.5 %, its payment left to the terms; a car loan taken out today, 18,000 at 6 %
// paid 580 a month.
void enterFinances(Journey& user) {
  user.press(QStringLiteral("Current Financials"));
  user.waitFor(QStringLiteral("Save for another day"));
  user.click(keyed<QPushButton>(user, "current-financials-cash-add"));
  user.waitFor(QStringLiteral("Add Cash Account"));
  fill(user, "cash-account-name", QStringLiteral("Checking"));
  fill(user, "cash-account-balance", QStringLiteral("200000"));
  saveItem(user, QStringLiteral("Cash account saved."));

  addInvestmentAccount(user, QStringLiteral("Brokerage"), QStringLiteral("Taxable Investment"), QString(),
                       QStringLiteral("250000"));
  addInvestmentAccount(user, QStringLiteral("Dale 401(k)"), QStringLiteral("Traditional 401(k)"),
                       QStringLiteral("Dale"), QStringLiteral("300000"));
  addInvestmentAccount(user, QStringLiteral("Pat Roth IRA"), QStringLiteral("Roth IRA"), QStringLiteral("Pat"),
                       QStringLiteral("100000"));

  user.click(keyed<QPushButton>(user, "current-financials-assets-add"));
  fill(user, "asset-name-field", QStringLiteral("Home"));
  chooseKeyed(user, "asset-type-field", QStringLiteral("House"));
  fill(user, "asset-value-field", QStringLiteral("400000"));
  user.click(keyed(user, "asset-financed-switch"));
  fill(user, "asset-loan-principal-field", QStringLiteral("150000"));
  fill(user, "asset-loan-balance-field", QStringLiteral("120000"));
  fill(user, "asset-loan-rate-field", QStringLiteral("3.5"));
  fill(user, "asset-loan-term-field", QStringLiteral("360"));
  QWidget* loanStart = keyed(user, "asset-loan-start-date");
  user.click(loanStart);
  fill(user, "date-picker-text", QStringLiteral("2013-06-25"));
  user.key(Qt::Key_Return);
  user.waitUntil([&] { return loanStart->property("text").toString() == QStringLiteral("2013-06-25"); },
                 QStringLiteral("the typed loan start"));
  saveItem(user, QStringLiteral("Asset saved."));

  user.click(keyed<QPushButton>(user, "current-financials-debts-add"));
  user.waitFor(QStringLiteral("Add Debt"));
  fill(user, "debt-name", QStringLiteral("Car loan"));
  chooseKeyed(user, "debt-type", QStringLiteral("Auto Loan"));
  fill(user, "debt-principal", QStringLiteral("18000"));
  fill(user, "debt-balance", QStringLiteral("18000"));
  fill(user, "debt-rate", QStringLiteral("6"));
  fill(user, "debt-payment", QStringLiteral("580"));
  saveItem(user, QStringLiteral("Debt saved."));
}

void addFlow(Journey& user, const char* kind, const QString& name, const QString& owner, const QString& frequency,
             const QString& amount, const QString& message) {
  const QString key = QString::fromUtf8(kind);
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-%1s-add").arg(key)));
  fill(user, (key + QStringLiteral("-name-field")).toUtf8().constData(), name);
  if (!owner.isEmpty()) chooseKeyed(user, "plan-owner-dropdown", owner);
  chooseKeyed(user, (key + QStringLiteral("-frequency-field")).toUtf8().constData(), frequency);
  fill(user, (key + QStringLiteral("-amount-field")).toUtf8().constData(), amount);
  saveItem(user, message);
}

// Social Security on Plan Settings: Dale 2,400 and Pat 1,800 a month, each claimed at 67 (2031)
// as the card proposes.
void enterSocialSecurity(Journey& user) {
  user.press(QStringLiteral("Plan Settings"));
  user.press(QStringLiteral("Social Security"));
  std::vector<QLineEdit*> benefits;
  user.waitUntil(
      [&] {
        benefits.clear();
        for (auto* field : user.window().findChildren<QLineEdit*>()) {
          if (field->isVisible() && field->objectName().startsWith(QStringLiteral("social-security-monthly-"))) {
            benefits.push_back(field);
          }
        }
        return benefits.size() == 2;
      },
      QStringLiteral("the two monthly benefits"));
  std::sort(benefits.begin(), benefits.end(), [&](QLineEdit* a, QLineEdit* b) {
    return a->mapTo(&user.window(), QPoint()).y() < b->mapTo(&user.window(), QPoint()).y();
  });
  user.click(benefits[0]);
  user.retype(QStringLiteral("2400"));
  user.click(benefits[1]);
  user.retype(QStringLiteral("1800"));
  user.waitUntil(
      [&] {
        const auto& entered = openDraft(user)->socialSecurityBenefits.users;
        return entered.size() == 2 && std::ranges::all_of(entered, [](const auto& benefit) {
                 return benefit.annualAmount == 2400 * 12 || benefit.annualAmount == 1800 * 12;
               });
      },
      QStringLiteral("both benefits in the draft"));
}

// The couple's plan entered as they enter it, then saved: salaries of 7,500 (Dale) and 5,000
// (Pat) a month and 80,000 of living costs a year, none of them growing.
void enterTheCouplesPlan(Journey& user) {
  user.resizeWindow({800, 600});
  createPlan(user, planName);
  enterOhioCouple(user);
  enterFinances(user);
  user.click(planTile(user, planName));
  user.press(QStringLiteral("Income & Expenses"));
  user.waitFor(QStringLiteral("Income sources"));
  addFlow(user, "income", QStringLiteral("Dale salary"), QStringLiteral("Dale"), QStringLiteral("Monthly"),
          QStringLiteral("7500"), QStringLiteral("Income saved."));
  addFlow(user, "income", QStringLiteral("Pat salary"), QStringLiteral("Pat"), QStringLiteral("Monthly"),
          QStringLiteral("5000"), QStringLiteral("Income saved."));
  addFlow(user, "expense", QStringLiteral("Living"), QString(), QStringLiteral("Annual"), QStringLiteral("80000"),
          QStringLiteral("Expense saved."));
  enterSocialSecurity(user);
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return !openPlanIsDirty(user); }, QStringLiteral("the plan to be saved"));
}

// The day the ctest entry starts the clock on.
const QString fixedDay = QStringLiteral("2026-12-25");

TEST(CoupleJourney, TheFirstAndSecondYearsOfAPlanEnteredThroughTheFormsReadAsWorkedOutByHand) {
  ASSERT_EQ(QDate::currentDate().toString(Qt::ISODate), fixedDay) << "run through ctest, which fixes the clock";
  Journey user(journeyDesktop());
  user.start();
  enterTheCouplesPlan(user);

  user.press(QStringLiteral("Projection"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Year-by-Year Projection")); },
                 QStringLiteral("the projection"), 120'000);
  user.press(QStringLiteral("Future money"));
  user.press(QStringLiteral("Year-by-Year Projection"));
  user.press(QStringLiteral("Columns"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Choose columns")); }, QStringLiteral("the column picker"));
  clickFieldTile(user, QStringLiteral("Loans"));
  user.press(QStringLiteral("Done"));

  // The mortgage's payment: of its 360 months from 25 June 2013, 162 are gone today and 198
  // remain. With r = 0.035 / 12 = 0.00291667, (1 + r)^198 = 1.780082 and the payment is
  // 120,000 × r × 1.780082 / 0.780082 = 798.6708.
  constexpr double r = 0.035 / 12;
  constexpr double mortgagePayment = 798.6708;
  // 2026 is the calendar year: the 80,000 once, the mortgage's twelve payments (eleven replayed
  // before today, December's after it) and the car loan's one, today's: 80,000 + 9,584.05 + 580.
  EXPECT_EQ(tableCell(user, QStringLiteral("Expenses"), 2026), dollars(80'000 + 12 * mortgagePayment + 580));
  // 2027: the 80,000, twelve payments of each loan: 80,000 + 9,584.05 + 6,960 = 96,544.05.
  EXPECT_EQ(tableCell(user, QStringLiteral("Expenses"), 2027), dollars(80'000 + 12 * mortgagePayment + 12 * 580));

  // The loans at the end of 2026 owe today's balances after December's payments: the mortgage
  // 120,000 + 350 of interest − 798.67 = 119,551.33, the car 18,000 + 90 − 580 = 17,510.
  EXPECT_EQ(tableCell(user, QStringLiteral("Loans"), 2026), dollars(-(120'000 * (1 + r) - mortgagePayment + 17'510)));
  // At the end of 2027, after 13 payments from today: the mortgage 120,000 × (1 + r)^13 −
  // 798.67 × ((1 + r)^13 − 1) / r = 124,630.48 − 10,566.37 = 114,064.11 ((1 + r)^13 = 1.0385874);
  // the car 18,000 × 1.005^13 − 580 × (1.005^13 − 1) / 0.005 = 19,205.75 − 7,770.40 = 11,435.35
  // (1.005^13 = 1.0669862). Together 125,499.46.
  EXPECT_EQ(tableCell(user, QStringLiteral("Loans"), 2027), dollars(-125'499.46));

  // Each year's income: the salaries, 12 × (7,500 + 5,000) = 150,000, and what the accounts
  // earned in the taxable bucket, in columns of their own (each shown to the dollar, so the sum
  // of the shown figures is off by at most 2.5). Checking covers every payment: in 2026 it holds
  // 200,000 + December's 12,500 against December's 81,379 and the year's tax, less than 60,000
  // on 150,000 of salary; in 2027 it holds more than the year's 96,544 and tax before any salary.
  // So nothing is drawn from the investments, whose draws would count as income too.
  for (const int year : {2026, 2027}) {
    SCOPED_TRACE(year);
    const auto amount = [&](const char* column) {
      // A column left out holds nothing in any year.
      QString text = tableCell(user, QString::fromUtf8(column), year);
      return text.remove(QLatin1Char('$')).remove(QLatin1Char(',')).toDouble();
    };
    const double earned =
        amount("Dividend") + amount("Cash Interest") + amount("Bond Interest") + amount("Realized Capital Gain/Loss");
    EXPECT_NEAR(amount("Income"), 150'000 + earned, 2.5);
    const QString drawn = tableCell(user, QStringLiteral("Withdrawal"), year);
    EXPECT_TRUE(drawn.isEmpty() || drawn == dollars(0)) << drawn.toStdString();
    const QString benefits = tableCell(user, QStringLiteral("Social Security"), year);
    EXPECT_TRUE(benefits.isEmpty() || benefits == dollars(0)) << "claimed from 2031: " << benefits.toStdString();
  }
  EXPECT_EQ(user.errorLog(), QString());
}

TEST(CoupleJourney, InTheDarkThemeEveryQuestionAboutThePlanAnswersAndABlankPlanSimulatesEveryRun) {
  ASSERT_EQ(QDate::currentDate().toString(Qt::ISODate), fixedDay) << "run through ctest, which fixes the clock";
  Journey user(journeyDesktop());
  user.start();
  user.press(QStringLiteral("Settings"));
  user.press(QStringLiteral("Preferences"));
  user.press(QStringLiteral("Dark"));
  user.waitUntil([] { return QApplication::palette().color(QPalette::Window).lightness() < 128; },
                 QStringLiteral("the dark theme"));
  enterTheCouplesPlan(user);

  openFindAnswers(user);
  pressKeyed(user, QStringLiteral("solver-question-spending"));
  pressKeyed(user, QStringLiteral("solver-source-mode-plan"));
  askEveryQuestionOf(user, planName);

  // The same finances with nothing planned.
  createPlan(user, QStringLiteral("Nothing planned"));
  simulateEveryRunToItsEnd(user);
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
