#pragma once

#include <filesystem>
#include <functional>

namespace kestrova::app {

// Runs `action` while holding the creation lock of `lockFile`: first in the queue of this
// process's holders of the same file, in call order, then under an exclusive advisory lock of the
// file against other processes, waiting as long as it takes. The lock file is created when missing
// and its content never touched. Blocks: call it on a worker thread, never the main thread.
void withCreationLock(const std::filesystem::path& lockFile, const std::function<void()>& action);

}  // namespace kestrova::app
