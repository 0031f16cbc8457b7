/*
 * Checks that written investments survive decoding unchanged, and that damaged ones are either
 * repaired or dropped with the exact warnings. The tests build documents in memory, mostly by
 * overlaying fields on a valid entry, decode them with a fresh context, and then compare both the
 * investments and the whole list of warnings. Comparing the full list also proves that nothing
 * else was reported, and fixes the order of the warnings.
 */
#include "engine/plan/auto_investment_decoder.h"

#include <gtest/gtest.h>

namespace kestrova::engine::plandecode {
namespace {

using Warnings = std::vector<PlanDecodeWarning>;

// A valid fixed-amount entry with the given fields added or replaced. It sets no amount and no
// frequency, which the decoder fills in without a warning, so tests that leave them out expect
// none.
Json entry(Json fields) {
  Json json = {{"id", "ai1"},
               {"name", "Invest"},
               {"strategy", "fixedAmount"},
               {"sourceCashEntityId", "checking"},
               {"targetInvestmentAccountId", "brokerage"}};
  for (const auto& [key, value] : fields.items()) json[key] = value;
  return json;
}

TEST(AutoInvestmentDecoderTest, WrittenInvestmentsDecodeToTheSameDocumentWithoutWarnings) {
  // Sets all the common fields, so that the dates and anchors are part of the round trip.
  AutoInvestmentParams dated{.id = "ai1",
                             .name = "Monthly index",
                             .sourceCashEntityId = "checking",
                             .targetInvestmentAccountId = "brokerage",
                             .frequency = Frequency::biWeekly,
                             .startDate = DateTime::utc(2026, 2, 1),
                             .endDate = DateTime::utc(2040, 12, 31),
                             .startAnchor = DateAnchor{"u1", -6},
                             .endAnchor = DateAnchor{"u1", 0}};
  // The counterpart without dates or anchors: their keys are not written and must still be absent
  // after decoding.
  AutoInvestmentParams plain{.id = "ai2",
                             .name = "Share",
                             .sourceCashEntityId = "c",
                             .targetInvestmentAccountId = "t",
                             .frequency = Frequency::never};
  AutoInvestmentParams datedShare = dated;
  // The copies need ids of their own, since a repeated id would make the decoder drop the later
  // entry.
  datedShare.id = "ai3";
  AutoInvestmentParams small = plain;
  small.id = "ai4";
  // Includes values at the edge of what is sensible: a negative amount, a share above 1 and an
  // income id with blanks around it. The decoder has to keep them all; a negative amount merely
  // keeps the investment from being scheduled.
  const std::vector<std::shared_ptr<const AutoInvestment>> investments = {
      std::make_shared<const FixedAmountAutoInvestment>(
          dated,
          FixedAmountAutoInvestment::Params{
              .amount = 250.5, .inflationAdjusted = true, .inflationBaseDate = DateTime::utc(2025, 1, 1)}),
      std::make_shared<const FixedAmountAutoInvestment>(plain, FixedAmountAutoInvestment::Params{.amount = -3}),
      std::make_shared<const IncomePercentageAutoInvestment>(
          datedShare,
          IncomePercentageAutoInvestment::Params{.incomePercentage = 1.5,
                                                 .incomeSourceIds = {"i1", " i2 "},
                                                 .incomeSourceTypes = {IncomeType::salary, IncomeType::customIncome}}),
      // Shares of one percent and less are kept as written.
      std::make_shared<const IncomePercentageAutoInvestment>(
          small, IncomePercentageAutoInvestment::Params{.incomePercentage = 0.004}),
  };
  Json document = Json::array();
  for (const auto& investment : investments) document.push_back(investment->toJson());

  PlanDecodeContext context;
  const auto decoded = decodeAutoInvestments(&document, context);
  // Output of toJson needs no repair, so a single warning here means that the writer and the
  // decoder disagree.
  EXPECT_EQ(context.warnings(), Warnings{});
  ASSERT_EQ(decoded.size(), 4u);
  Json rewritten = Json::array();
  for (const auto& investment : decoded) rewritten.push_back(investment->toJson());
  // Writing the decoded investments again compares all the written fields of both kinds at once.
  EXPECT_EQ(rewritten, document);
  // Exact equality is fine here, because the number is carried over without any arithmetic: 0.004
  // must not be rescaled as if it were a percentage.
  EXPECT_EQ(dynamic_cast<const IncomePercentageAutoInvestment&>(*decoded[3]).incomePercentage, 0.004);
}

TEST(AutoInvestmentDecoderTest, EntriesWithoutRequiredPartsAreDropped) {
  Json noStrategy = entry({});
  noStrategy.erase("strategy");
  // Without a name as well, this entry gives two warnings: the name is defaulted before the
  // strategy is found missing, and the first warning remains although the entry is dropped.
  noStrategy.erase("name");
  // Strategy names are case-sensitive, so this one is unknown.
  Json badStrategy = entry({{"strategy", "FixedAmount"}});
  Json numericStrategy = entry({{"strategy", 1}});
  Json blankTarget = entry({{"targetInvestmentAccountId", "  "}});
  Json missingSource = entry({});
  missingSource.erase("sourceCashEntityId");
  Json blankId = entry({{"id", " "}});
  // The first seven elements fail. The eighth is kept with its id trimmed to "ai1", and the ninth,
  // which has that same id, is the duplicate.
  const Json document = {noStrategy, badStrategy, numericStrategy,          blankTarget, missingSource,
                         blankId,    "text",      entry({{"id", " ai1 "}}), entry({})};

  PlanDecodeContext context;
  const auto decoded = decodeAutoInvestments(&document, context);
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0]->id, "ai1");
  // The indexes are positions in the source list, not among the kept entries, so the duplicate is
  // reported under 8. Index 7 is missing because trimming an id gives no warning.
  EXPECT_EQ(context.warnings(), (Warnings{
                                    {"plan.autoInvestments[0].name", "Used the entry identifier as its name."},
                                    {"plan.autoInvestments[0]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[1]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[2]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[3]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[4]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[5]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[6]", "Ignored an invalid list entry."},
                                    {"plan.autoInvestments[8].id", "Ignored a duplicate identifier."},
                                }));
}

TEST(AutoInvestmentDecoderTest, FixedAmountFieldsAreRepairedInOrder) {
  // Nearly every field is wrong in some way, but the required ones can be used, so the entry is
  // repaired and not dropped.
  const Json document = Json::array({entry({{"id", " ai1 "},
                                            {"name", 7},
                                            {"sourceCashEntityId", " checking "},
                                            {"frequency", "fortnightly"},
                                            {"startDate", "soon"},
                                            {"endDate", "2031-06-30"},
                                            {"startAnchor", {{"type", "milestone"}}},
                                            {"amount", "100"},
                                            {"isInflationAdjusted", "yes"},
                                            {"inflationAdjusted", true},
                                            {"inflationBaseDate", false}})});
  const Json original = document;
  PlanDecodeContext context;
  const auto decoded = decodeAutoInvestments(&document, context);
  // The repairs must go to a copy and leave the caller's document as it was.
  EXPECT_EQ(document, original);
  const std::string p = "plan.autoInvestments[0]";
  // The order is that of the checks in the decoder. Trimming the id and the source is silent, and
  // so is reading the valid end date.
  EXPECT_EQ(context.warnings(), (Warnings{
                                    {p + ".name", "Used the entry identifier as its name."},
                                    {p + ".frequency", "Used the default frequency."},
                                    {p + ".startDate", "Ignored an invalid optional date."},
                                    {p + ".startAnchor", "Ignored an invalid date anchor."},
                                    {p + ".amount", "Used the default numeric value."},
                                    {p + ".isInflationAdjusted", "Used the default boolean value."},
                                    {p + ".inflationBaseDate", "Ignored an invalid optional date."},
                                }));
  ASSERT_EQ(decoded.size(), 1u);
  const auto& investment = dynamic_cast<const FixedAmountAutoInvestment&>(*decoded[0]);
  EXPECT_EQ(investment.id, "ai1");
  // The fallback name is the trimmed id, not the " ai1 " of the document.
  EXPECT_EQ(investment.name, "ai1");
  EXPECT_EQ(investment.sourceCashEntityId, "checking");
  EXPECT_EQ(investment.frequency, Frequency::monthly);
  EXPECT_FALSE(investment.startDate);
  // A date may also be given as ISO text, although toJson writes epoch milliseconds.
  EXPECT_EQ(investment.endDate, DateTime::utc(2031, 6, 30));
  EXPECT_FALSE(investment.startAnchor);
  // The text "100" is not converted to a number; it is replaced by the default.
  EXPECT_EQ(investment.amount, 0.0);
  // Dropping the unusable "isInflationAdjusted" leaves the valid "inflationAdjusted" in effect.
  EXPECT_TRUE(investment.inflationAdjusted);
  EXPECT_FALSE(investment.inflationBaseDate);
}

TEST(AutoInvestmentDecoderTest, IncomePercentageListsAreReadAsText) {
  // The first entry mixes an id list that is no list with types that are partly unknown; the
  // second has ids that are not all strings.
  const Json document = Json::array({entry({{"strategy", "incomePercentage"},
                                            {"frequency", " Semi-Monthly "},
                                            {"incomeSourceIds", "abc"},
                                            {"incomeSourceTypes", {"salary", "lottery", 3}}}),
                                     entry({{"id", "ai2"},
                                            {"strategy", "incomePercentage"},
                                            {"incomePercentage", 0.01},
                                            {"incomeSourceIds", {7, " x ", true}}})});
  PlanDecodeContext context;
  const auto decoded = decodeAutoInvestments(&document, context);
  // Just the non-list value is reported. The unknown types, the converted ids, the missing
  // percentage and the spelling of the frequency pass without a warning.
  EXPECT_EQ(context.warnings(),
            (Warnings{{"plan.autoInvestments[0].incomeSourceIds", "Ignored an invalid optional list."}}));
  ASSERT_EQ(decoded.size(), 2u);
  const auto& first = dynamic_cast<const IncomePercentageAutoInvestment&>(*decoded[0]);
  // " Semi-Monthly " is recognised in spite of its blanks, capitals and hyphen.
  EXPECT_EQ(first.frequency, Frequency::semiMonthly);
  EXPECT_EQ(first.incomePercentage, 0.0);
  EXPECT_TRUE(first.incomeSourceIds.empty());
  // Both "lottery" and 3 become customIncome, so the list keeps its length and the repeated value
  // is not merged.
  EXPECT_EQ(first.incomeSourceTypes,
            (std::vector<IncomeType>{IncomeType::salary, IncomeType::customIncome, IncomeType::customIncome}));
  const auto& second = dynamic_cast<const IncomePercentageAutoInvestment&>(*decoded[1]);
  EXPECT_EQ(second.incomePercentage, 0.01);
  // The blanks around "x" are kept: ids in this list are not trimmed, unlike the entry's own id.
  EXPECT_EQ(second.incomeSourceIds, (std::vector<std::string>{"7", " x ", "true"}));
}

TEST(AutoInvestmentDecoderTest, AbsentAndNonListValues) {
  PlanDecodeContext context;
  EXPECT_TRUE(decodeAutoInvestments(nullptr, context).empty());
  const Json object = Json::object();
  EXPECT_TRUE(decodeAutoInvestments(&object, context).empty());
  // Both calls share the context, so a single warning shows that an absent list is accepted
  // silently while an object in its place is reported.
  EXPECT_EQ(context.warnings(), (Warnings{{"plan.autoInvestments", "Ignored a non-list value."}}));
}

}  // namespace
}  // namespace kestrova::engine::plandecode
