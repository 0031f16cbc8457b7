/*
 * Makes a random token, writes it as text and checks what a peer presents. The check compares
 * bytes, not text: matches() brings the text to standard base64, decodes it and holds the result
 * against the stored bytes.
 */
#include "app/services/assistant_bridge/bridge_token.h"

#include <openssl/rand.h>

#include <string_view>

#include "app/data/backup/base64.h"
#include "engine/base/errors.h"

namespace kestrova::app {

BridgeToken BridgeToken::generate() {
  std::array<unsigned char, byteCount> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw engine::StateError("No secure random bytes are available.");
  }
  return BridgeToken(bytes);
}

std::string BridgeToken::encoded() const {
  return base64::encodeUrl(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}

bool BridgeToken::matches(const engine::Json& presented) const {
  if (!presented.is_string()) return false;
  // Normalised to the standard alphabet with its padding, then decoded strictly.
  std::string text = presented.get<std::string>();
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  // 43 characters leave a remainder of 3, so one "=" is added; the outer % 4 adds none when the
  // length already divides by 4.
  text.append((4 - text.size() % 4) % 4, '=');
  std::string decoded;
  try {
    decoded = base64::decode(text);
  } catch (const engine::FormatError&) {
    return false;
  }
  // The loop below reads exactly byteCount bytes of decoded, so a shorter text must stop here.
  if (decoded.size() != byteCount) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < byteCount; ++i) difference |= static_cast<unsigned char>(decoded[i]) ^ bytes_[i];
  return difference == 0;
}

}  // namespace kestrova::app
