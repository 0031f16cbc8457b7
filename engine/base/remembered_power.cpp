#include "engine/base/remembered_power.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

size_t slotOf(uint64_t base, uint64_t exponent) {
  const uint64_t mixed = (base * 0x9E3779B97F4A7C15ull) ^ (exponent * 0xC2B2AE3D27D4EB4Full);
  return static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
}

}  // namespace

double rememberedPow(double base, double exponent) {
  const auto baseBits = std::bit_cast<uint64_t>(base);
  const auto exponentBits = std::bit_cast<uint64_t>(exponent);
  Power& power = powers[slotOf(baseBits, exponentBits)];
  if (power.base != baseBits || power.exponent != exponentBits) {
    power = {baseBits, exponentBits, std::pow(base, exponent)};
  }
  return power.value;
}

}  // namespace kestrova::engine
