#pragma once

#include <vector>

#include "app/reactive/providers.h"
#include "app/services/release_notes.h"

namespace kestrova::app {

// The key of the release notes among the built-in assets.
inline constexpr const char* releaseNotesAssetKey = "assets/release_notes/releases.json";

// The release notes the application ships; lives until the process ends.
extern const reactive::FutureProvider<ReleaseNotes> bundledReleaseNotesProvider;
// The shipped releases up to the installed version; disposed when nothing watches it.
extern const reactive::FutureProvider<std::vector<ReleaseEntry>> installedReleaseNotesProvider;

}  // namespace kestrova::app
