#include "engine/tax/tax_derived_facts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {
namespace {

constexpr std::string_view incomeTypePrefix = "income_type:";
constexpr std::string_view ageCountPrefix = "age_count_at_least:";
constexpr std::string_view taxComponentPrefix = "tax_component:";

struct FixedFact {
  std::string_view name;
  double (*read)(const TaxDerivedFacts&);
};

using Facts = TaxDerivedFacts;

// A constant table: no allocation and no map per look-up.
constexpr std::array<FixedFact, 19> fixedFacts{{
    {"filing_status", [](const Facts& f) { return static_cast<double>(f.filingStatus); }},
    {"ordinary_income", [](const Facts& f) { return f.ordinaryIncome; }},
    {"preferential_income", [](const Facts& f) { return f.preferentialIncome; }},
    {"federal_agi", [](const Facts& f) { return f.federalAgi; }},
    {"federal_taxable_income", [](const Facts& f) { return f.federalTaxableIncome; }},
    {"taxable_social_security", [](const Facts& f) { return f.taxableSocialSecurity; }},
    {"standard_deduction", [](const Facts& f) { return f.standardDeduction; }},
    {"itemized_deductions", [](const Facts& f) { return f.itemizedDeductions; }},
    {"additional_adjustments", [](const Facts& f) { return f.additionalAdjustments; }},
    {"dependent_count", [](const Facts& f) { return static_cast<double>(f.dependentCount); }},
    {"earned_income", [](const Facts& f) { return f.earnedIncome; }},
    {"qbi_deduction", [](const Facts& f) { return f.qbiDeduction; }},
    {"net_capital_gain", [](const Facts& f) { return f.netCapitalGain; }},
    {"state_itemized_deduction", [](const Facts& f) { return f.stateItemizedDeduction; }},
    {"federal_itemizes", [](const Facts& f) { return f.federalItemizes ? 1.0 : 0.0; }},
    {"state_starting_income", [](const Facts& f) { return f.stateStartingIncome; }},
    {"taxable_income_before_current_rule", [](const Facts& f) { return f.taxableIncomeBeforeCurrentRule; }},
    {"tax_before_current_adjustment", [](const Facts& f) { return f.taxBeforeCurrentAdjustment; }},
    {"net_investment_income",
     [](const Facts& f) {
       return maxKeepNan(f.taxableInterest + f.qualifiedDividends + f.nonQualifiedDividends +
                             f.otherNetInvestmentIncome + f.federalCapitalGainOrLoss,
                         0.0);
     }},
}};

constexpr size_t longestFactName = [] {
  size_t longest = 0;
  for (const FixedFact& fact : fixedFacts) longest = std::max(longest, fact.name.size());
  return longest;
}();

// The positions in `fixedFacts` of the names of each length, then -1s: a look-up compares the
// few names of its length (three at most) instead of scanning the table. A fourth name of one
// length makes the table no constant and fails the build.
using NamesOfOneLength = std::array<int8_t, 3>;
constexpr std::array<NamesOfOneLength, longestFactName + 1> factsByNameLength = [] {
  std::array<NamesOfOneLength, longestFactName + 1> byLength{};
  for (NamesOfOneLength& names : byLength) names.fill(-1);
  for (size_t position = 0; position < fixedFacts.size(); ++position) {
    NamesOfOneLength& names = byLength[fixedFacts[position].name.size()];
    size_t free = 0;
    while (names[free] >= 0) ++free;
    names[free] = static_cast<int8_t>(position);
  }
  return byLength;
}();

const FixedFact* fixedFactNamed(std::string_view name) {
  if (name.size() >= factsByNameLength.size()) return nullptr;
  for (const int8_t position : factsByNameLength[name.size()]) {
    if (position < 0) break;
    const FixedFact& fact = fixedFacts[static_cast<size_t>(position)];
    if (fact.name == name) return &fact;
  }
  return nullptr;
}

std::string quoted(std::string_view text) {
  std::string result = "\"";
  result += text;
  result += '"';
  return result;
}

}  // namespace

TaxComponentSelector taxComponentSelectorFromConfigKey(std::string_view key) {
  if (const auto selector = tryParseTaxComponentSelector(key)) return *selector;
  throw StateError("Unsupported tax_component " + quoted(key));
}

double TaxDerivedFacts::resolveNumericReference(const std::string& name) const {
  const std::string_view text = name;
  // Every prefix ends in a colon, which no other name holds.
  if (text.find(':') != std::string_view::npos) {
    if (text.starts_with(incomeTypePrefix)) {
      const std::string_view key = text.substr(incomeTypePrefix.size());
      if (key.empty()) throw StateError("income_type reference requires a non-empty key");
      return incomeTypeAmount(key);
    }
    if (text.starts_with(ageCountPrefix)) {
      const auto age = parseIntegerText(text.substr(ageCountPrefix.size()));
      if (!age || *age < 0) throw StateError("Invalid age_count_at_least reference " + quoted(text));
      return ageCountAtLeast(*age);
    }
    if (text.starts_with(taxComponentPrefix)) return resolveTaxComponent(text.substr(taxComponentPrefix.size()));
  }
  if (retirementDistributions && text == "retirement_distributions") return *retirementDistributions;
  if (namedValues && !namedValues->empty()) {
    if (const double* value = namedValues->find(name)) return *value;
  }
  if (const FixedFact* fact = fixedFactNamed(text)) return fact->read(*this);
  throw StateError("Unsupported tax expression reference " + quoted(text));
}

double TaxDerivedFacts::resolveTaxComponent(std::string_view key) const {
  return taxComponentAmount(taxComponentSelectorFromConfigKey(key));
}

double TaxDerivedFacts::taxComponentAmount(TaxComponentSelector selector) const {
  switch (selector) {
    case TaxComponentSelector::taxableInterest: return taxableInterest;
    case TaxComponentSelector::shortTermCapitalGains: return shortTermCapitalGains;
    case TaxComponentSelector::longTermCapitalGains: return longTermCapitalGains;
    case TaxComponentSelector::capitalGainsTotal: return shortTermCapitalGains + longTermCapitalGains;
    case TaxComponentSelector::federalCapitalGainOrLoss: return federalCapitalGainOrLoss;
    case TaxComponentSelector::qualifiedDividends: return qualifiedDividends;
    case TaxComponentSelector::nonQualifiedDividends: return nonQualifiedDividends;
    case TaxComponentSelector::dividendsTotal: return qualifiedDividends + nonQualifiedDividends;
  }
  return 0;
}

double TaxDerivedFacts::ageCountAtLeast(int64_t age) const {
  const double* count = ageCountsAtLeast ? ageCountsAtLeast->find(age) : nullptr;
  return count ? *count : 0;
}

double TaxDerivedFacts::incomeTypeAmount(std::string_view typeName) const {
  if (!incomeTypeAmounts) return 0;
  const auto type = parseIncomeType(typeName);
  const double* amount = type ? incomeTypeAmounts->find(*type) : nullptr;
  return amount ? *amount : 0;
}

TaxDerivedFacts TaxDerivedFacts::copyWith(const TaxDerivedFactsPatch& patch) const {
  TaxDerivedFacts copy = *this;
  if (patch.taxableIncomeBeforeCurrentRule) copy.taxableIncomeBeforeCurrentRule = *patch.taxableIncomeBeforeCurrentRule;
  if (patch.taxBeforeCurrentAdjustment) copy.taxBeforeCurrentAdjustment = *patch.taxBeforeCurrentAdjustment;
  return copy;
}

}  // namespace kestrova::engine
