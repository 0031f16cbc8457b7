#pragma once

#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

struct CurrentFinancialStatePatch {
  std::optional<DateTime> currentDate;
  std::optional<std::vector<SavingAccountPtr>> cashAccounts;
  std::optional<std::vector<InvestmentAccountPtr>> investmentAccounts;
  std::optional<std::vector<AssetPtr>> assets;
  std::optional<std::vector<DebtPtr>> debts;
};

// Today's picture of the household's money, shared by every plan.
struct CurrentFinancialState {
  DateTime currentDate;
  std::vector<SavingAccountPtr> cashAccounts;
  std::vector<InvestmentAccountPtr> investmentAccounts;
  std::vector<AssetPtr> assets;
  std::vector<DebtPtr> debts;

  static CurrentFinancialState empty(const DateTime& currentDate) { return {currentDate, {}, {}, {}, {}}; }
  CurrentFinancialState copyWith(const CurrentFinancialStatePatch& patch) const;

  FinancialSnapshot toFinancialSnapshot() const;
  static CurrentFinancialState fromFinancialSnapshot(const FinancialSnapshot& snapshot);

  // The document without its date: "cashAccounts", "investmentAccounts", "assets", "debts".
  Json toJson() const;
  // Reads the document strictly; `currentDate` is the state's date and the default of every
  // missing purchase, loan start and origination date. A document nested deeper than
  // maxJsonNesting is refused with FormatError.
  static CurrentFinancialState fromJson(const Json& json, const DateTime& currentDate);
};

}  // namespace kestrova::engine
