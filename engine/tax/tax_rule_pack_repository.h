#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tax/tax_rule_pack_manifest.h"

namespace kestrova::engine {

// The tax rule packs of one folder. Its only state is the absolute folder; what it reads from
// disk is cached for the whole process, keyed by that folder, and shared by every repository
// and worker thread on the same folder.
class TaxRulePackRepository {
public:
  // `baseDirectory` made absolute against the working folder (".." and links are kept as
  // written).
  explicit TaxRulePackRepository(std::string_view baseDirectory);
  // As above with `defaultDirectory` when no folder is given. The engine knows no folder of its
  // own: the caller supplies the default.
  TaxRulePackRepository(const std::optional<std::string>& baseDirectory, std::string_view defaultDirectory);

  const std::string& baseDirectory() const { return baseDirectory_; }

  // The folder's manifest.json, read on first use in the process and then served from the
  // cache. MissingTaxRulePackError when it cannot be read, TaxConfigurationError when it is
  // not valid. A failed read caches nothing.
  std::shared_ptr<const TaxRulePackManifest> manifest() const;

private:
  std::string baseDirectory_;
};

}  // namespace kestrova::engine
