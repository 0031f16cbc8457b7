/*
 * Draws random bytes from OpenSSL and spells them as hexadecimal text, or throws when the source
 * fails.
 */
#include "app/store/secure_random_hex.h"

#include <openssl/rand.h>

#include <vector>

#include "engine/base/errors.h"

namespace kestrova::app {

std::string secureRandomHex(std::size_t byteCount) {
  std::vector<unsigned char> bytes(byteCount);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw engine::StateError("The secure random source failed");
  }
  constexpr const char* hexDigits = "0123456789abcdef";
  std::string text;
  text.reserve(2 * byteCount);
  for (const unsigned char byte : bytes) {
    // The high half comes first: the byte 0xa7 gives "a7", and 16 bytes give 32 digits.
    text.push_back(hexDigits[byte >> 4]);
    text.push_back(hexDigits[byte & 0xf]);
  }
  return text;
}

}  // namespace kestrova::app
