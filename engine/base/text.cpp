/*
 * Trims Unicode white space from UTF-8 text, and upper-cases or compares text by its ASCII letters
 * alone. Trimming decodes whole characters, first forwards from the front and then backwards from
 * the end, stopping on each side at the first that is not white space. Case is handled byte by
 * byte, which leaves multi-byte characters intact because their bytes are all 0x80 or above.
 */
#include "engine/base/text.h"

#include <algorithm>
#include <cstdint>

namespace kestrova::engine {
namespace {

char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

// Decodes the UTF-8 character that starts at `pos`; a malformed byte counts as itself.
char32_t decodeAt(std::string_view text, size_t pos, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[pos + i]); };
  const uint8_t lead = byte(0);
  size_t expected = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut short by the end of the text is read as one byte, so nothing past the end is
  // touched.
  if (pos + expected > text.size()) expected = 1;
  char32_t c = expected == 1 ? lead : expected == 2 ? (lead & 0x1F) : expected == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (size_t i = 1; i < expected; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      length = 1;
      return lead;
    }
    c = (c << 6) | (byte(i) & 0x3F);
  }
  length = expected;
  return c;
}

// The byte length of the white space that ends just before `end`.
size_t trailingWhiteSpaceAt(std::string_view text, size_t end) {
  // Needs `end` above zero. Steps back over at most three continuation bytes to the lead: for
  // U+3000, bytes E3 80 80, `start` ends two bytes lower and the decoded length of 3 reaches `end`
  // exactly.
  size_t start = end - 1;
  while (start > 0 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
  size_t length = 0;
  const char32_t c = decodeAt(text, start, length);
  return (start + length == end && isWhiteSpace(c)) ? length : 0;
}

}  // namespace

std::string trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t length = 0;
    if (!isWhiteSpace(decodeAt(text, begin, length))) break;
    begin += length;
  }
  size_t end = text.size();
  while (end > begin) {
    const size_t length = trailingWhiteSpaceAt(text, end);
    if (length == 0) break;
    end -= length;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string toUpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperAscii(c);
  return result;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view other) {
  return std::equal(text.begin(), text.end(), other.begin(), other.end(),
                    [](char a, char b) { return upperAscii(a) == upperAscii(b); });
}

}  // namespace kestrova::engine
