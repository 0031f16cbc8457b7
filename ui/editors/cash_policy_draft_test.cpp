/*
 * Checks the conversion between typed drafts and cash policies in both directions, for the full
 * and the simplified editor, along with the summary texts and the ticking order of sale accounts.
 * Drafts and policies are written with designated initializers, so a field that is not named keeps
 * its default, and the expected results depend on those defaults. The tests share only a constant
 * date and one helper, so they can run in any order. No widget is created here.
 */
#include "ui/editors/cash_policy_draft.h"

#include <gtest/gtest.h>

#include "app/shaping/user_input_validation_error.h"

namespace kestrova::ui {
namespace {

using engine::CashShortfallAction;
using engine::CashSurplusAction;
using engine::DateTime;

// The fallback inflation base. Its date differs from the one a draft brings along below, so a
// result shows which of the two was used.
const DateTime planStart = DateTime::utc(2026, 1, 1);

// Turns the outcome into text so that accepted and refused drafts fit in one table. Only
// UserInputValidationError is caught; another exception type escapes and fails the calling test
// instead of passing for a refusal.
std::string refusalOf(const CashPolicyDraft& draft) {
  try {
    cashPolicyOf(draft, planStart);
  } catch (const app::UserInputValidationError& error) {
    return error.what();
  }
  return "accepted";
}

// Runs each draft through refusalOf and compares the whole message, since that text is what the
// user reads.
TEST(CashPolicyDraftTest, EachRefusalReadsAsTheUsersMessage) {
  struct Case {
    const char* name;
    CashPolicyDraft draft;
    const char* message;
  };
  // An unset shortfall is retainIncome, which is why a lone minimum needs no accounts while a lone
  // maximum does. The crossed case also shows that grouping commas are read: "1,000" becomes 1000,
  // which is below 5000, so the order is refused and not the text.
  const Case cases[] = {
      {"lone point", {.minimum = QStringLiteral(".")}, "Enter a valid cash amount."},
      {"unreadable maximum",
       {.minimum = QStringLiteral("5"), .maximum = QStringLiteral("1..2")},
       "Enter a valid cash amount."},
      {"negative", {.minimum = QStringLiteral("-5")}, "Cash boundaries must be finite and nonnegative."},
      {"crossed",
       {.minimum = QStringLiteral("5000"), .maximum = QStringLiteral("1,000")},
       "Cash minimum must not exceed maximum."},
      {"sell without accounts",
       {.minimum = QStringLiteral("5000"), .shortfall = CashShortfallAction::sellInvestments},
       "Select sale accounts and a cash destination to restore cash."},
      {"sale account twice",
       {.minimum = QStringLiteral("5000"),
        .shortfall = CashShortfallAction::sellInvestments,
        .sales = {"brokerage", "brokerage"},
        .transferCashEntityId = "checking_cash"},
       "Select each sale account only once."},
      {"surplus without accounts",
       {.maximum = QStringLiteral("80000")},
       "Select source and destination accounts to invest surplus cash."},
      {"band with its accounts",
       {.minimum = QStringLiteral("5000"),
        .maximum = QStringLiteral("80000"),
        .transferCashEntityId = "checking_cash",
        .surplusAccountId = "brokerage"},
       "accepted"},
  };
  // The name is printed with a mismatch because the loop reports the same source line for each
  // case.
  for (const Case& c : cases) EXPECT_EQ(refusalOf(c.draft), c.message) << c.name;
}

// Without a minimum nothing is done below it, yet the choice stays in the draft for when a
// minimum comes back; a maximum invests its surplus; both follow inflation from the plan's start
// unless the policy had a base of its own.
TEST(CashPolicyDraftTest, ThePolicyActsOnlyOnTheBoundariesItHas) {
  // Selling is chosen but there is no minimum, so the draft holds a choice that cannot act yet.
  CashPolicyDraft draft{.maximum = QStringLiteral("80000"),
                        .shortfall = CashShortfallAction::sellInvestments,
                        .sales = {"brokerage"},
                        .transferCashEntityId = "checking_cash",
                        .surplusAccountId = "brokerage"};
  engine::CashRangePolicy policy = cashPolicyOf(draft, planStart);
  EXPECT_EQ(policy.minimum, std::nullopt);
  // The draft says sellInvestments, but without a minimum the policy gets doNothing.
  EXPECT_EQ(policy.shortfallAction, CashShortfallAction::doNothing);
  EXPECT_EQ(policy.maximum, std::optional(80000.0));
  EXPECT_EQ(policy.surplusAction, CashSurplusAction::invest);
  EXPECT_TRUE(policy.isInflationAdjusted);
  EXPECT_EQ(policy.inflationBaseDate, std::optional(planStart));
  // The sale accounts are still written to the policy although its shortfall action is doNothing,
  // so they are not lost on saving.
  EXPECT_EQ(policy.sellAccountIds, std::vector<std::string>{"brokerage"});

  // The same draft goes on with a minimum and its own base date. The earlier sell choice now takes
  // effect without being made again, and 2024-06-01 wins over planStart.
  draft.minimum = QStringLiteral("5000");
  draft.inflationBaseDate = DateTime::utc(2024, 6, 1);
  policy = cashPolicyOf(draft, planStart);
  EXPECT_EQ(policy.shortfallAction, CashShortfallAction::sellInvestments);
  EXPECT_EQ(policy.inflationBaseDate, std::optional(DateTime::utc(2024, 6, 1)));
}

TEST(CashPolicyDraftTest, AStoredPolicyLoadsItsAmountsAndAShortfallThatActs) {
  // The conversion gets no list of accounts, so it cannot tell whether "gone_cash" still exists;
  // the id is carried over as it is.
  const CashPolicyDraft draft = cashPolicyDraftOf(
      {.minimum = 5000, .shortfallAction = CashShortfallAction::doNothing, .cashEntityId = "gone_cash"});
  EXPECT_EQ(draft.minimum, QStringLiteral("5000.0"));
  EXPECT_EQ(draft.maximum, QString());
  // The stored doNothing is replaced on loading, because the draft may not hold that value.
  EXPECT_EQ(draft.shortfall, CashShortfallAction::retainIncome);
  EXPECT_EQ(draft.transferCashEntityId, std::optional<std::string>("gone_cash"));
}

// Uses the full editor's wording, where an absent boundary is put into words; the reserve summary
// tested at the end shows $0 and Unbounded instead.
TEST(CashPolicyDraftTest, TheSummaryNamesEachBoundary) {
  EXPECT_EQ(cashRangeSummary({}), QStringLiteral("No cash limits"));
  EXPECT_EQ(cashRangeSummary({.minimum = 5000}), QStringLiteral("Min $5,000 · no maximum"));
  EXPECT_EQ(cashRangeSummary({.maximum = 80000}), QStringLiteral("No minimum · max $80,000"));
}

TEST(CashPolicyDraftTest, UntickingASaleAccountMovesTheLaterOnesUp) {
  CashPolicyDraft draft;
  // Ticking in this order gives a, b and c the positions 1, 2 and 3. Removing a closes the gap, so
  // b goes from 2 to 1 and c from 3 to 2.
  for (const char* id : {"a", "b", "c"}) setSale(draft, id, true);
  setSale(draft, "a", false);
  EXPECT_EQ(draft.sales, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(salePosition(draft, "b"), std::optional<size_t>(1));
  EXPECT_EQ(salePosition(draft, "c"), std::optional<size_t>(2));
  EXPECT_EQ(salePosition(draft, "a"), std::nullopt);
}

// The simplified reserve: only the two boundaries, whatever the stored policy also held; a
// minimum of 0 is none and the base date is always the one given.
TEST(CashPolicyDraftTest, TheSimplifiedReserveKeepsOnlyItsBoundaries) {
  // An empty policy shows "0" as its minimum but leaves the maximum blank, so the two absent
  // boundaries look different in the fields.
  const CashPolicyDraft none = simplifiedCashPolicyDraftOf({});
  EXPECT_EQ(none.minimum, QStringLiteral("0"));
  EXPECT_EQ(none.maximum, QString());
  // The stored policy fills the other fields as well, to show that the amounts load the same way
  // when they are present.
  const CashPolicyDraft stored = simplifiedCashPolicyDraftOf({.minimum = 5000,
                                                              .maximum = 80000,
                                                              .shortfallAction = CashShortfallAction::sellInvestments,
                                                              .surplusAction = CashSurplusAction::invest,
                                                              .inflationBaseDate = DateTime::utc(2020, 1, 1),
                                                              .sellAccountIds = {"brokerage"},
                                                              .cashEntityId = "checking_cash",
                                                              .investmentAccountId = "brokerage",
                                                              .strictMinimum = true});
  EXPECT_EQ(stored.minimum, QStringLiteral("5000.0"));
  EXPECT_EQ(stored.maximum, QStringLiteral("80000.0"));

  // The amounts are kept as typed text next to the numbers expected in the policy; nullopt means
  // that the boundary is absent.
  struct Case {
    const char* name;
    const char* minimum;
    const char* maximum;
    std::optional<double> savedMinimum;
    std::optional<double> savedMaximum;
  };
  // " 1,500 " covers both the trimming of spaces and the removal of the comma, giving 1500.
  // "5000.0" is the form in which a stored amount is loaded, so saving it unchanged gives 5000
  // again.
  const Case cases[] = {
      {"zero is no minimum", "0", "", std::nullopt, std::nullopt},
      {"empty is no minimum", "", "", std::nullopt, std::nullopt},
      {"grouped and padded", " 1,500 ", "", 1500.0, std::nullopt},
      {"a maximum alone", "0", "80000", std::nullopt, 80000.0},
      {"a band", "5000.0", "80000.0", 5000.0, 80000.0},
  };
  // Differs from the 2020 date in each draft below, so the base date check fails if the draft's
  // own date gets through.
  const DateTime hostDate = DateTime::utc(2031, 6, 15);
  for (const Case& c : cases) {
    // Each draft also carries selling, the strict flag, account ids and a base date. The checks
    // after it expect those to be replaced or dropped, whatever the boundaries are.
    const engine::CashRangePolicy policy = simplifiedCashPolicyOf({.minimum = QString::fromUtf8(c.minimum),
                                                                   .maximum = QString::fromUtf8(c.maximum),
                                                                   .shortfall = CashShortfallAction::sellInvestments,
                                                                   .strict = true,
                                                                   .sales = {"brokerage"},
                                                                   .transferCashEntityId = "checking_cash",
                                                                   .surplusAccountId = "brokerage",
                                                                   .inflationBaseDate = DateTime::utc(2020, 1, 1)},
                                                                  hostDate);
    EXPECT_EQ(policy.minimum, c.savedMinimum) << c.name;
    EXPECT_EQ(policy.maximum, c.savedMaximum) << c.name;
    // Expected even for the cases without a minimum, unlike the full editor's policy, which has
    // doNothing there.
    EXPECT_EQ(policy.shortfallAction, CashShortfallAction::retainIncome) << c.name;
    EXPECT_EQ(policy.surplusAction, CashSurplusAction::doNothing) << c.name;
    EXPECT_TRUE(policy.isInflationAdjusted) << c.name;
    EXPECT_EQ(policy.inflationBaseDate, std::optional(hostDate)) << c.name;
    EXPECT_TRUE(policy.sellAccountIds.empty()) << c.name;
    EXPECT_EQ(policy.cashEntityId, std::nullopt) << c.name;
    EXPECT_EQ(policy.investmentAccountId, std::nullopt) << c.name;
    EXPECT_FALSE(policy.strictMinimum) << c.name;
  }
}

TEST(CashPolicyDraftTest, TheSimplifiedReserveRefusesWhatTheFullEditorRefuses) {
  // The second case has a valid "0" as its minimum, which shows that a minimum saved as none does
  // not keep the maximum from being checked.
  const std::pair<CashPolicyDraft, const char*> cases[] = {
      {{.minimum = QStringLiteral(".")}, "Enter a valid cash amount."},
      {{.minimum = QStringLiteral("0"), .maximum = QStringLiteral("abc")}, "Enter a valid cash amount."},
      {{.minimum = QStringLiteral("-5")}, "Cash boundaries must be finite and nonnegative."},
      {{.minimum = QStringLiteral("5000"), .maximum = QStringLiteral("1000")}, "Cash minimum must not exceed maximum."},
  };
  for (const auto& [draft, message] : cases) {
    try {
      simplifiedCashPolicyOf(draft, planStart);
      // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the loop go
      // on to the remaining cases.
      ADD_FAILURE() << "accepted " << message;
    } catch (const app::UserInputValidationError& error) {
      // EXPECT_STREQ compares the characters; both sides are C strings, and EXPECT_EQ would
      // compare their addresses.
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(CashPolicyDraftTest, TheReserveSummaryReadsZeroAndUnbounded) {
  EXPECT_EQ(cashReserveSummary({}), QStringLiteral("Min $0 · max Unbounded"));
  EXPECT_EQ(cashReserveSummary({.minimum = 5000, .maximum = 80000}), QStringLiteral("Min $5,000 · max $80,000"));
  // Cents appear only when there are some: 1500.5 reads $1,500.50, while 5000 above reads $5,000.
  EXPECT_EQ(cashReserveSummary({.maximum = 1500.5}), QStringLiteral("Min $0 · max $1,500.50"));
}

}  // namespace
}  // namespace kestrova::ui
