#pragma once

#include <string>
#include <vector>

#include "app/store/financial_history_tables.h"

namespace kestrova::app {

// The totals a snapshot row keeps of its active items.
struct SnapshotTotals {
  double cash = 0;
  double investments = 0;
  double otherAssets = 0;
  double assets = 0;
  double debts = 0;
  double netWorth = 0;

  bool operator==(const SnapshotTotals&) const = default;
};

// Sums the items by kind: accounts as cash or investments, assets as other assets with their
// loans as debts, debts as debts; items of other kinds count nowhere. Throws when an asset
// that mentions a loan has metadata that cannot be read (see assetLoanBalance).
SnapshotTotals snapshotTotals(const std::vector<FinancialSnapshotItem>& items);

// The loan balance of an asset's metadata: its "loanBalance", else its "loan" object's
// "currentBalance", else 0. FormatError for metadata that is no JSON object, TypeError for
// either balance present as something other than a number.
double assetLoanBalance(const std::string& metadataJson);

}  // namespace kestrova::app
