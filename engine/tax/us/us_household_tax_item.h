#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/enum_names.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

// The kinds of a year's income that a single-year tax question can hold.
enum class HouseholdTaxItemKind {
  wages,
  pension,
  iraDistribution,
  customIncome,
  socialSecurity,
  interest,
  qualifiedDividends,
  nonQualifiedDividends,
  shortTermCapitalGain,
  longTermCapitalGain
};

inline constexpr EnumNames<HouseholdTaxItemKind, 10> householdTaxItemKindNames{
    "HouseholdTaxItemKind",
    {"wages", "pension", "iraDistribution", "customIncome", "socialSecurity", "interest", "qualifiedDividends",
     "nonQualifiedDividends", "shortTermCapitalGain", "longTermCapitalGain"}};

inline std::string_view jsonName(HouseholdTaxItemKind value) {
  return householdTaxItemKindNames.name(value);
}
inline std::optional<HouseholdTaxItemKind> parseHouseholdTaxItemKind(std::string_view text) {
  return householdTaxItemKindNames.parse(text);
}

// Whether a run's record of the kind names the member it belongs to: only incomes paid to a
// member do; distributions and holding flows belong to no one.
bool householdTaxItemHasOwner(HouseholdTaxItemKind kind);

// One amount of a year's income.
struct HouseholdTaxItem {
  HouseholdTaxItemKind kind = HouseholdTaxItemKind::wages;
  std::optional<std::string> ownerId;
  double amount = 0;

  // The id of the item's record; `index` keeps the ids of a year's items apart.
  std::string recordId(size_t index) const;
  // The record a run reports to the year's tax processor for this flow, at `time`, under
  // recordId(index). Wages, pensions and benefits are income occurrences of their
  // types; an IRA distribution is a withdrawal from a tax-deferred account; a custom income is
  // one the user enters, of no source and no member; interest, dividends
  // and gains are the derived flows of a taxable holding, a gain being a realised sale's.
  TaxableRecord taxableRecord(size_t index, const DateTime& time) const;
};

}  // namespace kestrova::engine
