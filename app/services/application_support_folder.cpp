/*
 * Exposes the path from userDataDirectory() as a provider value, so that consumers ask the
 * provider for the folder.
 */
#include "app/services/application_support_folder.h"

#include "app/reactive/ref.h"
#include "app/store/user_data_location.h"

namespace kestrova::app {

const reactive::Provider<std::filesystem::path> applicationSupportFolderProvider("applicationSupportFolderProvider",
                                                                                 [](reactive::Ref& ref) {
                                                                                   // Keeps the path once nothing watches it, instead of
                                                                                   // disposing of it and resolving it again.
                                                                                   ref.keepAlive();
                                                                                   return userDataDirectory();
                                                                                 });

}  // namespace kestrova::app
