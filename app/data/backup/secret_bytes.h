#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <openssl/crypto.h>

namespace kestrova::app {

// Bytes of a password or key, overwritten when they go. The size is fixed when made, so the
// buffer is never moved by growing and no copy is left behind in freed memory.
class SecretBytes {
 public:
  explicit SecretBytes(size_t size) : bytes_(size) {}
  explicit SecretBytes(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&&) noexcept = default;
  SecretBytes& operator=(SecretBytes&&) = delete;
  ~SecretBytes() {
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  }

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace kestrova::app
