#include "engine/runner/cash_value_updates.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace kestrova::engine {
namespace {

// Enough for the cash of a run and the copies its previews make; an entity left unrecorded is
// only copied once more at its next change.
constexpr size_t recordsKept = 32;

// The cash entities made by setCashValue on this thread, as the writable objects they were made.
std::vector<std::shared_ptr<BasicEntity>>& madeCash() {
  thread_local std::vector<std::shared_ptr<BasicEntity>> made;
  return made;
}

}  // namespace

void setCashValue(EntityPtr& slot, const BasicEntity& cash, double value) {
  std::vector<std::shared_ptr<BasicEntity>>& made = madeCash();
  const auto record =
      std::find_if(made.begin(), made.end(), [&slot](const auto& kept) { return kept.get() == slot.get(); });
  if (record != made.end() && record->use_count() == 2) {
    (*record)->value = value;
    return;
  }
  auto copy = std::make_shared<BasicEntity>(cash.copyWith({.value = value}));
  slot = copy;
  if (record != made.end()) {
    *record = std::move(copy);
    return;
  }
  // A record that alone holds its entity names one that is gone from every map.
  const auto released =
      std::find_if(made.begin(), made.end(), [](const auto& kept) { return kept.use_count() == 1; });
  if (released != made.end()) {
    *released = std::move(copy);
  } else if (made.size() < recordsKept) {
    made.push_back(std::move(copy));
  }
}

}  // namespace kestrova::engine
