#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/state/entity_allocation.h"
#include "engine/state/investment_account.h"

namespace kestrova::engine {

struct InvestmentSummaryAccountParams {
  InvestmentAccountType type = InvestmentAccountType::taxableInvestment;
  EntityAllocation allocation;
  std::string id;
  std::string name;
  std::vector<std::string> ownerIds;
  double totalBalance = 0;
  std::optional<double> costBasis;
  bool costBasisIsExplicit = false;
  // Applies to every holding; otherwise each kind has its own.
  std::optional<Frequency> defaultFrequency;
  std::optional<double> priorYearEndBalance;
  bool reinvestDividends = true;
};

// An investment account entered as a total balance split by an allocation, expanded into one
// holding per kind: "<id>_stock_<position>" and the like.
class InvestmentSummaryAccount : public InvestmentAccount {
 public:
  explicit InvestmentSummaryAccount(InvestmentSummaryAccountParams params);

  // A run counts a cost basis of 0 only when it was given explicitly.
  bool costBasisIsExplicit = false;
  EntityAllocation allocation;

  double totalBalance() const override { return totalBalance_; }
  std::optional<double> costBasis() const override { return costBasis_; }
  // The first holding's frequency, quarterly when there is none.
  Frequency defaultFrequency() const;

  Json toJson() const override;

  static bool classof(const InvestmentAccount& account) { return account.kind() == AccountKind::investmentSummary; }

 private:
  double totalBalance_;
  std::optional<double> costBasis_;
};

}  // namespace kestrova::engine
