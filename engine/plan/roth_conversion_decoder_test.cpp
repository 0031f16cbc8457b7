/*
 * Checks the Roth conversion decoder by feeding it JSON lists and comparing both the strategies
 * and the exact list of warnings, including paths and order. One test starts from strategy objects
 * and requires a lossless round trip; the others start from damaged or sparse JSON and follow what
 * is repaired, dropped or left alone. The decode helper gives each call its own context, so
 * warnings from one document cannot leak into the next comparison.
 */
#include "engine/plan/roth_conversion_decoder.h"

#include <gtest/gtest.h>

namespace kestrova::engine::plandecode {
namespace {

using Warnings = std::vector<PlanDecodeWarning>;
using Strategies = std::vector<std::shared_ptr<const RothConversionStrategy>>;

struct Decoded {
  Strategies strategies;
  Warnings warnings;
};

// Returns the warnings with the strategies, so a test can check that a repair was both made and
// reported.
Decoded decode(const Json& value) {
  PlanDecodeContext context;
  Strategies strategies = decodeRothConversions(&value, context);
  return {std::move(strategies), context.warnings()};
}

TEST(RothConversionDecoderTest, WrittenStrategiesDecodeToTheSameDocumentWithoutWarnings) {
  // Several values are unusual but of the right type: the end year precedes the start year, one
  // account id has spaces around it, and below there are a negative amount, a top rate of 1.5 and
  // a negative cap. The decoder checks form, not financial sense, and must pass them all without a
  // warning.
  const RothConversionParams full{.strategyId = "r1",
                                  .name = "Early years",
                                  .sourceAccountIds = {"ira", " 401k "},
                                  .destinationAccountId = "roth",
                                  .startYear = 2030,
                                  .endYear = 2028,
                                  .inflationAdjusted = true,
                                  .disabled = true};
  RothConversionParams second{.strategyId = "r2", .name = "Bracket"};
  RothConversionParams third{.strategyId = "r3", .name = "Rate", .startYear = -5};
  const Strategies strategies = {
      std::make_shared<const ScheduledRothConversion>(
          full, std::vector<RothConversionScheduleEntry>{{2030, 1e4}, {2031, -2.5}}),
      std::make_shared<const FillBracketRothConversion>(second, 1.5, -100.0),
      std::make_shared<const EffectiveRateRothConversion>(third, 0.12),
  };
  Json document = Json::array();
  for (const auto& strategy : strategies) document.push_back(strategy->toJson());

  const Decoded decoded = decode(document);
  EXPECT_EQ(decoded.warnings, Warnings{});
  Json rewritten = Json::array();
  for (const auto& strategy : decoded.strategies) rewritten.push_back(strategy->toJson());
  // Comparing the written JSON covers the concrete type and its own fields, which the base class
  // pointer would not show.
  EXPECT_EQ(rewritten, document);
}

TEST(RothConversionDecoderTest, BareEntryIsAnEmptySchedule) {
  // Only an id is given, with spaces that are trimmed off. The name falls back to the trimmed id
  // and is reported, whereas the missing strategy, schedule and other fields take their defaults
  // silently.
  const Decoded decoded = decode(Json::array({{{"id", " r1 "}}}));
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.rothConversions[0].name", "Used the entry identifier as its name."}}));
  ASSERT_EQ(decoded.strategies.size(), 1u);
  const auto& strategy = dynamic_cast<const ScheduledRothConversion&>(*decoded.strategies[0]);
  EXPECT_EQ(strategy.strategyId, "r1");
  EXPECT_EQ(strategy.name, "r1");
  EXPECT_TRUE(strategy.schedule.empty());
  EXPECT_TRUE(strategy.sourceAccountIds.empty());
  EXPECT_EQ(strategy.destinationAccountId, "");
  EXPECT_FALSE(strategy.startYear);
  EXPECT_FALSE(strategy.inflationAdjusted);
  EXPECT_FALSE(strategy.disabled);
}

TEST(RothConversionDecoderTest, DroppedEntriesAndDuplicates) {
  // Only elements 0 and 5 survive. Element 6 loses to element 0 because " r1 " is trimmed before
  // the ids are compared. In the last one, 1e300 is a finite number and gets through the schedule
  // repair, but it cannot be read as a whole year, so the entire entry goes.
  const Json document = Json::array({
      {{"id", "r1"}, {"name", "A"}},
      "r2",
      {{"id", "  "}, {"name", "B"}},
      {{"name", "C"}, {"id", 4}},
      {{"id", "r3"}, {"strategy", "bracket"}},
      {{"id", "r3"}, {"name", "D"}, {"strategy", "fillBracket"}},
      {{"id", " r1 "}, {"name", "E"}},
      {{"id", "r4"}, {"name", "F"}, {"strategy", 2}},
      {{"id", "r5"}, {"name", "G"}, {"schedule", {{{"year", 1e300}, {"amount", 1}}}}},
  });
  const Decoded decoded = decode(document);
  // Element 4 gives two warnings because its name is defaulted before its strategy is looked at.
  // Element 2 also lacks a usable id, since only blanks remain, and so ends as an invalid entry.
  EXPECT_EQ(decoded.warnings, (Warnings{
                                  {"plan.rothConversions[1]", "Ignored an invalid list entry."},
                                  {"plan.rothConversions[2]", "Ignored an invalid list entry."},
                                  {"plan.rothConversions[3]", "Ignored an invalid list entry."},
                                  {"plan.rothConversions[4].name", "Used the entry identifier as its name."},
                                  {"plan.rothConversions[4]", "Ignored an unknown strategy."},
                                  {"plan.rothConversions[6].id", "Ignored a duplicate identifier."},
                                  {"plan.rothConversions[7]", "Ignored an unknown strategy."},
                                  {"plan.rothConversions[8]", "Ignored an invalid list entry."},
                              }));
  ASSERT_EQ(decoded.strategies.size(), 2u);
  // The entry dropped for its strategy took no id, so the later "r3" is kept.
  EXPECT_EQ(decoded.strategies[1]->strategyId, "r3");
  EXPECT_EQ(decoded.strategies[1]->strategyType(), "fillBracket");
}

TEST(RothConversionDecoderTest, CommonFieldsAreRepairedInOrder) {
  // Nearly every field of the first entry is malformed, yet the entry is kept. The exceptions are
  // 2040.9, which is a number and is cut to 2040 without a warning, and the valid
  // "inflationAdjusted", which counts once the malformed "isInflationAdjusted" has been removed.
  const Json document = Json::array({{{"id", "r1"},
                                      {"name", " Bridge "},
                                      {"strategy", "fillBracket"},
                                      {"sourceAccountIds", "ira"},
                                      {"destinationAccountId", 5},
                                      {"startYear", "2030"},
                                      {"endYear", 2040.9},
                                      {"isInflationAdjusted", "yes"},
                                      {"inflationAdjusted", true},
                                      {"disabled", "no"},
                                      {"targetTopRate", "22%"},
                                      {"maxAnnualConversion", "lots"},
                                      {"schedule", Json::object()}},
                                     {{"id", "r2"}, {"name", "R"}, {"sourceAccountIds", {7, " a ", nullptr}}}});
  // The copy is compared after decoding to show that the repairs do not reach the caller's
  // document.
  const Json original = document;
  const Decoded decoded = decode(document);
  EXPECT_EQ(document, original);
  const std::string e = "plan.rothConversions[0]";
  // The warnings follow the order of the repair steps, not the order of the keys in the entry. The
  // schedule is reported even though this strategy does not use one.
  EXPECT_EQ(decoded.warnings, (Warnings{
                                  {e + ".sourceAccountIds", "Used an empty account list."},
                                  {e + ".destinationAccountId", "Ignored an invalid optional string."},
                                  {e + ".startYear", "Ignored an invalid optional number."},
                                  {e + ".isInflationAdjusted", "Used the default boolean value."},
                                  {e + ".disabled", "Used the default boolean value."},
                                  {e + ".targetTopRate", "Used the default numeric value."},
                                  {e + ".maxAnnualConversion", "Ignored an invalid optional number."},
                                  {e + ".schedule", "Used an empty schedule."},
                              }));
  ASSERT_EQ(decoded.strategies.size(), 2u);
  const auto& first = dynamic_cast<const FillBracketRothConversion&>(*decoded.strategies[0]);
  EXPECT_EQ(first.name, "Bridge");
  EXPECT_TRUE(first.sourceAccountIds.empty());
  EXPECT_EQ(first.destinationAccountId, "");
  EXPECT_FALSE(first.startYear);
  EXPECT_EQ(first.endYear, 2040);
  EXPECT_TRUE(first.inflationAdjusted);
  EXPECT_FALSE(first.disabled);
  EXPECT_EQ(first.targetTopRate, 0.0);
  EXPECT_FALSE(first.maxAnnualConversion);
  // Account ids are converted to text and not trimmed, so 7 becomes "7", " a " keeps its spaces
  // and null turns into the word "null".
  EXPECT_EQ(decoded.strategies[1]->sourceAccountIds, (std::vector<std::string>{"7", " a ", "null"}));
}

TEST(RothConversionDecoderTest, TargetRates) {
  struct Case {
    const char* strategy;
    const char* key;
    Json value;  // null: absent
    double expected;
  };
  // The bracket rate is kept outside the range 0 to 1, as 1.5 and -0.2 show, while the effective
  // rate is pulled to the nearer end: 1.5 gives 1.0 and -0.1 gives 0.0. Neither case is reported,
  // nor is the absent rate that becomes 0.
  const Case cases[] = {
      {"fillBracket", "targetTopRate", 1.5, 1.5},           {"fillBracket", "targetTopRate", -0.2, -0.2},
      {"effectiveRate", "targetEffectiveRate", 1.5, 1.0},   {"effectiveRate", "targetEffectiveRate", -0.1, 0.0},
      {"effectiveRate", "targetEffectiveRate", 0.18, 0.18}, {"effectiveRate", "targetEffectiveRate", nullptr, 0.0},
  };
  for (const auto& c : cases) {
    Json entry = {{"id", "r1"}, {"name", "R"}, {"strategy", c.strategy}};
    if (!c.value.is_null()) entry[c.key] = c.value;
    const Decoded decoded = decode(Json::array({entry}));
    EXPECT_EQ(decoded.warnings, Warnings{}) << entry.dump();
    ASSERT_EQ(decoded.strategies.size(), 1u);
    // Looking the value up by key in the written JSON lets one check serve both strategy types
    // without a cast.
    EXPECT_EQ(decoded.strategies[0]->toJson()[c.key], c.expected) << entry.dump();
  }
}

TEST(RothConversionDecoderTest, ScheduleKeepsTheFirstValidEntryOfEachYear) {
  // The second entry repeats 2030, since 2030.0 is the same number. The third has a text amount
  // and is dropped without claiming 2031, so the last entry, whose 2031.6 is cut to 2031, is still
  // the first valid one for that year and is kept.
  const Json schedule = Json::array({{{"year", 2030}, {"amount", 5000}},
                                     {{"year", 2030.0}, {"amount", 1}},
                                     {{"year", 2031}, {"amount", "1000"}},
                                     3,
                                     {{"year", 2031.6}, {"amount", 2.5}}});
  const Decoded decoded = decode(Json::array({{{"id", "r1"}, {"name", "R"}, {"schedule", schedule}}}));
  const std::string s = "plan.rothConversions[0].schedule";
  EXPECT_EQ(decoded.warnings, (Warnings{{s + "[1].year", "Ignored a duplicate schedule year."},
                                        {s + "[2]", "Ignored an invalid schedule entry."},
                                        {s + "[3]", "Ignored an invalid schedule entry."}}));
  ASSERT_EQ(decoded.strategies.size(), 1u);
  const auto& strategy = dynamic_cast<const ScheduledRothConversion&>(*decoded.strategies[0]);
  EXPECT_EQ(strategy.schedule, (std::vector<RothConversionScheduleEntry>{{2030, 5000}, {2031, 2.5}}));
}

TEST(RothConversionDecoderTest, AbsentAndNonListValues) {
  PlanDecodeContext context;
  // An absent value and a JSON null both mean that there are no conversions and stay silent. They
  // share one context, so the single check on its warnings covers both calls.
  EXPECT_TRUE(decodeRothConversions(nullptr, context).empty());
  const Json null;
  EXPECT_TRUE(decodeRothConversions(&null, context).empty());
  EXPECT_EQ(context.warnings(), Warnings{});
  // An object in place of the list is reported under the path of the list itself, without an
  // index, and gives no strategies.
  const Decoded decoded = decode(Json::object());
  EXPECT_TRUE(decoded.strategies.empty());
  EXPECT_EQ(decoded.warnings, (Warnings{{"plan.rothConversions", "Ignored a non-list value."}}));
}

}  // namespace
}  // namespace kestrova::engine::plandecode
