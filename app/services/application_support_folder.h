#pragma once

#include <filesystem>

#include "app/reactive/providers.h"

namespace kestrova::app {

// The application-support folder (created readable by the user only); tests put a scratch
// folder in its place.
extern const reactive::Provider<std::filesystem::path> applicationSupportFolderProvider;

}  // namespace kestrova::app
