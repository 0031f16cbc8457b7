/*
 * Makes ids of 16 lowercase hex digits from 8 random OpenSSL bytes, and throws StateError when the
 * source fails instead of returning a predictable id.
 */
#include "app/plan/id_generator.h"

#include <openssl/rand.h>

#include <array>

#include "engine/base/errors.h"

namespace kestrova::app {

std::string IdGenerator::generate() {
  std::array<unsigned char, 8> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw engine::StateError("The secure random source failed");
  }
  constexpr const char* hexDigits = "0123456789abcdef";
  std::string id;
  id.reserve(2 * bytes.size());
  for (const unsigned char byte : bytes) {
    // High half first: 0x3f becomes "3f".
    id.push_back(hexDigits[byte >> 4]);
    id.push_back(hexDigits[byte & 0xf]);
  }
  return id;
}

}  // namespace kestrova::app
