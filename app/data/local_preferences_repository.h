#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>

#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::app {

// Small JSON values by key in `local_preferences`: the appearance ("appearance_settings") and the
// window geometry ("window_state"). Rows carry no version, sync state or deletion mark. Keeps no
// state between calls.
class LocalPreferencesRepository {
 public:
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database.
  explicit LocalPreferencesRepository(TavorinDatabase* database, Clock clock = engine::DateTime::now);

  // The stored value as parsed, whatever its kind, or none when the key has no row; callers check
  // that it is what they expect. FormatError when the stored text is not JSON.
  std::optional<engine::Json> getJson(const std::string& key) const;

  // Stores the object under the key, replacing any earlier value. ArgumentError for a value that
  // is not an object, FormatError for one nested too deeply to be read back.
  QCoro::Task<> setJson(std::string key, engine::Json value);
  void setJson(UserDataWriteContext& unit, const std::string& key, const engine::Json& value);

 private:
  std::optional<std::string> storedText(const std::string& key) const;

  TavorinDatabase& database_;
  Clock clock_;
};

}  // namespace kestrova::app
