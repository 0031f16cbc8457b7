#include "engine/api/household_tax_year_report.h"

#include <map>
#include <string_view>
#include <utility>

#include "engine/base/errors.h"
#include "engine/state/casting.h"
#include "engine/tax/federal_tax_computation_entity.h"

namespace kestrova::engine {
namespace {

// The total each federal tax component adds to.
double* federalTotalOf(std::string_view component, HouseholdTaxTotals& totals) {
  const std::pair<std::string_view, double*> targets[] = {
      {"income_tax", &totals.federalIncomeTax},
      {"capital_gains_tax", &totals.federalIncomeTax},
      {"qualified_dividend_tax", &totals.federalIncomeTax},
      {"alternative_minimum_tax", &totals.amt},
      {"niit", &totals.niit},
      {"early_distribution_tax", &totals.earlyDistributionTax},
      {"social_security_tax", &totals.socialSecurityTax},
      {"medicare_tax", &totals.medicareTax},
      {"additional_medicare_tax", &totals.additionalMedicareTax},
      {"irmaa", &totals.irmaa},
  };
  for (const auto& [name, total] : targets) {
    if (name == component) return total;
  }
  return nullptr;
}

// "_<filing status>_<year>": built by appending, as GCC 12 warns falsely of an overlap in
// `"_" + std::string(...)` at -O2.
std::string lineIdSuffix(const TaxContext& context) {
  std::string suffix = "_";
  suffix += configKey(context.filingStatus);
  suffix += '_';
  suffix += std::to_string(*context.taxYear);
  return suffix;
}

// The total of each line id the year's packs can give, from their expense descriptors. An id two
// kinds of tax share maps to null.
class LineTotals {
 public:
  LineTotals(const TaxContext& context, HouseholdTaxTotals& totals) : suffix_(lineIdSuffix(context)), totals_(totals) {}

  void addFederal(const TaxRulePack& pack) {
    for (const auto& [component, descriptor] : pack.unindexed->expenseDescriptors) {
      if (double* total = federalTotalOf(component, totals_)) add(descriptor.idPrefix, total);
    }
  }

  void addAll(const TaxRulePack& pack, double& total) {
    for (const auto& [component, descriptor] : pack.unindexed->expenseDescriptors) add(descriptor.idPrefix, &total);
  }

  double& totalOf(const std::string& id) const {
    const auto found = byId_.find(id);
    if (found == byId_.end()) throw StateError("Tax line " + id + " matches no expense descriptor of the year's packs");
    if (found->second == nullptr) {
      throw StateError("Tax line " + id + " matches the expense descriptors of more than one kind of tax");
    }
    return *found->second;
  }

 private:
  void add(const std::string& idPrefix, double* total) {
    const auto [found, added] = byId_.emplace(idPrefix + suffix_, total);
    if (!added && found->second != total) found->second = nullptr;
  }

  std::string suffix_;
  HouseholdTaxTotals& totals_;
  std::map<std::string, double*> byId_;
};

}  // namespace

Json HouseholdTaxYearReport::toJson() const {
  Json lineList = Json::array();
  for (const HouseholdTaxLine& line : lines) {
    lineList.push_back({{"id", line.id}, {"name", line.name}, {"amount", line.amount}});
  }
  return {{"lines", std::move(lineList)},
          {"totals",
           {{"federalIncomeTax", totals.federalIncomeTax},
            {"amt", totals.amt},
            {"niit", totals.niit},
            {"earlyDistributionTax", totals.earlyDistributionTax},
            {"socialSecurityTax", totals.socialSecurityTax},
            {"medicareTax", totals.medicareTax},
            {"additionalMedicareTax", totals.additionalMedicareTax},
            {"irmaa", totals.irmaa},
            {"stateIncomeTax", totals.stateIncomeTax},
            {"localIncomeTax", totals.localIncomeTax}}},
          {"federal",
           {{"agi", federal.agi},
            {"taxableIncome", federal.taxableIncome},
            {"taxableSocialSecurity", federal.taxableSocialSecurity}}}};
}

HouseholdTaxYearReport calculateHouseholdTaxYear(const UsHouseholdTaxYear& year, const std::string& rulePackFolder) {
  const TaxRulePackRepository repository(rulePackFolder);
  const UsTaxRulePackCalculator calculator = year.calculator(repository);
  const std::vector<EntityPtr> taxes = year.calculate(calculator);

  HouseholdTaxYearReport report;
  const TaxContext& context = calculator.context();
  LineTotals lineTotals(context, report.totals);
  lineTotals.addFederal(*calculator.rulePackForYear(year.taxYear));
  const std::optional<std::string>& region = context.residency.regionCode;
  if (region && !region->empty()) {
    lineTotals.addAll(*calculator.rulePackForYear(year.taxYear, region), report.totals.stateIncomeTax);
  }
  // The calculator has checked that the manifest lists the locality.
  if (const auto locality = context.localJurisdictionKey()) {
    lineTotals.addAll(*calculator.rulePackForYear(year.taxYear, locality->region(), locality->locality()),
                      report.totals.localIncomeTax);
  }

  for (const EntityPtr& tax : taxes) {
    if (const auto* computation = dynCast<FederalTaxComputationEntity>(tax.get())) {
      report.federal = {.agi = computation->fields.federalAgi,
                        .taxableIncome = computation->fields.federalTaxableIncome,
                        .taxableSocialSecurity = computation->fields.taxableSocialSecurity};
      continue;
    }
    lineTotals.totalOf(tax->id) += tax->value;
    report.lines.push_back({.id = tax->id, .name = tax->name, .amount = tax->value});
  }
  return report;
}

}  // namespace kestrova::engine
