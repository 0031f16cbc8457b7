/*
 * Converts between bytes and base64 text, three bytes to four digits of six bits each. Both
 * encoders share one routine and differ only in alphabet and padding. Decoding covers the standard
 * alphabet alone and accepts just the text that encode would produce.
 */
#include "app/data/backup/base64.h"

#include <array>
#include <cstdint>

#include "engine/base/errors.h"

namespace kestrova::app::base64 {

namespace {

constexpr std::string_view standardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view urlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encodeWith(std::string_view bytes, std::string_view alphabet, bool pad) {
  std::string text;
  // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts come first because a signed char above 127 would spread its sign into the other
    // bytes. "Man" gives 0x4D616E, digits 19, 22, 5 and 46, hence "TWFu".
    const uint32_t group = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(alphabet[group >> shift & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest == 0) return text;
  // One leftover byte makes two digits and two make three, with zero bits filling the last. "M"
  // gives digits 19 and 16, hence "TQ==".
  uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
  if (rest == 2) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
  text.push_back(alphabet[group >> 18 & 63]);
  text.push_back(alphabet[group >> 12 & 63]);
  if (rest == 2) text.push_back(alphabet[group >> 6 & 63]);
  if (pad) text.append(rest == 1 ? "==" : "=");
  return text;
}

constexpr std::array<int8_t, 256> standardValues() {
  std::array<int8_t, 256> values{};
  // Everything outside the alphabet stays -1, "=" included, so padding anywhere but at the end is
  // refused.
  values.fill(-1);
  for (size_t i = 0; i < standardAlphabet.size(); ++i)
    values[static_cast<uint8_t>(standardAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}

[[noreturn]] void invalid() {
  throw engine::FormatError("Invalid base64 text.");
}

}  // namespace

std::string encode(std::string_view bytes) {
  return encodeWith(bytes, standardAlphabet, true);
}

std::string encodeUrl(std::string_view bytes) {
  return encodeWith(bytes, urlAlphabet, false);
}

std::string decode(std::string_view text) {
  static constexpr std::array<int8_t, 256> values = standardValues();
  if (text.size() % 4 != 0) invalid();
  size_t padding = 0;
  // Non-empty text has at least four characters here, so looking two back stays in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  const size_t digits = text.size() - padding;
  for (size_t i = 0; i < digits; ++i) {
    const int8_t value = values[static_cast<uint8_t>(text[i])];
    if (value < 0) invalid();
    group = group << 6 | static_cast<uint32_t>(value);
    if (i % 4 == 3) {
      bytes.push_back(static_cast<char>(group >> 16));
      bytes.push_back(static_cast<char>(group >> 8));
      bytes.push_back(static_cast<char>(group));
      group = 0;
    }
  }
  // The bits under the padding must be zero, so each byte string has exactly one text.
  if (padding == 2) {
    // Two digits carry 12 bits, 8 of them data: "TQ==" leaves 0x4D0 and yields 0x4D, while "TR=="
    // leaves 0x4D1 and is refused.
    if ((group & 0xF) != 0) invalid();
    bytes.push_back(static_cast<char>(group >> 4));
  } else if (padding == 1) {
    // Three digits carry 18 bits, of which the lowest two are spare.
    if ((group & 0x3) != 0) invalid();
    bytes.push_back(static_cast<char>(group >> 10));
    bytes.push_back(static_cast<char>(group >> 2));
  }
  return bytes;
}

}  // namespace kestrova::app::base64
