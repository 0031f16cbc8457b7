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

// The entities of kind T made by the changes below on this thread, as the writable objects they
// were made.
template <typename T>
std::vector<std::shared_ptr<T>>& madeEntities() {
  thread_local std::vector<std::shared_ptr<T>> made;
  return made;
}

// Applies `change` to the entity in `slot`: in place when this thread made it here and only the
// slot and its record hold it, or when `writableElsewhere()` names it as another maker's that
// only the slot and that maker hold; else to a copy of `current` that takes the slot and is
// recorded.
template <typename T, typename Change, typename Writable>
void changeMadeEntity(EntityPtr& slot, const T& current, const Change& change, const Writable& writableElsewhere) {
  std::vector<std::shared_ptr<T>>& made = madeEntities<T>();
  const auto record =
      std::find_if(made.begin(), made.end(), [&slot](const auto& kept) { return kept.get() == slot.get(); });
  if (record != made.end() && record->use_count() == 2) {
    change(**record);
    return;
  }
  if (record == made.end()) {
    if (T* writable = writableElsewhere()) {
      change(*writable);
      return;
    }
  }
  auto copy = std::make_shared<T>(current);
  change(*copy);
  slot = copy;
  if (record != made.end()) {
    *record = std::move(copy);
    return;
  }
  // A record that alone holds its entity names one that is gone from every map.
  const auto released = std::find_if(made.begin(), made.end(), [](const auto& kept) { return kept.use_count() == 1; });
  if (released != made.end()) {
    *released = std::move(copy);
  } else if (made.size() < recordsKept) {
    made.push_back(std::move(copy));
  }
}

}  // namespace

void setCashValue(EntityPtr& slot, const BasicEntity& cash, double value, PreviewAccrualProfiles* leanProfiles) {
  changeMadeEntity(
      slot, cash, [value](BasicEntity& entity) { entity.value = value; },
      [&]() -> BasicEntity* { return leanProfiles != nullptr ? leanProfiles->writableHolding(slot) : nullptr; });
}

void setAssetValues(EntityPtr& slot, const Asset& asset, double currentValue, double loanBalance) {
  changeMadeEntity(
      slot, asset,
      [currentValue, loanBalance](Asset& entity) {
        entity.currentValue = currentValue;
        entity.loanBalance = loanBalance;
        entity.value = currentValue - loanBalance;
      },
      []() -> Asset* { return nullptr; });
}

}  // namespace kestrova::engine
