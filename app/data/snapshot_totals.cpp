/*
 * Sorts snapshot items by kind into running sums in one pass, then derives total assets and net
 * worth from those sums. An asset can feed two of them: its value goes to other assets and, when
 * its metadata text mentions a loan, the balance read from that metadata goes to debts. An
 * exception from unreadable metadata is not caught here, so it ends the whole calculation.
 */
#include "app/data/snapshot_totals.h"

#include "app/data/entity_metadata.h"
#include "app/data/financial_entity_kinds.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;

namespace {

// An asset's JSON names the key "loan" whenever the asset has a loan, so only those need reading.
bool mentionsLoan(const std::string& metadataJson) {
  return metadataJson.find("\"loan\"") != std::string::npos;
}

}  // namespace

SnapshotTotals snapshotTotals(const std::vector<FinancialSnapshotItem>& items) {
  SnapshotTotals totals;
  for (const FinancialSnapshotItem& item : items) {
    if (item.entityKind == cashAccountEntityKind) {
      totals.cash += item.value;
    } else if (item.entityKind == investmentAccountEntityKind) {
      totals.investments += item.value;
    } else if (item.entityKind == debtEntityKind) {
      totals.debts += item.value;
    } else if (item.entityKind == assetEntityKind) {
      totals.otherAssets += item.value;
      // The asset counts at its full value and the loan as a debt: a value of 300 with a loan of
      // 200 gives otherAssets 300, debts 200 and netWorth 100.
      if (mentionsLoan(item.metadataJson)) totals.debts += assetLoanBalance(item.metadataJson);
    }
  }
  totals.assets = totals.cash + totals.investments + totals.otherAssets;
  totals.netWorth = totals.assets - totals.debts;
  return totals;
}

double assetLoanBalance(const std::string& metadataJson) {
  const Json metadata = parseEntityMetadata(metadataJson);
  // Presence decides, not size: a "loanBalance" of 0 is returned and the "loan" object is not
  // looked at.
  if (const auto loanBalance = engine::jsonread::optionalNumber(metadata, "loanBalance")) return *loanBalance;
  const Json* loan = engine::jsonread::find(metadata, "loan");
  if (loan == nullptr || !loan->is_object()) return 0;
  return engine::jsonread::optionalNumber(*loan, "currentBalance").value_or(0);
}

}  // namespace kestrova::app
