#include "engine/api/household_tax_year_report.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "engine/tax/temp_rule_pack_folder.h"
#include "engine/tax/us/us_calculator_test_support.h"

namespace kestrova::engine {
namespace {

// A single filer's rules: a 10,000 standard deduction, 10 % to 20,000 and 20 % above, preferential
// income free to 30,000 and 15 % above; 6 % Social Security tax and 1.5 % Medicare tax.
Json federalPack(const Json& extra = Json::object()) {
  Json pack = testing::federalPackJson(
      2025,
      {{"filing_statuses",
        {{"single",
          {{"standard_deduction", 10000},
           {"income_brackets", {{{"up_to", 20000}, {"rate", 0.1}}, {{"rate", 0.2}}}},
           {"preferential_income_brackets", {{{"up_to", 30000}, {"rate", 0}}, {{"rate", 0.15}}}}}}}},
       {"payroll", {{"social_security", {{"rate", 0.06}, {"wage_base", 100000}}}, {"medicare", {{"rate", 0.015}}}}}});
  pack.merge_patch(extra);
  return pack;
}

class HouseholdTaxYearReportTest : public ::testing::Test {
 protected:
  HouseholdTaxYearReportTest() {
    folder_.writeManifest(
        R"({"current_year": 2025, "jurisdictions": [{"country": "US"}, {"country": "US", "region": "CA"}]})");
    folder_.writeFile("us/state/ca/2025.json", testing::statePackJson("CA", 2025).dump());
  }

  void writeFederalPack(const Json& pack) const { folder_.writeFile("us/federal/2025.json", pack.dump()); }

  // A single Californian with wages, interest, qualified dividends and a long-term gain.
  static UsHouseholdTaxYear saver() {
    return UsHouseholdTaxYear::fromJson(
        {{"taxYear", 2025},
         {"household", {{"users", {{{"id", "sam"}, {"birthYear", 1980}}}}, {"stateCode", "CA"}}},
         {"items",
          {{{"kind", "wages"}, {"ownerId", "sam"}, {"amount", 60000}},
           {{"kind", "interest"}, {"amount", 1000}},
           {{"kind", "qualifiedDividends"}, {"amount", 5000}},
           {{"kind", "longTermCapitalGain"}, {"amount", 10000}}}}});
  }

  TempRulePackFolder folder_;
};

TEST_F(HouseholdTaxYearReportTest, TotalsGatherTheCalculatorsLinesByKindOfTax) {
  writeFederalPack(federalPack());
  const HouseholdTaxYearReport report = calculateHouseholdTaxYear(saver(), folder_.path());

  // AGI 60,000 + 1,000 + 5,000 + 10,000 = 76,000; taxable 66,000, of it 15,000 preferential.
  // Ordinary 51,000: 2,000 + 20 % of 31,000 = 8,200. Preferential above 30,000: 15 % of 15,000
  // = 2,250, two thirds on the gain and one third on the dividends.
  EXPECT_DOUBLE_EQ(report.federal.agi, 76000);
  EXPECT_DOUBLE_EQ(report.federal.taxableIncome, 66000);
  EXPECT_DOUBLE_EQ(report.federal.taxableSocialSecurity, 0);
  EXPECT_DOUBLE_EQ(report.totals.federalIncomeTax, 10450);
  EXPECT_DOUBLE_EQ(report.totals.socialSecurityTax, 3600);
  EXPECT_DOUBLE_EQ(report.totals.medicareTax, 900);
  for (const double other : {report.totals.amt, report.totals.niit, report.totals.earlyDistributionTax,
                             report.totals.additionalMedicareTax, report.totals.irmaa, report.totals.localIncomeTax}) {
    EXPECT_EQ(other, 0);
  }

  double stateLine = 0;
  std::vector<std::string> ids;
  for (const HouseholdTaxLine& line : report.lines) {
    ids.push_back(line.id);
    if (line.id == "usa_state_ca_income_tax_single_2025") stateLine = line.amount;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "usa_federal_income_tax_single_2025", "usa_federal_capital_gains_tax_single_2025",
                     "usa_federal_qualified_dividend_tax_single_2025", "usa_federal_social_security_tax_single_2025",
                     "usa_federal_medicare_tax_single_2025", "usa_state_ca_income_tax_single_2025"}));
  EXPECT_GT(stateLine, 0);
  EXPECT_EQ(report.totals.stateIncomeTax, stateLine);
  EXPECT_EQ(report.lines[1].name, "Federal capital_gains_tax 2025");
  EXPECT_DOUBLE_EQ(report.lines[1].amount, 1500);

  const Json json = report.toJson();
  EXPECT_EQ(json["totals"]["federalIncomeTax"], 10450.0);
  EXPECT_EQ(json["federal"]["agi"], 76000.0);
  EXPECT_EQ(
      json["lines"][4],
      (Json{{"id", "usa_federal_medicare_tax_single_2025"}, {"name", "Federal medicare_tax 2025"}, {"amount", 900.0}}));
}

TEST_F(HouseholdTaxYearReportTest, ALineTwoKindsOfTaxCouldHaveMadeFails) {
  writeFederalPack(
      federalPack({{"expense_descriptors",
                    {{"medicare_tax", {{"label", "Payroll"}, {"id_prefix", "usa_federal_social_security_tax"}}}}}}));
  try {
    calculateHouseholdTaxYear(saver(), folder_.path());
    ADD_FAILURE() << "calculated";
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Tax line usa_federal_social_security_tax_single_2025 matches the expense descriptors of more than one "
              "kind of tax");
  }
}

}  // namespace
}  // namespace kestrova::engine
