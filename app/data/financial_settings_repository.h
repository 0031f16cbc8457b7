#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app/data/global_settings.h"
#include "app/store/plan_tables.h"
#include "app/store/tavorin_database.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// The user-wide settings in the single row "financial_settings" of `financial_settings`. The
// appearance is not stored here: it lives in the local preferences. Once written the row is only
// ever updated. Keeps no state between calls.
class FinancialSettingsRepository {
 public:
  using Clock = std::function<engine::DateTime()>;

  // Throws the argument error of requireInjectedDatabase without a database.
  explicit FinancialSettingsRepository(TavorinDatabase* database, Clock clock = engine::DateTime::now);

  // The stored settings; the defaults when the row is missing, soft-deleted or holds JSON that is
  // not an object. FormatError when the stored text is not
  // JSON, and what GlobalSettings::fromJson throws passes through.
  GlobalSettings loadSettings() const;

  // Writes the settings, without their appearance, reviving the row when it was soft-deleted.
  QCoro::Task<> saveSettings(GlobalSettings settings);
  void saveSettings(UserDataWriteContext& unit, const GlobalSettings& settings);

 private:
  std::optional<FinancialSetting> findRow() const;

  TavorinDatabase& database_;
  Clock clock_;
};

}  // namespace kestrova::app
