#pragma once

#include <vector>

#include "app/store/financial_history_tables.h"

// The net-worth history as it goes into a backup: whole rows, soft-deleted ones included.
namespace kestrova::app {

using BackedUpFinancialEntityRecord = FinancialEntity;
using BackedUpFinancialSnapshotItemRecord = FinancialSnapshotItem;

// A snapshot row with every item row that refers to it.
struct BackedUpFinancialSnapshotRecord {
  FinancialSnapshotRow snapshot;
  std::vector<BackedUpFinancialSnapshotItemRecord> items;

  bool operator==(const BackedUpFinancialSnapshotRecord&) const = default;
};

}  // namespace kestrova::app
