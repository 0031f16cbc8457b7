/*
 * Checks the conversions between rows and history with literal values, without any widgets: which
 * rows make an entry, which year comes next and how amounts and counts read.
 */
#include "ui/editors/irmaa_history_rows.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using engine::TaxFilingStatus;

TEST(IrmaaHistoryRowsTest, OnlyReadableAmountsAreKeptTheFirstRowOfAYearWinningInYearOrder) {
  // The second 2024 row loses to the first, the empty amount of 2023 does not parse and -5 is
  // below zero. The two rows left come out sorted, 2024 before 2025.
  const std::vector<IrmaaHistoryRow> rows = {{2025, QStringLiteral("$185,000"), TaxFilingStatus::marriedFilingJointly},
                                             {2024, QStringLiteral("90000"), TaxFilingStatus::single},
                                             {2024, QStringLiteral("70000"), TaxFilingStatus::headOfHousehold},
                                             {2023, QString(), TaxFilingStatus::single},
                                             {2022, QStringLiteral("-5"), TaxFilingStatus::single}};
  EXPECT_EQ(irmaaHistoryOf(rows),
            (std::vector<engine::IrmaaMagiHistoryEntry>{{2024, 90000, TaxFilingStatus::single},
                                                        {2025, 185000, TaxFilingStatus::marriedFilingJointly}}));
}

TEST(IrmaaHistoryRowsTest, RowsAreAddedForTheTwoPriorYearsInTurn) {
  std::vector<IrmaaHistoryRow> rows;
  EXPECT_EQ(nextIrmaaYear(rows, 2026), std::optional<int64_t>(2024));
  // Only the year is given and the amount stays empty, yet the row takes up 2024, since
  // nextIrmaaYear compares years alone.
  rows.push_back({2024});
  EXPECT_EQ(nextIrmaaYear(rows, 2026), std::optional<int64_t>(2025));
  rows.push_back({2025});
  EXPECT_EQ(nextIrmaaYear(rows, 2026), std::nullopt);
}

TEST(IrmaaHistoryRowsTest, AStoredMagiReadsToWholeDollars) {
  EXPECT_EQ(irmaaRowsOf({{2024, 123456.78, TaxFilingStatus::single}})[0].magi, QStringLiteral("123457"));
  EXPECT_EQ(irmaaSummary(0), QStringLiteral("Optional — prior-year MAGI, used for IRMAA in the first two years"));
  EXPECT_EQ(irmaaSummary(1), QStringLiteral("1 year recorded"));
  EXPECT_EQ(irmaaSummary(2), QStringLiteral("2 years recorded"));
}

}  // namespace
}  // namespace kestrova::ui
