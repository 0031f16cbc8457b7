/*
 * Converts the current financial state to and from JSON and to and from a dated snapshot. Reading
 * checks the nesting first, then fills an empty state list by list, leaving each element to its
 * own class's fromJson; writing goes through the lists in the same order. The date is not part of
 * the JSON, so a caller must supply it again when reading.
 */
#include "engine/state/current_financial_state.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

// Reads the list under `key` element by element; a missing key or null is an empty list.
template <typename Read>
void readList(const Json& json, std::string_view key, std::string_view elementMessage, Read read) {
  const Json* list = jsonread::find(json, key);
  if (list == nullptr || list->is_null()) return;
  // A list of the wrong kind and an element of the wrong kind fail differently: {"assets": {}}
  // ends here, while {"assets": [1]} throws FormatError with the element message below.
  if (!list->is_array()) jsonread::throwWrongKind(key, "a list", list);
  for (const auto& element : *list) {
    if (!element.is_object()) throw FormatError(std::string(elementMessage));
    read(element);
  }
}

// An empty vector still gives an empty array, so toJson writes all four keys whatever the state
// holds.
template <typename Ptr, typename Write>
Json writeList(const std::vector<Ptr>& items, Write write) {
  Json list = Json::array();
  for (const auto& item : items) list.push_back(write(*item));
  return list;
}

}  // namespace

CurrentFinancialState CurrentFinancialState::copyWith(const CurrentFinancialStatePatch& patch) const {
  // The values are matched to the members by position, so their order must follow the struct's
  // declaration. A patch holding an empty list replaces the old list with nothing; only an absent
  // one keeps it.
  return {patch.currentDate.value_or(currentDate), patch.cashAccounts.value_or(cashAccounts),
          patch.investmentAccounts.value_or(investmentAccounts), patch.assets.value_or(assets),
          patch.debts.value_or(debts)};
}

FinancialSnapshot CurrentFinancialState::toFinancialSnapshot() const {
  return {currentDate, cashAccounts, investmentAccounts, assets, debts};
}

CurrentFinancialState CurrentFinancialState::fromFinancialSnapshot(const FinancialSnapshot& snapshot) {
  return {snapshot.date, snapshot.cashAccounts, snapshot.investmentAccounts, snapshot.assets, snapshot.debts};
}

Json CurrentFinancialState::toJson() const {
  Json json = Json::object();
  json["cashAccounts"] = writeList(cashAccounts, [](const SavingAccount& a) { return a.toCashAccountJson(); });
  json["investmentAccounts"] = writeList(investmentAccounts, [](const InvestmentAccount& a) { return a.toJson(); });
  json["assets"] = writeList(assets, [](const Asset& a) { return a.toJson(); });
  json["debts"] = writeList(debts, [](const Debt& d) { return d.toJson(); });
  return json;
}

CurrentFinancialState CurrentFinancialState::fromJson(const Json& json, const DateTime& currentDate) {
  // Error messages show the offending value, and showing one recurses through its levels.
  requireJsonNestingWithinLimit(json);
  // Starting from empty means a document without some list simply leaves that vector empty. The
  // first bad element throws and the partly filled state is discarded.
  CurrentFinancialState state = empty(currentDate);
  readList(json, "cashAccounts", "cash account must be a JSON object.", [&](const Json& element) {
    state.cashAccounts.push_back(std::make_shared<const SavingAccount>(SavingAccount::fromJson(element)));
  });
  // Unlike the other lists, the account's fromJson already returns a pointer, so nothing is
  // wrapped here.
  readList(json, "investmentAccounts", "investment account must be a JSON object.",
           [&](const Json& element) { state.investmentAccounts.push_back(InvestmentAccount::fromJson(element)); });
  readList(json, "assets", "asset must be a JSON object.", [&](const Json& element) {
    state.assets.push_back(std::make_shared<const Asset>(Asset::fromJson(element, currentDate)));
  });
  readList(json, "debts", "debt must be a JSON object.", [&](const Json& element) {
    state.debts.push_back(std::make_shared<const Debt>(Debt::fromJson(element, currentDate)));
  });
  return state;
}

}  // namespace kestrova::engine
