#pragma once

#include <chrono>

#include "app/services/account/secure_item_store.h"

namespace kestrova::app {

// Items in the system keyring (Secret Service, macOS Keychain) through QtKeychain, under the
// app's secure-storage service, never in a plaintext fallback. Only a definite "not found" (from
// an unlocked collection) reads as absent. A keyring that does not answer within the limit
// counts as failing.
class KeychainItemStore : public SecureItemStore {
 public:
  explicit KeychainItemStore(std::chrono::milliseconds limit = std::chrono::seconds(5)) : limit_(limit) {}

  std::optional<std::string> read(const std::string& name) override;
  void write(const std::string& name, const std::string& value) override;
  void remove(const std::string& name) override;

 private:
  std::chrono::milliseconds limit_;
};

}  // namespace kestrova::app
