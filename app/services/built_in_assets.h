#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/reactive/providers.h"

namespace kestrova::app {

// The read-only files the application ships, by key ("assets/release_notes/releases.json").
class BuiltInAssets {
 public:
  virtual ~BuiltInAssets() = default;
  virtual std::vector<std::string> keys() const = 0;
  // The asset's bytes; a StateError when there is no asset of that key.
  virtual std::string bytes(const std::string& key) const = 0;
};

// The assets compiled into the program as Qt resources; a key is the resource path without
// its leading ":/".
class ResourceAssets : public BuiltInAssets {
 public:
  std::vector<std::string> keys() const override;
  std::string bytes(const std::string& key) const override;
};

// Assets held in memory, for tests.
class AssetsInMemory : public BuiltInAssets {
 public:
  explicit AssetsInMemory(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::vector<std::string> keys() const override;
  std::string bytes(const std::string& key) const override;

 private:
  std::map<std::string, std::string> files_;
};

// The application's built-in assets; tests put their own in their place.
extern const reactive::Provider<std::shared_ptr<const BuiltInAssets>> builtInAssetsProvider;

}  // namespace kestrova::app
