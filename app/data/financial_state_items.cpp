/*
 * Converts a financial state to flat snapshot items and back, driven by one table that ties each
 * JSON list of the state to an entity kind and to the key holding its amount. Going out, the lists
 * are walked in table order and each entity is kept whole as JSON text. Coming back, an item's
 * kind selects the list its parsed entity is appended to, and the state's own reader rebuilds the
 * rest.
 */
#include "app/data/financial_state_items.h"

#include <algorithm>
#include <array>

#include "app/data/entity_metadata.h"
#include "app/data/financial_entity_kinds.h"
#include "engine/base/json_read.h"

namespace kestrova::app {

using engine::Json;

namespace {

// One list of the state's JSON and the items it becomes.
struct StateList {
  const char* key;
  const char* entityKind;
  // The key of the amount differs by list: an asset has "value" where a debt has "currentBalance".
  const char* valueKey;
};

// The order of the rows is the order of the items produced. A kind must stand in one row only,
// since the way back takes the first match.
constexpr std::array<StateList, 4> stateLists{{
    {"cashAccounts", cashAccountEntityKind, "balance"},
    {"investmentAccounts", investmentAccountEntityKind, "balance"},
    {"assets", assetEntityKind, "value"},
    {"debts", debtEntityKind, "currentBalance"},
}};

FinancialSnapshotItemInput itemInput(const Json& entity, const StateList& list) {
  using namespace engine::jsonread;
  return {.entityId = requiredString(entity, "id"),
          .entityKind = list.entityKind,
          .name = requiredString(entity, "name"),
          .type = requiredString(entity, "type"),
          .value = requiredNumber(entity, list.valueKey),
          .metadataJson = entity.dump()};
}

}  // namespace

std::vector<FinancialSnapshotItemInput> snapshotItemInputs(const engine::CurrentFinancialState& state) {
  const Json json = state.toJson();
  std::vector<FinancialSnapshotItemInput> inputs;
  for (const StateList& list : stateLists) {
    for (const Json& entity : json.at(list.key)) inputs.push_back(itemInput(entity, list));
  }
  return inputs;
}

engine::CurrentFinancialState stateFromSnapshotItems(const std::vector<FinancialSnapshotItem>& items,
                                                     const engine::DateTime& date) {
  Json json = Json::object();
  // Each list is created up front, so a snapshot without debts still gives the reader an empty
  // "debts" array rather than a missing key.
  for (const StateList& list : stateLists) json[list.key] = Json::array();
  for (const FinancialSnapshotItem& item : items) {
    const auto list = std::find_if(stateLists.begin(), stateLists.end(),
                                   [&](const StateList& candidate) { return item.entityKind == candidate.entityKind; });
    // Parsed before the kind is looked at, so broken metadata fails the call even for an item that
    // would be left out.
    Json entity = parseEntityMetadata(item.metadataJson);
    if (list != stateLists.end()) json[list->key].push_back(std::move(entity));
  }
  return engine::CurrentFinancialState::fromJson(json, date);
}

}  // namespace kestrova::app
