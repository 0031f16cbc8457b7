/*
 * Chains two futures: the shipped asset is parsed once and kept, and its entries are then cut at
 * the installed version.
 */
#include "app/services/release_notes_providers.h"

#include "app/reactive/ref.h"
#include "app/services/app_version_info.h"
#include "app/services/built_in_assets.h"

namespace kestrova::app {

const reactive::FutureProvider<ReleaseNotes> bundledReleaseNotesProvider(
    "bundledReleaseNotesProvider", [](reactive::Ref& ref) -> QCoro::Task<ReleaseNotes> {
      // Without this the parsed notes would go with their last watcher and the next one would
      // parse the asset again.
      ref.keepAlive();
      co_return ReleaseNotes::parse(ref.read(builtInAssetsProvider)->bytes(releaseNotesAssetKey));
    });

const reactive::FutureProvider<std::vector<ReleaseEntry>> installedReleaseNotesProvider(
    "installedReleaseNotesProvider", [](reactive::Ref& ref) -> QCoro::Task<std::vector<ReleaseEntry>> {
      const ReleaseNotes notes = co_await ref.watchFuture(bundledReleaseNotesProvider);
      const AppVersionInfo version = co_await ref.watchFuture(appVersionInfoProvider);
      co_return notes.upTo(version.version);
    });

}  // namespace kestrova::app
