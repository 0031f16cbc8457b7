/*
 * Keeps computed powers in a per-thread table of 256 entries, where a pair landing on a slot held
 * by another overwrites it.
 */
#include "engine/base/remembered_power.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/base/remembered_slot.h"

namespace kestrova::engine {
namespace {

// The empty entry holds 0^0, which is 1.
struct Power {
  uint64_t base = 0;
  uint64_t exponent = 0;
  double value = 1;
};

constexpr int slotBits = 8;
thread_local std::array<Power, size_t{1} << slotBits> powers;

}  // namespace

double rememberedPow(double base, double exponent) {
  const auto baseBits = std::bit_cast<uint64_t>(base);
  const auto exponentBits = std::bit_cast<uint64_t>(exponent);
  Power& power = powers[rememberedSlotOf(baseBits, exponentBits, slotBits)];
  // Comparing bits keeps 0.0 and -0.0 apart and lets a NaN match its own entry, which == on
  // doubles never would.
  if (power.base != baseBits || power.exponent != exponentBits) {
    power = {baseBits, exponentBits, std::pow(base, exponent)};
  }
  return power.value;
}

}  // namespace kestrova::engine
