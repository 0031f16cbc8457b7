#pragma once

#include <optional>
#include <string>

#include "app/state/core/engine_data_folders.h"

namespace kestrova::bench {

// A data folder the engine finds at `path` at once.
inline app::DataFolderResolver dataFolder(std::optional<std::string> path) {
  return [path]() -> QCoro::Task<std::optional<std::string>> { co_return path; };
}

}  // namespace kestrova::bench
