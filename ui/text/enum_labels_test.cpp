/*
 * Guards the label tables against the mistakes the build cannot see, and checks the fitting of
 * drop-down text and a few filled-in messages. One test walks whole enums looking for repeated or
 * empty labels; another pins chosen values to exact words, which catches a table whose labels are
 * all present but in the wrong order. The last test covers messages declared in Texts.
 */
#include "ui/text/enum_labels.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QSet>

#include "ui/text/texts.h"

namespace kestrova::ui {
namespace {

using namespace engine;

// Every label of one enum, in declaration order.
template <typename E, size_t N>
QStringList allLabels(const EnumNames<E, N>&, QString (*label)(E)) {
  QStringList labels;
  // Counts through the values by index, which needs the same gapless numbering from 0 as the
  // lookup itself. N is deduced from the engine's list of names, so a new value is covered without
  // a change here.
  for (size_t i = 0; i < N; ++i) labels << label(static_cast<E>(i));
  return labels;
}

TEST(EnumLabelsTest, EveryEnumHasOneDistinctLabelPerValue) {
  // A new enum is not picked up by itself; it needs its own line here.
  const std::vector<QStringList> tables{
      allLabels(frequencyNames, frequencyLabel),
      allLabels(incomeTypeNames, incomeTypeLabel),
      allLabels(expenseTypeNames, expenseTypeLabel),
      allLabels(assetTypeNames, assetTypeLabel),
      allLabels(debtTypeNames, debtTypeLabel),
      allLabels(investmentAccountTypeNames, investmentAccountTypeLabel),
      allLabels(entityTypeNames, entityTypeLabel),
      allLabels(withdrawalAccountBucketNames, withdrawalAccountBucketLabel),
      allLabels(taxFilingStatusNames, taxFilingStatusLabel),
  };
  for (const QStringList& labels : tables) {
    // A set drops repeats, so ten labels with one used twice leave nine and the sizes differ. The
    // joined list in the message then shows which table it was.
    const QSet<QString> distinct(labels.begin(), labels.end());
    EXPECT_EQ(distinct.size(), labels.size()) << labels.join(", ").toStdString();
    // QString() compares equal to any empty string, so this catches a blank label as well as a
    // null one.
    EXPECT_FALSE(distinct.contains(QString())) << labels.join(", ").toStdString();
  }
}

// The ends of each table and the labels that differ from the value's name, where a shifted or
// misspelt table shows first.
TEST(EnumLabelsTest, LabelsThatDifferFromTheirNames) {
  // Distinct labels can still be shifted by one place. Pinning values near the start and the end,
  // such as annual and never, shows such a shift.
  const std::vector<std::pair<QString, const char*>> cases{
      {frequencyLabel(Frequency::annual), "Annual"},
      {frequencyLabel(Frequency::semiAnnual), "Semi-Annual"},
      {frequencyLabel(Frequency::biWeekly), "Bi-Weekly"},
      {frequencyLabel(Frequency::oneTime), "One-Time"},
      {frequencyLabel(Frequency::never), "Never"},
      {incomeTypeLabel(IncomeType::rsuGrant), "RSU Grant"},
      {incomeTypeLabel(IncomeType::customIncome), "Custom Income"},
      {expenseTypeLabel(ExpenseType::debt), "Debt Payment"},
      {expenseTypeLabel(ExpenseType::dependent), "Dependent Care"},
      {expenseTypeLabel(ExpenseType::customExpense), "Custom Expense"},
      {assetTypeLabel(AssetType::other), "Other Asset"},
      {debtTypeLabel(DebtType::creditCard), "Credit Card"},
      {debtTypeLabel(DebtType::other), "Other Debt"},
      {investmentAccountTypeLabel(InvestmentAccountType::traditional401k), "Traditional 401(k)"},
      {investmentAccountTypeLabel(InvestmentAccountType::healthSavingsAccount), "Health Savings Account (HSA)"},
      {investmentAccountTypeLabel(InvestmentAccountType::educationSavings529), "529 Education Savings"},
      {entityTypeLabel(EntityType::capitalGain), "Capital Gain"},
      {entityTypeLabel(EntityType::expense), "Expense"},
      {withdrawalAccountBucketLabel(WithdrawalAccountBucket::taxDeferred), "Tax-Deferred"},
      {withdrawalAccountBucketLabel(WithdrawalAccountBucket::taxFree), "Tax-Free"},
      {taxFilingStatusLabel(TaxFilingStatus::marriedFilingJointly), "Married filing jointly"},
      {taxFilingStatusLabel(TaxFilingStatus::headOfHousehold), "Head of household"},
  };
  // Standard strings let a failure print as readable text.
  for (const auto& [label, expected] : cases) EXPECT_EQ(label.toStdString(), expected);
}

TEST(EnumLabelsTest, DropdownTextIsOneLineCutWithAnEllipsis) {
  // The default font differs between set-ups, so no pixel widths are expected below: 1000 is
  // simply ample for these short texts, and the narrow width is measured from the font itself.
  const QFontMetrics metrics{QFont()};
  EXPECT_EQ(localizedDropdownText("Roth IRA", metrics, 1000), "Roth IRA");
  EXPECT_EQ(localizedDropdownText("Health\nSavings", metrics, 1000), "Health Savings");
  // Room for the word "Health" alone cannot hold the full label, so a cut is certain in any font.
  const QString cut =
      localizedDropdownText("Health Savings Account (HSA)", metrics, metrics.horizontalAdvance("Health"));
  // U+2026 is the single ellipsis character. Only the ending is checked, since how many letters
  // remain depends on the font.
  EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
}

TEST(TextsTest, MessagesWithPlaceholders) {
  EXPECT_EQ(Texts::termsGateChangedBody("October 8, 2026", "Kestrova").toStdString(),
            "The updated Terms of Service took effect on October 8, 2026. Review them to keep using Kestrova.");
  EXPECT_EQ(Texts::unexpectedErrorMessage("close the app").toStdString(), "Unable to close the app. Please try again.");
  // Quotes in a plan's name stay as typed inside the message's own quotes; nothing is escaped.
  EXPECT_EQ(Texts::deletePlanBody("Early \"retire\"").toStdString(),
            "Delete \"Early \"retire\"\"? This cannot be undone.");
}

}  // namespace
}  // namespace kestrova::ui
