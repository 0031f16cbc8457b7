#pragma once

#include "app/store/database_key_store.h"

namespace kestrova::app {

// The key in the system keyring (Secret Service, macOS Keychain) through QtKeychain, never in
// its plaintext fallback. Only a definite "not found" reads as no key: one from an unlocked
// collection. A locked, missing or failing keyring throws. A call may wait on the user or never return: callers bound
// it.
class SecureDatabaseKeyStore : public DatabaseKeyStore {
 public:
  static constexpr const char* service = "com.morvane.tavorin.secure-storage";
  static constexpr const char* item = "mwrfjpv.fmcuxv_kw.eui.t5";

  std::optional<std::string> read() override;
  void write(const std::string& key) override;
};

}  // namespace kestrova::app
