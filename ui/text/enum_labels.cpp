/*
 * Turns engine enum values into English labels by using the value as an index into a fixed table.
 * Each table is built at compile time by exactly, which checks its length against the engine's own
 * list of names, and is read through labelAt by one typed function per enum. localizedDropdownText
 * stands apart and fits any text into a given width.
 */
#include "ui/text/enum_labels.h"

#include <QFontMetrics>
#include <array>
#include <cstddef>

namespace kestrova::ui {
namespace {

// One label per enum value, in declaration order; a missing label fails the build.
template <size_t N, size_t M>
constexpr std::array<const char*, N> exactly(const char* const (&labels)[M]) {
  // N comes from the engine's names and M from the labels written out. Without this check, a short
  // list would make the loop read past its end and a long one would lose its last labels.
  static_assert(N == M, "one label per enum value");
  std::array<const char*, N> table{};
  for (size_t i = 0; i < N; ++i) table[i] = labels[i];
  return table;
}

// Works only while an enum counts up from 0 without gaps, as the value is the index: the tenth
// frequency has the value 9 and gives "Never". A value past the table makes at throw
// std::out_of_range instead of reading stray memory.
template <typename E, size_t N>
QString labelAt(const std::array<const char*, N>& labels, E value) {
  return QString::fromUtf8(labels.at(static_cast<size_t>(value)));
}

// The length check does not see order. Two labels swapped here still build and then name each
// other's values.
constexpr auto frequencyLabels =
    exactly<engine::frequencyNames.names.size()>({"Annual", "Semi-Annual", "Quarterly", "Monthly", "Semi-Monthly",
                                                  "Bi-Weekly", "Weekly", "Daily", "One-Time", "Never"});

constexpr auto incomeTypeLabels = exactly<engine::incomeTypeNames.names.size()>(
    {"Salary", "Side Hustle", "Social Security", "RSU Grant", "Hourly Wage", "Inheritance", "Pension", "Rental Income",
     "Business Income", "Disability Benefits", "Unemployment Benefits", "Alimony", "Child Support", "Custom Income"});

constexpr auto expenseTypeLabels = exactly<engine::expenseTypeNames.names.size()>(
    {"Living Expense", "Rent", "Debt Payment", "Student Loans", "Dependent Care", "Education", "Health Care",
     "Vacation", "Wedding", "Charity", "Travel", "Emergency", "Custom Expense"});

constexpr auto assetTypeLabels =
    exactly<engine::assetTypeNames.names.size()>({"House", "Vehicle", "Jewelry", "Art", "Other Asset"});

constexpr auto debtTypeLabels = exactly<engine::debtTypeNames.names.size()>(
    {"Credit Card", "Student Loan", "Mortgage", "Auto Loan", "Personal Loan", "Business Loan", "Home Equity Loan",
     "Medical Debt", "Tax Debt", "Payday Loan", "Other Debt"});

constexpr auto investmentAccountTypeLabels = exactly<engine::investmentAccountTypeNames.names.size()>(
    {"Cash", "Roth IRA", "Traditional IRA", "Traditional 401(k)", "Roth 401(k)", "Traditional 403(b)", "Roth 403(b)",
     "Traditional 457(b)", "Roth 457(b)", "Taxable Investment", "Health Savings Account (HSA)",
     "529 Education Savings"});

// Labels are distinct only within one table: "Cash" and "Salary" also occur in others, so a label
// alone does not tell which enum it came from.
constexpr auto entityTypeLabels = exactly<engine::entityTypeNames.names.size()>(
    {"Cash", "Bond", "Stock", "Dividend", "Interest", "Capital Gain", "Asset", "Debt", "Income", "Salary", "Expense"});

constexpr auto withdrawalAccountBucketLabels =
    exactly<engine::withdrawalAccountBucketNames.names.size()>({"Cash", "Taxable", "Tax-Deferred", "Tax-Free"});

constexpr auto taxFilingStatusLabels =
    exactly<engine::taxFilingStatusNames.names.size()>({"Single", "Married filing jointly", "Head of household"});

}  // namespace

// labelAt accepts any enum with any table, so these typed functions are what holds each enum to
// its own labels.
QString frequencyLabel(engine::Frequency value) {
  return labelAt(frequencyLabels, value);
}
QString incomeTypeLabel(engine::IncomeType value) {
  return labelAt(incomeTypeLabels, value);
}
QString expenseTypeLabel(engine::ExpenseType value) {
  return labelAt(expenseTypeLabels, value);
}
QString assetTypeLabel(engine::AssetType value) {
  return labelAt(assetTypeLabels, value);
}
QString debtTypeLabel(engine::DebtType value) {
  return labelAt(debtTypeLabels, value);
}
QString investmentAccountTypeLabel(engine::InvestmentAccountType value) {
  return labelAt(investmentAccountTypeLabels, value);
}
QString entityTypeLabel(engine::EntityType value) {
  return labelAt(entityTypeLabels, value);
}
QString withdrawalAccountBucketLabel(engine::WithdrawalAccountBucket value) {
  return labelAt(withdrawalAccountBucketLabels, value);
}
QString taxFilingStatusLabel(engine::TaxFilingStatus value) {
  return labelAt(taxFilingStatusLabels, value);
}

QString localizedDropdownText(const QString& text, const QFontMetrics& metrics, int width) {
  QString oneLine = text;
  // Line breaks become spaces before measuring, so the whole text is measured and cut as a single
  // line.
  oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return metrics.elidedText(oneLine, Qt::ElideRight, width);
}

}  // namespace kestrova::ui
