/*
 * Turns a failed round trip into an abort, which a fuzzer reports as a crash with both texts at
 * hand.
 */
#include "fuzz/fixed_point.h"

#include <cstdlib>
#include <iostream>

#include "fuzz/json_text.h"

namespace kestrova::fuzz {

void requireFixedPoint(const std::string& written,
                       const std::function<engine::Json(const engine::Json&)>& readAndWrite) {
  const auto stored = parseJsonText(written);
  if (!stored) {
    std::cerr << "fixed point: the written text does not parse\n" << written << '\n';
    std::abort();
  }
  // The texts are compared byte for byte, so `written` must come from the same plain dump().
  const std::string rewritten = readAndWrite(*stored).dump();
  if (rewritten != written) {
    std::cerr << "fixed point: the second write differs\nfirst:  " << written << "\nsecond: " << rewritten << '\n';
    std::abort();
  }
}

}  // namespace kestrova::fuzz
