/*
 * Merges two edited plan documents against their common base by recursion: the central function
 * picks the side that changed a value, or descends into objects key by key and into lists item by
 * item through an index by id. A missing key or item goes in as a null pointer and comes out as an
 * empty result, so deletions follow the same path as changes. Where no rule settles a difference,
 * an exception ends the whole merge, so no partial result is returned.
 */
#include "app/plan/plan_document_merge.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/plan/plan_edit_conflict.h"

namespace kestrova::app {
namespace {

using engine::Json;

// A side's value, or null where the key or item does not exist on that side (a JSON null is a
// value). A merged value is absent when the result leaves the key or item out; a conflict throws.
using Side = const Json*;
using Merged = std::optional<Json>;

Merged mergeValues(Side base, Side mine, Side theirs);

bool sameSide(Side a, Side b) {
  if (a == nullptr || b == nullptr) return a == b;
  return samePlanDocument(*a, *b);
}

Merged copyOf(Side side) {
  return side == nullptr ? Merged() : Merged(*side);
}

Side member(const Json& object, const std::string& key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

Json mergeMaps(const Json& base, const Json& mine, const Json& theirs) {
  // These pointers, and the views below, point at keys stored in the three documents, so those
  // must not change while this runs.
  std::vector<const std::string*> keys;
  std::unordered_set<std::string_view> listed;
  for (const Json* side : {&theirs, &mine, &base}) {
    for (auto entry = side->begin(); entry != side->end(); ++entry) {
      if (listed.insert(entry.key()).second) keys.push_back(&entry.key());
    }
  }
  Json merged = Json::object();
  for (const std::string* key : keys) {
    Merged value = mergeValues(member(base, *key), member(mine, *key), member(theirs, *key));
    if (value) merged.emplace(*key, std::move(*value));
  }
  return merged;
}

// The items of a list in list order with an index by id; none unless every item is an object with
// a text "id" and no id repeats.
struct ItemsById {
  std::vector<std::string_view> ids;
  std::unordered_map<std::string_view, const Json*> items;

  Side find(std::string_view id) const {
    const auto found = items.find(id);
    return found == items.end() ? nullptr : found->second;
  }
};

std::optional<ItemsById> itemsWithIds(const Json& list) {
  ItemsById indexed;
  for (const Json& item : list) {
    if (!item.is_object()) return std::nullopt;
    const Side id = member(item, "id");
    if (id == nullptr || !id->is_string()) return std::nullopt;
    const std::string_view text = id->get_ref<const std::string&>();
    // A repeated id makes emplace fail, and the list then counts as one without ids.
    if (!indexed.items.emplace(text, &item).second) return std::nullopt;
    indexed.ids.push_back(text);
  }
  return indexed;
}

// The ids of `from` that `other` also has, in `from`'s order.
std::vector<std::string_view> idsAlsoIn(const ItemsById& from, const ItemsById& other) {
  std::vector<std::string_view> kept;
  std::copy_if(from.ids.begin(), from.ids.end(), std::back_inserter(kept),
               [&](std::string_view id) { return other.items.contains(id); });
  return kept;
}

// With base a, b and mine b, a the kept ids read b, a against a, b, which is a conflict; mine a,
// n, b passes, since n is not in base.
Json mergeItems(const ItemsById& base, const ItemsById& mine, const ItemsById& theirs) {
  // Items mine kept from base in another order cannot be placed among theirs' changes.
  if (idsAlsoIn(mine, base) != idsAlsoIn(base, mine)) throw PlanEditConflict();

  using Result = std::list<Json>;
  // A linked list, because the iterators kept in positions must stay valid when items are inserted
  // between others.
  Result result;
  std::unordered_map<std::string_view, Result::iterator> positions;
  for (const std::string_view id : theirs.ids) {
    Merged item = mergeValues(base.find(id), mine.find(id), theirs.find(id));
    if (item) positions.emplace(id, result.insert(result.end(), std::move(*item)));
  }
  std::optional<Result::iterator> previous;
  for (const std::string_view id : mine.ids) {
    if (!theirs.items.contains(id)) {
      Merged item = mergeValues(base.find(id), mine.find(id), nullptr);
      if (item) {
        // With base a, b, mine a, n, b and theirs b, t, item a is dropped and gets no position, so
        // n goes first: n, b, t.
        const auto at = previous ? std::next(*previous) : result.begin();
        positions.emplace(id, result.insert(at, std::move(*item)));
      }
    }
    // Items just inserted count as well, so a run of new items keeps mine's order.
    if (const auto placed = positions.find(id); placed != positions.end()) previous = placed->second;
  }

  Json merged = Json::array();
  for (Json& item : result) merged.push_back(std::move(item));
  return merged;
}

Merged mergeValues(Side base, Side mine, Side theirs) {
  // Two missing sides are the same, so a deletion made on both sides ends here with an empty
  // result.
  if (sameSide(mine, theirs)) return copyOf(mine);
  if (sameSide(base, mine)) return copyOf(theirs);
  if (sameSide(base, theirs)) return copyOf(mine);
  // A value added on both sides with different content has no base to merge against, so even two
  // objects conflict.
  const bool allPresent = base != nullptr && mine != nullptr && theirs != nullptr;
  if (allPresent && base->is_object() && mine->is_object() && theirs->is_object()) {
    return mergeMaps(*base, *mine, *theirs);
  }
  if (allPresent && base->is_array() && mine->is_array() && theirs->is_array()) {
    const auto baseItems = itemsWithIds(*base);
    const auto mineItems = itemsWithIds(*mine);
    const auto theirsItems = itemsWithIds(*theirs);
    if (baseItems && mineItems && theirsItems) return mergeItems(*baseItems, *mineItems, *theirsItems);
  }
  throw PlanEditConflict();
}

}  // namespace

Json mergePlanDocuments(const Json& base, const Json& mine, const Json& theirs) {
  // The result is never empty here: three present sides give a copy, a merged container or an
  // exception.
  return *mergeValues(&base, &mine, &theirs);
}

bool samePlanDocument(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    // Equal sizes and each key of a found in b mean that b has no further keys.
    for (auto entry = a.begin(); entry != a.end(); ++entry) {
      const Side other = member(b, entry.key());
      if (other == nullptr || !samePlanDocument(entry.value(), *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePlanDocument);
  // A container that gets this far is paired with another kind of value, such as an empty object
  // with an empty list.
  if (a.is_structured() || b.is_structured()) return false;
  return a == b;
}

}  // namespace kestrova::app
