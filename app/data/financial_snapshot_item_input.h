#pragma once

#include <string>

namespace kestrova::app {

// One account, asset or debt as it stands on the day of a recorded snapshot.
struct FinancialSnapshotItemInput {
  std::string entityId;
  // One of the kinds of financial_entity_kinds.h.
  std::string entityKind;
  std::string name;
  // The entity's type name, such as "rothIRA" or "mortgage".
  std::string type;
  // An account's balance, an asset's value or a debt's current balance.
  double value = 0;
  // The entity's whole JSON object, compact.
  std::string metadataJson;

  bool operator==(const FinancialSnapshotItemInput&) const = default;
};

}  // namespace kestrova::app
