#include "tools/rule_pack_lint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/tax/temp_rule_pack_folder.h"
#include "engine/tax/us/us_calculator_test_support.h"
#include "tools/command_line.h"
#include "tools/lint_rule_packs_command.h"

namespace kestrova::tools {
namespace {

using engine::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Json allStatuses = {"single", "married_filing_jointly", "head_of_household"};

// The same simple rule under every filing status.
Json everyStatus(const Json& rule) {
  Json statuses = Json::object();
  for (const Json& status : allStatuses) statuses[status.get<std::string>()] = rule;
  return statuses;
}

Json federalPack() {
  return engine::testing::federalPackJson(
      2025, {{"filing_statuses",
              everyStatus({{"standard_deduction", 15000},
                           {"income_brackets", Json::array({{{"up_to", 50000}, {"rate", 0.1}}, {{"rate", 0.2}}})}})}});
}

Json statePack(const std::string& region, const Json& extra = Json::object()) {
  Json pack = engine::testing::statePackJson(
      region, 2025, {{"filing_statuses", everyStatus({{"income_brackets", Json::array({{{"rate", 0.05}}})}})}});
  pack.merge_patch(extra);
  return pack;
}

Json cityPack() {
  return {{"country", "US"},
          {"region", "NY"},
          {"locality", "NYC"},
          {"jurisdiction_name", "New York City"},
          {"year", 2025},
          {"kind", "local"},
          {"local_pipeline", {{"starting_base", "state_taxable_income"}}},
          {"filing_statuses", everyStatus({{"income_brackets", Json::array({{{"rate", 0.03}}})}})},
          {"expense_descriptors",
           {{"income_tax", {{"label", "New York City income tax"}, {"id_prefix", "usa_local_ny_nyc_income_tax"}}}}}};
}

const Json goodManifest = {
    {"current_year", 2025},
    {"jurisdictions",
     Json::array({{{"country", "US"}}, {{"country", "US"}, {"region", "CA"}}, {{"country", "US"}, {"region", "NY"}}})},
    {"local_jurisdictions", Json::array({{{"country", "US"},
                                          {"region", "NY"},
                                          {"locality", "NYC"},
                                          {"name", "New York City"},
                                          {"locality_type", "city"}}})}};

// A folder of a federal, two state and one city pack for 2025 that lint clean.
class GoodRulePackFolder {
 public:
  GoodRulePackFolder() {
    folder_.writeManifest(goodManifest.dump());
    write("us/federal/2025.json", federalPack());
    write("us/state/ca/2025.json", statePack("CA"));
    write("us/state/ny/2025.json", statePack("NY"));
    write("us/local/ny/nyc/2025.json", cityPack());
  }

  void write(const std::string& place, const Json& json) const { folder_.writeFile(place, json.dump()); }
  void writeText(const std::string& place, const std::string& text) const { folder_.writeFile(place, text); }
  const std::string& path() const { return folder_.path(); }

 private:
  engine::TempRulePackFolder folder_;
};

TEST(RulePackLintTest, AGoodFolderReadsAndEveryPackTaxesTheSampleUnderEveryStatus) {
  const GoodRulePackFolder folder;
  const RulePackLintReport report = lintRulePacks(folder.path());
  EXPECT_THAT(report.errors, IsEmpty());
  EXPECT_EQ(report.packs, 4);
  // Four packs, three statuses, two incomes.
  EXPECT_EQ(report.dryRuns, 24);
}

TEST(RulePackLintTest, FormatErrorsAreAllReportedWithTheEnginesMessages) {
  const GoodRulePackFolder folder;
  folder.write("us/state/ca/2025.json", statePack("CA", {{"state_income_surtaxes", Json::array()}}));
  folder.writeText("us/state/ny/2025.json", "{\"country\": \"US\",");
  folder.writeText("us/federal/notes.json", "{}");
  folder.write("us/federal/2024.json", federalPack());

  const RulePackLintReport report = lintRulePacks(folder.path());
  EXPECT_THAT(report.errors,
              ElementsAre("us/federal/2024.json: holds the pack of US 2025, but its place stands for US 2024",
                          "us/federal/notes.json: not a pack file named <year>.json; the engine passes it over",
                          "us/state/ca/2025.json: Invalid tax rule pack for US-CA 2025: state_income_surtaxes must "
                          "be a non-empty list",
                          ::testing::StartsWith("us/state/ny/2025.json: Invalid tax rule pack for US-NY 2025: ")));
  // The city still runs on the state pack that failed, so it is not run.
  EXPECT_EQ(report.packs, 3);
}

TEST(RulePackLintTest, ErrorsThatOnlyTaxingShowsAreCaughtByTheDryRuns) {
  struct Case {
    const char* name;
    Json statePack;
    std::string error;
  };
  Json withoutHeadOfHousehold = statePack("CA");
  withoutHeadOfHousehold["filing_statuses"].erase("head_of_household");
  Json withoutIncomeTaxDescriptor = statePack("CA");
  withoutIncomeTaxDescriptor["expense_descriptors"].erase("income_tax");
  const Case cases[] = {
      {"missing filing status", withoutHeadOfHousehold,
       "us/state/ca/2025.json: taxing a sample household filing head_of_household fails: No filing status rule for "
       "head_of_household in US-CA 2025"},
      {"missing expense descriptor", withoutIncomeTaxDescriptor,
       "us/state/ca/2025.json: taxing a sample household filing single, married_filing_jointly, head_of_household "
       "fails: No expense descriptor for component \"income_tax\" in US-CA 2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GoodRulePackFolder folder;
    folder.write("us/state/ca/2025.json", c.statePack);
    const RulePackLintReport report = lintRulePacks(folder.path());
    EXPECT_THAT(report.errors, ElementsAre(c.error));
    EXPECT_EQ(report.packs, 4);
  }
}

TEST(RulePackLintTest, ManifestAndFoldersMustAgree) {
  const GoodRulePackFolder folder;
  Json manifest = goodManifest;
  manifest["jurisdictions"] =
      Json::array({{{"country", "US"}}, {{"country", "US"}, {"region", "NY"}}, {{"country", "US"}, {"region", "TX"}}});
  manifest["local_jurisdictions"][0]["locality"] = "BUF";
  folder.writeText("manifest.json", manifest.dump());

  const RulePackLintReport report = lintRulePacks(folder.path());
  // The city the manifest does not list is never taxed, so it is not run either.
  EXPECT_THAT(report.errors, ElementsAre("manifest.json: lists US-TX, but us/state/tx holds no packs",
                                         "manifest.json: lists US-NY-BUF, but us/local/ny/buf holds no packs",
                                         "us/local/ny/nyc: US-NY-NYC is not listed in manifest.json",
                                         "us/state/ca: US-CA is not listed in manifest.json"));
  EXPECT_EQ(report.dryRuns, 18);
}

TEST(LintRulePacksCommandTest, PrintsTheSummaryAndTheErrorsAndFailsOnAnyError) {
  const GoodRulePackFolder good;
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(lintRulePacksCommand({good.path()}, out, errors), 0);
  EXPECT_EQ(out.str(), "{\"packs\":4,\"dryRuns\":24,\"errors\":0}\n");
  EXPECT_EQ(errors.str(), "");

  // Packs are read once per process, so the broken folder is another folder.
  const GoodRulePackFolder broken;
  broken.writeText("us/state/ca/2025.json", "[]");
  broken.writeText("us/state/ca/draft.json", "{}");
  out.str("");
  EXPECT_EQ(lintRulePacksCommand({broken.path()}, out, errors), 1);
  EXPECT_EQ(out.str(), "{\"packs\":3,\"dryRuns\":18,\"errors\":2}\n");
  EXPECT_EQ(errors.str(),
            "us/state/ca/2025.json: Tax rule pack must be a JSON object\n"
            "us/state/ca/draft.json: not a pack file named <year>.json; the engine passes it over\n");

  EXPECT_THROW(lintRulePacksCommand({}, out, errors), UsageError);
}

}  // namespace
}  // namespace kestrova::tools
