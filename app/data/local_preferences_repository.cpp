#include "app/data/local_preferences_repository.h"

#include <utility>

#include "app/data/repository_write_units.h"
#include "app/data/row_time_texts.h"
#include "app/store/preference_tables.h"
#include "app/store/sql/table_writes.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

using engine::Json;

LocalPreferencesRepository::LocalPreferencesRepository(TavorinDatabase* database, Clock clock)
    : database_(requireInjectedDatabase(database)), clock_(std::move(clock)) {}

std::optional<Json> LocalPreferencesRepository::getJson(const std::string& key) const {
  const std::optional<std::string> text = storedText(key);
  if (!text) return std::nullopt;
  return engine::parseJsonDocument(*text);
}

QCoro::Task<> LocalPreferencesRepository::setJson(std::string key, Json value) {
  co_await database_.writeUserData([&](UserDataWriteContext& unit) { setJson(unit, key, value); });
}

void LocalPreferencesRepository::setJson(UserDataWriteContext& unit, const std::string& key, const Json& value) {
  if (!value.is_object()) throw engine::ArgumentError("Must be a JSON object", "value");
  engine::requireJsonNestingWithinLimit(value);
  nestedUnit(unit, [&] {
    std::string valueJson = value.dump();
    std::string now = timestampText(clock_());
    if (storedText(key)) {
      const LocalPreferencesCompanion content{.valueJson = std::move(valueJson), .updatedAt = std::move(now)};
      sql::update(database_.connection(), content.values(), key);
    } else {
      sql::insert(database_.connection(),
                  LocalPreferencesCompanion::insert(key, std::move(valueJson), std::move(now)).values());
    }
  });
}

std::optional<std::string> LocalPreferencesRepository::storedText(const std::string& key) const {
  const sql::TableDefinition& table = localPreferencesTable();
  sql::Statement statement = database_.connection().prepare("SELECT \"value_json\" FROM " + sql::quoted(table.name) +
                                                            " WHERE " + sql::quoted(table.primaryKey) + " = ?");
  statement.bind(1, key);
  if (!statement.step()) return std::nullopt;
  return statement.text(0);
}

}  // namespace kestrova::app
