#pragma once

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/state/financial_snapshot.h"

namespace kestrova::engine {

// The balances of one date in a few totals: account balances by tax bucket, real assets and
// loans. Net worth is assets less loans; account balances are not part of it.
struct SummarySnapshot {
  DateTime date;
  double netWorth = 0;
  // Current values of the real assets.
  double assets = 0;
  double taxable = 0;
  double taxFree = 0;
  // Debt balances plus the loan balances of the assets.
  double loans = 0;
  double debt = 0;  // always 0
  // Cash accounts and investment accounts of type cash.
  double savings = 0;
  double taxDeferred = 0;
  double crypto = 0;  // always 0

  static SummarySnapshot fromFinancialSnapshot(const FinancialSnapshot& snapshot);
  // Reads the "projectedSnapshot" object of a snapshot's details form. Amounts that are not
  // numbers count as 0; a list or element of the wrong kind, or a "type" or "date" that is not
  // text, throws TypeError, and a "date" that is not ISO-8601 FormatError. Without a "date" the
  // summary is dated now.
  static SummarySnapshot fromProjectedSnapshotJson(const Json& json);

  Json toJson() const;
};

}  // namespace kestrova::engine
