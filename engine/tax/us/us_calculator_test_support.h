#pragma once

// Test support: a United States calculator on a small federal pack written for the test, and
// the inputs its steps read.

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/json.h"
#include "engine/state/user_profile.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/temp_rule_pack_folder.h"
#include "engine/tax/us/us_tax_evaluation.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"
#include "engine/tax/us/us_tax_year.h"

namespace kestrova::engine::testing {

// A federal pack with one single-filer bracket schedule (10 % to 10,000, 20 % to 40,000, 30 %
// above), no deductions and descriptors for every federal component; `extra` is merged over it.
inline Json federalPackJson(int64_t year, const Json& extra = Json::object()) {
  Json descriptors = Json::object();
  for (const char* component :
       {"income_tax", "capital_gains_tax", "qualified_dividend_tax", "alternative_minimum_tax",
        "early_distribution_tax", "irmaa", "social_security_tax", "medicare_tax", "additional_medicare_tax", "niit"}) {
    descriptors[component] = {{"label", std::string("Federal ") + component},
                              {"id_prefix", std::string("usa_federal_") + component}};
  }
  const Json brackets =
      Json::array({{{"up_to", 10000}, {"rate", 0.1}}, {{"up_to", 40000}, {"rate", 0.2}}, {{"rate", 0.3}}});
  Json pack = {
      {"country", "US"},
      {"jurisdiction_name", "United States"},
      {"year", year},
      {"kind", "federal"},
      {"filing_statuses",
       {{"single", {{"income_brackets", brackets}}}, {"married_filing_jointly", {{"income_brackets", brackets}}}}},
      {"expense_descriptors", descriptors}};
  pack.merge_patch(extra);
  return pack;
}

// A pack of the state `region` (upper case) with one single-filer bracket schedule (5 % to
// 20,000, 10 % above) and descriptors for its income and early-distribution taxes; `extra` is
// merged over it.
inline Json statePackJson(const std::string& region, int64_t year, const Json& extra = Json::object()) {
  std::string lower = region;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Json descriptors = Json::object();
  for (const char* component : {"income_tax", "early_distribution_tax"}) {
    descriptors[component] = {{"label", region + " " + component},
                              {"id_prefix", "usa_state_" + lower + "_" + component}};
  }
  Json pack = {
      {"country", "US"},
      {"region", region},
      {"jurisdiction_name", region + " State"},
      {"year", year},
      {"kind", "state"},
      {"filing_statuses",
       {{"single", {{"income_brackets", Json::array({{{"up_to", 20000}, {"rate", 0.05}}, {{"rate", 0.1}}})}}}}},
      {"expense_descriptors", descriptors}};
  pack.merge_patch(extra);
  return pack;
}

// A Washington pack: no income brackets, the capital-gains excise and, from its start year, the
// income tax.
inline Json washingtonPackJson(int64_t incomeTaxStartYear) {
  return {{"country", "US"},
          {"region", "WA"},
          {"jurisdiction_name", "Washington"},
          {"year", 2025},
          {"kind", "state"},
          {"filing_statuses", {{"single", {{"income_brackets", Json::array({{{"rate", 0}}})}}}}},
          {"expense_descriptors",
           {{"income_tax", {{"label", "Washington tax"}, {"id_prefix", "usa_state_wa_income_tax"}}}}},
          {"washington_tax",
           {{"capital_gain_deduction", 250000},
            {"deduction_year", 2024},
            {"capital_gain_rate", 0.07},
            {"additional_capital_gain_rate", 0.029},
            {"additional_capital_gain_threshold", 1000000},
            {"income_tax_start_year", incomeTaxStartYear},
            {"income_tax_rate", 0.1},
            {"income_tax_deduction", 20000}}}};
}

// A rule-pack folder holding a manifest and the given federal packs.
class UsCalculatorFixture {
 public:
  explicit UsCalculatorFixture(const std::vector<Json>& federalPacks) {
    folder_.writeManifest(R"({"current_year": 2025, "jurisdictions": [{"country": "US"}]})");
    for (const Json& pack : federalPacks) {
      folder_.writeFile("us/federal/" + std::to_string(pack.at("year").get<int64_t>()) + ".json", pack.dump());
    }
  }

  void writeFile(const std::string& relativePath, const Json& json) const {
    folder_.writeFile(relativePath, json.dump());
  }
  const std::string& path() const { return folder_.path(); }

  std::shared_ptr<UsTaxRulePackCalculator> calculator(const TaxContext& context) const {
    return std::make_shared<UsTaxRulePackCalculator>(context, TaxRulePackRepository(folder_.path()));
  }

 private:
  TempRulePackFolder folder_;
};

inline TaxContext singleFilerContext(int64_t year) {
  return TaxContext(TaxFilingStatus::single, TaxResidency{"US"}, year);
}

// The calculator's context in `year` as the steps read it.
inline UsTaxYear taxYearOf(const UsTaxRulePackCalculator& calculator, int64_t year) {
  return UsTaxYear::of(calculator.context(), calculator.rulePackForYear(year), year);
}

// The inputs of one evaluation by the calculator's context in `year`, held for calling a step
// directly.
class StepInputs {
 public:
  StepInputs(const UsTaxRulePackCalculator& calculator, int64_t year, const DateTime& time,
             UsaIncomeBreakdownPtr breakdown, FederalTaxComputation computation = {},
             UsTaxEntityOutput output = UsTaxEntityOutput::withEntities)
      : context_(calculator.context()),
        taxYear_(taxYearOf(calculator, year)),
        breakdown_(std::move(breakdown)),
        computation_(std::move(computation)),
        time_(time),
        output_(output) {}

  UsTaxEvaluation evaluation() const { return {context_, taxYear_, *breakdown_, computation_, time_, output_}; }

 private:
  TaxContext context_;
  UsTaxYear taxYear_;
  UsaIncomeBreakdownPtr breakdown_;
  FederalTaxComputation computation_;
  DateTime time_;
  UsTaxEntityOutput output_;
};

}  // namespace kestrova::engine::testing
