/*
 * Drives the three section decoders with literal JSON and compares both the decoded value and the
 * complete, ordered list of warnings, so an extra, missing or reordered warning fails a test. Each
 * decoder takes the section's value and a PlanDecodeContext that collects the warnings; a context
 * serves several calls only where none of them may warn. Bad input can cost a field, an entry or
 * the whole section, and the cases are laid out to show which.
 */
#include "engine/plan/plan_keyed_sections_decoder.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

using Warnings = std::vector<PlanDecodeWarning>;

// A bare list of entries is refused as well, although its one entry would be readable inside
// "users". The JSON null row expects no warning because null counts as absent.
TEST(PlanKeyedSectionsDecoderTest, MilestoneSectionsOfTheWrongShapeCostTheSection) {
  const struct {
    const char* json;
    Warnings warnings;
  } cases[] = {
      {"{}", {{"plan.milestones", "Ignored invalid milestone data."}}},
      {R"({"users": null})", {{"plan.milestones", "Ignored invalid milestone data."}}},
      {R"({"users": {}})", {{"plan.milestones", "Ignored invalid milestone data."}}},
      {R"([{"userId": "u1"}])", {{"plan.milestones", "Ignored invalid milestone data."}}},
      {"null", {}},
  };
  // A fresh context per row keeps one row's warnings out of the next row's comparison.
  for (const auto& c : cases) {
    PlanDecodeContext context;
    const Json value = Json::parse(c.json);
    EXPECT_EQ(decodePlanMilestones(&value, context), PlanMilestones{}) << c.json;
    EXPECT_EQ(context.warnings(), c.warnings) << c.json;
  }
  PlanDecodeContext context;
  EXPECT_EQ(decodePlanMilestones(nullptr, context), PlanMilestones{});
  EXPECT_EQ(context.warnings(), Warnings{});
}

// Damage is weighed per field and per entry. The text "2040" costs u1 only its year, while 1e300
// is a number no whole year can hold and costs the entire entry. That makes users[4] the first
// readable u2, so it is kept without a duplicate warning, minus its two bad fields.
TEST(PlanKeyedSectionsDecoderTest, MilestoneEntriesAreRepairedAndKeptOncePerUser) {
  const Json value = Json::parse(R"({"users": [
      {"userId": " u1 ", "retirementYear": "2040", "retirementMonth": 6, "longevityAge": 92},
      {"retirementYear": 2041},
      {"userId": "u2", "retirementYear": 1e300},
      {"userId": "u1", "retirementYear": 2042},
      {"userId": "u2", "retirementMonth": [], "longevityAge": "old"}]})");
  PlanDecodeContext context;
  const auto milestones = decodePlanMilestones(&value, context);

  // The id is expected without its spaces. retirementYear stays absent, since the later u1 entry
  // with 2042 does not fill the gap.
  PlanUserMilestone first{"u1"};
  first.retirementMonth = 6;
  first.longevityAge = 92;
  EXPECT_EQ(milestones, (PlanMilestones{{first, PlanUserMilestone{"u2"}}}));
  // Duplicates are reported after the entries have been read: the repeated u1 stands at index 3,
  // yet its warning follows those of users[4].
  EXPECT_EQ(context.warnings(),
            (Warnings{{"plan.milestones.users[0].retirementYear", "Ignored an invalid optional number."},
                      {"plan.milestones.users[1]", "Ignored an invalid list entry."},
                      {"plan.milestones.users[2]", "Ignored an invalid list entry."},
                      {"plan.milestones.users[4].retirementMonth", "Ignored an invalid optional number."},
                      {"plan.milestones.users[4].longevityAge", "Ignored an invalid optional number."},
                      {"plan.milestones.users.u1", "Ignored a duplicate identifier."}}));
}

// A start year of 2031.5 is refused rather than cut to 2031, and takes its entry with it. A
// refused entry does not claim its user, so u2 gets the benefit starting in 2033.
TEST(PlanKeyedSectionsDecoderTest, SocialSecurityKeepsTheFirstReadableBenefitPerUser) {
  const Json value = Json::parse(R"({"users": [
      {"userId": " u1 ", "startYear": 2030, "annualAmount": 24000},
      "u2",
      {"userId": "u2", "startYear": 2031.5, "annualAmount": 1000},
      {"userId": "u1", "startYear": 2032, "annualAmount": 1000},
      {"userId": "u2", "startYear": 2033, "annualAmount": 2000}]})");
  PlanDecodeContext context;
  EXPECT_EQ(decodeSocialSecurity(&value, context), (SocialSecurityBenefits{{{"u1", 2030, 24000}, {"u2", 2033, 2000}}}));
  EXPECT_EQ(context.warnings(), (Warnings{{"plan.socialSecurity.users[1]", "Ignored an invalid list entry."},
                                          {"plan.socialSecurity.users[2]", "Ignored an invalid list entry."},
                                          {"plan.socialSecurity.users.u1", "Ignored a duplicate identifier."}}));

  for (const char* bad : {R"({"users": "none"})", "{}", "7"}) {
    PlanDecodeContext badContext;
    const Json badValue = Json::parse(bad);
    EXPECT_TRUE(decodeSocialSecurity(&badValue, badContext).isEmpty()) << bad;
    EXPECT_EQ(badContext.warnings(), (Warnings{{"plan.socialSecurity", "Ignored invalid Social Security data."}}))
        << bad;
  }
}

// Whatever toJson writes must suit the decoders as it stands, so one context serves all three
// calls and has to end without warnings.
TEST(PlanKeyedSectionsDecoderTest, WrittenSectionsReadBackWithoutWarnings) {
  // One member with every field and one with only an id cover both written and left-out keys.
  PlanUserMilestone milestone{"u1"};
  milestone.retirementYear = 2040;
  milestone.retirementMonth = 3;
  milestone.longevityAge = 97;
  const PlanMilestones milestones{{milestone, PlanUserMilestone{"u2"}}};
  const SocialSecurityBenefits benefits{{{"u1", 2030, 24000}, {"u2", 2032, 1234.5}}};
  const std::vector<IrmaaMagiHistoryEntry> history{{2023, 150000, TaxFilingStatus::marriedFilingJointly},
                                                   {2024, 98765.43, TaxFilingStatus::single}};
  // The history is a plain vector, so its list is assembled entry by entry.
  Json historyJson = Json::array();
  for (const auto& entry : history) historyJson.push_back(entry.toJson());

  PlanDecodeContext context;
  const Json milestonesJson = milestones.toJson();
  const Json benefitsJson = benefits.toJson();
  EXPECT_EQ(decodePlanMilestones(&milestonesJson, context), milestones);
  EXPECT_EQ(decodeSocialSecurity(&benefitsJson, context), benefits);
  EXPECT_EQ(decodeIrmaaHistory(&historyJson, context), history);
  EXPECT_EQ(context.warnings(), Warnings{});
}

// Document order decides between the two 2024 entries before sorting moves the winner behind 2022.
// A negative magi and an element that is not an object each cost the entry.
TEST(PlanKeyedSectionsDecoderTest, IrmaaHistoryKeepsTheFirstEntryPerYearSortedByYear) {
  const Json value = Json::parse(R"([
      {"year": 2024, "magi": 1, "filingStatus": "single"},
      {"year": 2021, "magi": -5, "filingStatus": "single"},
      {"year": 2022, "magi": 2, "filingStatus": "single"},
      {"year": 2024, "magi": 3, "filingStatus": "single"},
      []])");
  PlanDecodeContext context;
  EXPECT_EQ(
      decodeIrmaaHistory(&value, context),
      (std::vector<IrmaaMagiHistoryEntry>{{2022, 2, TaxFilingStatus::single}, {2024, 1, TaxFilingStatus::single}}));
  EXPECT_EQ(context.warnings(), (Warnings{{"plan.irmaaMagiHistory[1]", "Ignored an invalid list entry."},
                                          {"plan.irmaaMagiHistory[4]", "Ignored an invalid list entry."},
                                          {"plan.irmaaMagiHistory.2024", "Ignored a duplicate year."}}));

  // An empty object is not taken for an empty list.
  PlanDecodeContext notAList;
  const Json object = Json::object();
  EXPECT_TRUE(decodeIrmaaHistory(&object, notAList).empty());
  EXPECT_EQ(notAList.warnings(), (Warnings{{"plan.irmaaMagiHistory", "Ignored a non-list value."}}));

  PlanDecodeContext absent;
  EXPECT_TRUE(decodeIrmaaHistory(nullptr, absent).empty());
  EXPECT_EQ(absent.warnings(), Warnings{});
}

}  // namespace
}  // namespace kestrova::engine
