#include "tools/rule_pack_folder.h"

#include <filesystem>
#include <system_error>

#include "engine/tax/tax_rule_pack_repository.h"

namespace kestrova::tools {

namespace fs = std::filesystem;

std::optional<std::string> rulePackFolder(const CommandLine& line) {
  if (std::optional<std::string> named = line.option("rule-packs")) return named;
  if (const std::optional<std::string>& folder = engine::TaxRulePackRepository::defaultDirectory()) return folder;
  std::error_code error;
  const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return std::nullopt;
  for (const fs::path& shipped :
       {programFolder / "assets" / "rule_packs", programFolder.parent_path() / "share" / "kestrova" / "rule_packs"}) {
    if (fs::is_regular_file(shipped / "manifest.json", error)) return shipped.string();
  }
  return std::nullopt;
}

}  // namespace kestrova::tools
