#include "engine/tax/us/us_household_tax_year.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/tax/temp_rule_pack_folder.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

const Json coupleInNewYorkCity = {
    {"users", {{{"id", "ann"}, {"birthYear", 1958}}, {{"id", "bo"}, {"birthYear", 1962}}}},
    {"stateCode", "NY"},
    {"localityCode", "NY-NYC"}};

Json documentWith(const Json& changes = Json::object()) {
  Json document = {{"taxYear", 2025},
                   {"household", coupleInNewYorkCity},
                   {"items", {{{"kind", "wages"}, {"ownerId", "bo"}, {"amount", 50000}}}}};
  document.merge_patch(changes);
  return document;
}

TEST(UsHouseholdTaxYearTest, ReadsTheDocument) {
  const UsHouseholdTaxYear year =
      UsHouseholdTaxYear::fromJson(documentWith({{"filingStatus", "head_of_household"},
                                                 {"priorMagi", {{"2023", 98000}, {"2024", 101000.5}}},
                                                 {"items",
                                                  {{{"kind", "wages"}, {"ownerId", "bo"}, {"amount", 50000}},
                                                   {{"kind", "longTermCapitalGain"}, {"amount", -3000}}}}}));
  EXPECT_EQ(year.taxYear, 2025);
  EXPECT_EQ(year.household.users.size(), 2u);
  EXPECT_EQ(year.household.localityCode, "NY-NYC");
  EXPECT_EQ(year.filingStatus, TaxFilingStatus::headOfHousehold);
  EXPECT_EQ(year.priorMagi, (std::map<int64_t, double>{{2023, 98000}, {2024, 101000.5}}));
  ASSERT_EQ(year.items.size(), 2u);
  EXPECT_EQ(year.items[0].kind, HouseholdTaxItemKind::wages);
  EXPECT_EQ(year.items[0].ownerId, "bo");
  EXPECT_EQ(year.items[0].amount, 50000);
  EXPECT_EQ(year.items[1].kind, HouseholdTaxItemKind::longTermCapitalGain);
  EXPECT_FALSE(year.items[1].ownerId);
  EXPECT_EQ(year.items[1].amount, -3000);
  EXPECT_FALSE(UsHouseholdTaxYear::fromJson(documentWith()).filingStatus);
}

TEST(UsHouseholdTaxYearTest, BadDocumentsFailNamingTheOffendingValue) {
  struct Case {
    Json changes;
    std::string message;
  };
  const Case cases[] = {
      {{{"taxYear", "2025"}}, "Expected a number for \"taxYear\", got \"2025\""},
      {{{"taxYear", 0}}, "taxYear must be a year from 1 to 9999"},
      {{{"household", Json::array()}}, "Expected an object for \"household\", got []"},
      {{{"household", {{"users", 3}}}}, "userContext.users must be an array."},
      {{{"filingStatus", "married_joint"}},
       "filingStatus \"married_joint\" is not one of single, married_filing_jointly, head_of_household"},
      {{{"priorMagi", {{"last", 1}}}}, "priorMagi key \"last\" must be a year"},
      {{{"priorMagi", {{"2023", -1}}}}, "priorMagi.2023 must not be negative"},
      {{{"priorMagi", Json::array()}}, "Expected an object for \"priorMagi\", got []"},
      {{{"items", {{"kind", "wages"}}}}, "Expected a list for \"items\", got {\"kind\":\"wages\"}"},
      {{{"items", {{{"kind", "salary"}, {"amount", 1}}}}},
       "items[0].kind \"salary\" is not one of wages, pension, iraDistribution, customIncome, socialSecurity, "
       "interest, qualifiedDividends, nonQualifiedDividends, shortTermCapitalGain, longTermCapitalGain"},
      {{{"items", {{{"kind", "wages"}}}}}, "Expected a number for \"items[0].amount\", got nothing"},
      {{{"items", {{{"kind", "wages"}, {"amount", 1}, {"owner", "bo"}}}}},
       "Unknown key \"items[0].owner\"; the keys of items[0] are kind, ownerId, amount"},
      {{{"items", {{{"kind", "wages"}, {"amount", 1}, {"ownerId", 7}}}}},
       "Expected a text for \"items[0].ownerId\", got 7"},
      {{{"year", 2025}},
       "Unknown key \"year\"; the keys are taxYear, household, "
       "filingStatus, priorMagi, items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes.dump());
    try {
      UsHouseholdTaxYear::fromJson(documentWith(c.changes));
      ADD_FAILURE() << "read";
    } catch (const KestrovaError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(UsHouseholdTaxYearTest, EachItemBecomesTheRecordARunMakesOfItsFlow) {
  struct Case {
    HouseholdTaxItem item;
    std::string id;
    EntityType type;
    PlanActionCategory category;
    Json metadata;
  };
  using K = HouseholdTaxItemKind;
  const Case cases[] = {
      {{K::wages, "bo", 100},
       "item_0_wages",
       EntityType::income,
       PlanActionCategory::income,
       {{"incomeType", "salary"}, {"ownerId", "bo"}, {"socialSecuritySourceId", "item_0_wages"}}},
      {{K::pension, "ann", 100},
       "item_0_pension",
       EntityType::income,
       PlanActionCategory::income,
       {{"incomeType", "pension"}, {"ownerId", "ann"}}},
      {{K::socialSecurity, "ann", 100},
       "item_0_socialSecurity",
       EntityType::income,
       PlanActionCategory::income,
       {{"incomeType", "socialSecurity"}, {"ownerId", "ann"}}},
      {{K::iraDistribution, {}, 100},
       "item_0_iraDistribution",
       EntityType::income,
       PlanActionCategory::income,
       {{"incomeType", "customIncome"}, {"sourceName", "taxDeferredWithdrawal"}}},
      {{K::customIncome, {}, 100},
       "item_0_customIncome",
       EntityType::income,
       PlanActionCategory::income,
       {{"incomeType", "customIncome"}}},
      {{K::interest, {}, 100},
       "item_0_interest",
       EntityType::interest,
       PlanActionCategory::interestAccrual,
       Json::object()},
      {{K::qualifiedDividends, {}, 100},
       "item_0_qualifiedDividends",
       EntityType::dividend,
       PlanActionCategory::dividendPayout,
       Json::object()},
      {{K::nonQualifiedDividends, {}, 100},
       "item_0_nonQualifiedDividends",
       EntityType::dividend,
       PlanActionCategory::dividendPayout,
       Json::object()},
      {{K::shortTermCapitalGain, {}, -100},
       "item_0_shortTermCapitalGain_capital_gain_from_sale_short_term",
       EntityType::capitalGain,
       PlanActionCategory::stockGrowth,
       Json::object()},
      {{K::longTermCapitalGain, {}, 100},
       "item_0_longTermCapitalGain_capital_gain_from_sale_long_term",
       EntityType::capitalGain,
       PlanActionCategory::stockGrowth,
       Json::object()},
  };
  const DateTime time = DateTime::utc(2025, 12, 31, 23, 59, 59, 888);
  for (const Case& c : cases) {
    SCOPED_TRACE(jsonName(c.item.kind));
    const TaxableRecord record = c.item.taxableRecord(0, time);
    EXPECT_EQ(record.id, c.id);
    EXPECT_EQ(record.entityType, c.type);
    EXPECT_EQ(record.category, c.category);
    EXPECT_EQ(record.taxTreatment, TaxTreatment::taxable);
    EXPECT_EQ(record.amount, c.item.amount);
    EXPECT_EQ(record.metadata, c.metadata);
  }
}

TEST(UsHouseholdTaxYearTest, OwnersMustBeMembersAndOnlyIncomesPaidToAMemberHaveOne) {
  struct Case {
    HouseholdTaxItemKind kind;
    std::string owner;
    std::string message;
  };
  const Case cases[] = {
      {HouseholdTaxItemKind::wages, "cy",
       "items[1] (wages) names ownerId \"cy\", who is not a member of the household"},
      {HouseholdTaxItemKind::interest, "ann",
       "items[1] (interest) cannot have an ownerId: a run's record of it belongs to no member"},
  };
  for (const Case& c : cases) {
    UsHouseholdTaxYear year = UsHouseholdTaxYear::fromJson(documentWith());
    year.items.push_back({.kind = c.kind, .ownerId = c.owner, .amount = 1});
    try {
      year.taxableRecords();
      ADD_FAILURE() << c.message;
    } catch (const ArgumentError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(UsHouseholdTaxYearTest, TheContextIsTheYearsWithTheStatusOfARunUnlessGiven) {
  UsHouseholdTaxYear year =
      UsHouseholdTaxYear::fromJson(documentWith({{"priorMagi", {{"2022", 1}, {"2023", 250000}, {"2024", 3}}},
                                                 {"items", {{{"kind", "nonQualifiedDividends"}, {"amount", 10}}}}}));
  TaxContext context = year.taxContext();
  EXPECT_EQ(context.taxYear, 2025);
  EXPECT_EQ(context.filingStatus, TaxFilingStatus::marriedFilingJointly);
  EXPECT_EQ(context.residency.localityCode, "NY-NYC");
  ASSERT_TRUE(context.irmaaLookback);
  EXPECT_EQ(context.irmaaLookback->year, 2023);
  EXPECT_EQ(context.irmaaLookback->magi, 250000);
  EXPECT_EQ(context.irmaaLookback->filingStatus, TaxFilingStatus::marriedFilingJointly);
  EXPECT_TRUE(context.nonQualifiedDividendEntityIds.contains("item_0_nonQualifiedDividends"));

  year.filingStatus = TaxFilingStatus::headOfHousehold;
  year.priorMagi.erase(2023);
  context = year.taxContext();
  EXPECT_EQ(context.filingStatus, TaxFilingStatus::headOfHousehold);
  EXPECT_FALSE(context.irmaaLookback);

  year.filingStatus.reset();
  year.household.users.pop_back();
  EXPECT_EQ(year.taxContext().filingStatus, TaxFilingStatus::single);
}

TEST(UsHouseholdTaxYearTest, OnlyUnitedStatesHouseholdsAndListedLocalitiesOfTheirStateAreTaxed) {
  TempRulePackFolder folder;
  folder.writeManifest(R"({"current_year": 2025, "jurisdictions": [{"country": "US"}], "local_jurisdictions": [
      {"country": "US", "region": "NY", "locality": "NYC", "name": "New York City", "locality_type": "city"}]})");
  const TaxRulePackRepository repository(folder.path());
  struct Case {
    Json household;
    std::string message;
  };
  const Case cases[] = {
      {{{"countryCode", "CAN"}}, "The household's countryCode \"CAN\" is not the United States (US or USA)"},
      {{{"localityCode", "MD-BAL"}}, "Locality MD-BAL is not a locality of the residence state NY"},
      {{{"localityCode", "NY-YON"}}, "Locality NY-YON is not a supported local income tax jurisdiction"},
  };
  for (const Case& c : cases) {
    const UsHouseholdTaxYear year = UsHouseholdTaxYear::fromJson(documentWith({{"household", c.household}}));
    try {
      year.calculator(repository);
      ADD_FAILURE() << c.message;
    } catch (const ArgumentError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  EXPECT_NO_THROW(UsHouseholdTaxYear::fromJson(documentWith()).calculator(repository));
}

}  // namespace
}  // namespace kestrova::engine
