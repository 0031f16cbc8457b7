#pragma once

#include <array>
#include <string>

#include "engine/base/json.h"

namespace kestrova::app {

// The secret a peer must present: 32 bytes from the secure random source, handed out only
// through the discovery file. Never logged.
class BridgeToken {
 public:
  static constexpr size_t byteCount = 32;

  // A fresh token; StateError when the random source fails.
  static BridgeToken generate();

  // Base64url without padding: always 43 characters.
  std::string encoded() const;

  // Whether `presented` is the token as text, in either base64 alphabet, with or without
  // trailing "=". The comparison takes the same time wherever the first difference lies.
  bool matches(const engine::Json& presented) const;

 private:
  explicit BridgeToken(const std::array<unsigned char, byteCount>& bytes) : bytes_(bytes) {}
  std::array<unsigned char, byteCount> bytes_;
};

}  // namespace kestrova::app
