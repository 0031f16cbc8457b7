#pragma once

#include <filesystem>
#include <memory>

#include "app/reactive/provider_container.h"
#include "app/reactive/providers.h"
#include "app/store/database_key_store.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {

// The system keyring that holds the database key; tests put an in-memory store in its place.
extern const reactive::Provider<std::shared_ptr<DatabaseKeyStore>> databaseKeyStoreProvider;
// Where the encrypted database file lives; tests put a scratch folder in its place.
extern const reactive::Provider<std::filesystem::path> domainDatabasePathProvider;

// The session database, mirrored to the encrypted file. The container owns it with its key
// bootstrap and session persistence, and keeps it alive; invalidating the container closes it,
// and the next read builds a new one that loads the file again. Building opens nothing: the
// database opens, and loads the stored rows, at its first statement.
extern const reactive::Provider<std::shared_ptr<TavorinDatabase>> tavorinDatabaseProvider;

// The session database, or none when it could not be built (its folder could not be made or
// kept the user's own): then nothing of the session can be lost or saved.
std::shared_ptr<TavorinDatabase> builtTavorinDatabase(reactive::ProviderContainer& container);

// When the session database could not be built, marks it and its path for a new build, so that
// the next read looks at the folder again.
void retryUnbuiltTavorinDatabase(reactive::ProviderContainer& container);

}  // namespace kestrova::app
