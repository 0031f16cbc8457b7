#include "app/data/backup/utf8.h"

#include <cstdint>
#include <string>

#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

[[noreturn]] void invalidAt(size_t offset) {
  throw engine::FormatError("Invalid UTF-8 at byte " + std::to_string(offset) + ".");
}

bool isContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

void requireValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in (RFC 3629, table of
    // well-formed sequences): the ranges exclude overlong forms, surrogates and values past U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      invalidAt(i);
    }
    if (i + length > bytes.size()) invalidAt(i);
    const auto second = static_cast<uint8_t>(bytes[i + 1]);
    if (second < low || second > high) invalidAt(i + 1);
    for (size_t k = 2; k < length; ++k) {
      if (!isContinuation(static_cast<uint8_t>(bytes[i + k]))) invalidAt(i + k);
    }
    i += length;
  }
}

}  // namespace kestrova::app
