#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::engine {

// Values remembered by string key and forgotten all at once. Forgetting keeps the room the keys
// and values took, and a key added where a forgotten one stood takes that room over, so a memo
// filled again with much the same keys allocates nothing. The value of an added key is what the
// forgotten entry left there, or V{} in a place never used: whoever adds a key sets all its value.
template <typename V>
class StringKeyedMemo {
 public:
  struct Entry {
    V& value;
    bool added;
  };

  // The value under `key`, added when absent. A reference to a value stays valid until the next
  // key is added.
  Entry findOrAdd(std::string_view key) {
    const size_t hash = std::hash<std::string_view>{}(key);
    if (!slots_.empty()) {
      const size_t place = placeOf(key, hash);
      if (slots_[place].generation == generation_) return {slots_[place].value, false};
    }
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[placeOf(key, hash)];
    slot.key.assign(key.data(), key.size());
    slot.hash = hash;
    slot.generation = generation_;
    ++used_;
    return {slot.value, true};
  }

  // Forgets every key, keeping the room.
  void clear() {
    used_ = 0;
    if (++generation_ != 0) return;
    // Once in four billion clears the marks wrap: every place is marked unused again.
    for (Slot& slot : slots_) slot.generation = 0;
    generation_ = 1;
  }

  size_t size() const { return used_; }

 private:
  struct Slot {
    std::string key;
    V value{};
    size_t hash = 0;
    // In use when equal to the memo's generation.
    uint32_t generation = 0;
  };

  // The place holding `key`, or the unused place where it would go; the places are never all used.
  size_t placeOf(std::string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t place = hash & mask;; place = (place + 1) & mask) {
      const Slot& slot = slots_[place];
      if (slot.generation != generation_ || (slot.hash == hash && slot.key == key)) return place;
    }
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? 16 : old.size() * 2);
    for (Slot& slot : old) {
      if (slot.generation == generation_) slots_[placeOf(slot.key, slot.hash)] = std::move(slot);
    }
  }

  // A power of two, at most half of them used.
  std::vector<Slot> slots_;
  size_t used_ = 0;
  uint32_t generation_ = 1;
};

}  // namespace kestrova::engine
