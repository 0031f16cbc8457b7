#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova::engine {

// The slot of a table of 2^slotBits remembered results that keeps the result for
// inputs whose exact bits are `first` and `second`: the mix spreads inputs that differ only in
// their low bits, as nearby rates and fractions of a year do.
inline size_t rememberedSlotOf(uint64_t first, uint64_t second, int slotBits) {
  const uint64_t mixed = (first * 0x9E3779B97F4A7C15ull) ^ (second * 0xC2B2AE3D27D4EB4Full);
  return static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
}

}  // namespace kestrova::engine
