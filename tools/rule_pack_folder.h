#pragma once

#include <optional>
#include <string>

#include "tools/command_line.h"

namespace kestrova::tools {

// The rule-pack folder a command projects with: the one --rule-packs names, else the engine's
// default folder, else the packs shipped with the driver: assets/rule_packs beside the program, as
// the build places them, or share/kestrova/rule_packs of the prefix it is installed in (each only
// with its manifest). None when there is none of these; the working folder is never searched here.
std::optional<std::string> rulePackFolder(const CommandLine& line);

}  // namespace kestrova::tools
