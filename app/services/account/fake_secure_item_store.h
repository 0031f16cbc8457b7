#pragma once

#include <map>

#include "app/services/account/secure_item_store.h"

namespace kestrova::app {

// An in-memory secure store for tests; `failing` makes every call throw, like a missing keyring.
class FakeSecureItemStore : public SecureItemStore {
 public:
  std::optional<std::string> read(const std::string& name) override {
    failIfAsked();
    const auto found = items.find(name);
    return found == items.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  void write(const std::string& name, const std::string& value) override {
    failIfAsked();
    items[name] = value;
    ++writes;
  }
  void remove(const std::string& name) override {
    failIfAsked();
    items.erase(name);
  }

  std::map<std::string, std::string> items;
  int writes = 0;
  bool failing = false;

 private:
  void failIfAsked() const {
    if (failing) throw SecureItemStoreError("No keyring");
  }
};

}  // namespace kestrova::app
