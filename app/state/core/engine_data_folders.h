#pragma once

#include <qcoro/qcorotask.h>
#include <functional>
#include <optional>
#include <string>

#include "app/reactive/providers.h"

namespace kestrova::app {

// Finds one of the engine's data folders; none when it cannot be had.
using DataFolderResolver = std::function<QCoro::Task<std::optional<std::string>>()>;

// The rule-pack folder and the historical dataset folder every engine run is given, looked up
// at each run (the built-in data folders remember what they found).
struct EngineDataFolders {
  DataFolderResolver rulePacks;
  DataFolderResolver historicalDataset;
};

extern const reactive::Provider<EngineDataFolders> engineDataFoldersProvider;

}  // namespace kestrova::app
