/*
 * Packs two folder lookups over one shared BuiltInDataFolders; each lambda owns a reference to it,
 * so a resolver copied out of the struct keeps working by itself.
 */
#include "app/state/core/engine_data_folders.h"

#include "app/reactive/ref.h"
#include "app/services/built_in_data_folders.h"

namespace kestrova::app {

const reactive::Provider<EngineDataFolders> engineDataFoldersProvider(
    "engineDataFoldersProvider", [](reactive::Ref& ref) {
      const std::shared_ptr<BuiltInDataFolders> folders = ref.watch(builtInDataFoldersProvider);
      return EngineDataFolders{[folders] { return folders->resolveTaxRulePackBaseDirectory(); },
                               [folders] { return folders->resolveHistoricalDatasetBaseDirectory(); }};
    });

}  // namespace kestrova::app
