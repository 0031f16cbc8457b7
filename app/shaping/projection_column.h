/*
 * Defines the projection table's columns and the two-way mapping between each column and its id in
 * text. One name table serves both directions: projectionColumnId looks up the name to store, and
 * parseProjectionColumn turns a stored id back into a column. The enum and the table are separate
 * lists that have to be kept in step by hand. Because the ids are stored with plans, changing a
 * string affects plans already written, whereas the numeric values of the enum are not what gets
 * stored.
 */
#pragma once

#include <optional>
#include <string_view>

#include "engine/base/enum_names.h"

namespace kestrova::app {

// The columns of the projection table. A plan stores the ids of its visible columns, so the
// names never change; `interest` is the old combined interest column, kept so that stored
// plans still read.
enum class ProjectionColumn {
  // No enumerator has an explicit value, so they count up from 0 here to 41 for cashInterestRate.
  // A column added in the middle shifts the values after it; stored plans hold names and not
  // numbers, but the new name has to go into projectionColumnNames at the same place.
  year,
  netWorth,
  netWorthChange,
  realAssetValue,
  totalLoanAmount,
  totalCashValue,
  totalTaxableAccountValue,
  totalTaxDeferredAccountValue,
  totalTaxFreeAccountValue,
  agi,
  income,
  capitalGain,
  dividend,
  cashInterest,
  bondInterest,
  bondPriceChange,
  // New code that lists columns should expect this one beside cashInterest and bondInterest: it is
  // still a full member with its own name, so going through the whole enum includes it.
  interest,
  expenses,
  withdrawal,
  rmd,
  rothConversion,
  socialSecurityIncome,
  socialSecurityTax,
  irmaa,
  federalIncomeTax,
  ficaTax,
  ltcgTax,
  qualifiedDivTax,
  niit,
  earlyWithdrawalPenalty,
  stateIncomeTax,
  localIncomeTax,
  totalTax,
  effectiveTaxRate,
  marginalOrdinaryRate,
  marginalLtcgRate,
  inflationRate,
  capitalGrowthRate,
  dividendYield,
  bondYield,
  bondInterestYield,
  cashInterestRate
};

// The strings stand in the order of the enumerators, one for each, and the 42 is their number.
// Nothing else here ties a string to its column, so an added or removed column means changing the
// enum, the count and this list together. Two strings in swapped places would still match the
// count, so the count alone does not show a wrong order. Each string equals its enumerator's
// spelling, but renaming an enumerator does not change the string, and the string is what stored
// plans contain.
inline constexpr engine::EnumNames<ProjectionColumn, 42> projectionColumnNames{"ProjectionColumn",
                                                                               {"year",
                                                                                "netWorth",
                                                                                "netWorthChange",
                                                                                "realAssetValue",
                                                                                "totalLoanAmount",
                                                                                "totalCashValue",
                                                                                "totalTaxableAccountValue",
                                                                                "totalTaxDeferredAccountValue",
                                                                                "totalTaxFreeAccountValue",
                                                                                "agi",
                                                                                "income",
                                                                                "capitalGain",
                                                                                "dividend",
                                                                                "cashInterest",
                                                                                "bondInterest",
                                                                                "bondPriceChange",
                                                                                "interest",
                                                                                "expenses",
                                                                                "withdrawal",
                                                                                "rmd",
                                                                                "rothConversion",
                                                                                "socialSecurityIncome",
                                                                                "socialSecurityTax",
                                                                                "irmaa",
                                                                                "federalIncomeTax",
                                                                                "ficaTax",
                                                                                "ltcgTax",
                                                                                "qualifiedDivTax",
                                                                                "niit",
                                                                                "earlyWithdrawalPenalty",
                                                                                "stateIncomeTax",
                                                                                "localIncomeTax",
                                                                                "totalTax",
                                                                                "effectiveTaxRate",
                                                                                "marginalOrdinaryRate",
                                                                                "marginalLtcgRate",
                                                                                "inflationRate",
                                                                                "capitalGrowthRate",
                                                                                "dividendYield",
                                                                                "bondYield",
                                                                                "bondInterestYield",
                                                                                "cashInterestRate"}};

// The id a plan stores: the column's name.
inline std::string_view projectionColumnId(ProjectionColumn column) {
  return projectionColumnNames.name(column);
}
// The reverse of projectionColumnId, reading the same table, so a new name is written and read
// without a second list. The result is optional because a stored id is free text and may name no
// column; callers have to check it before use.
inline std::optional<ProjectionColumn> parseProjectionColumn(std::string_view id) {
  return projectionColumnNames.parse(id);
}

}  // namespace kestrova::app
