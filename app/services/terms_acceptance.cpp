/*
 * Keeps the accepted terms version and its time in the user defaults and offers them as a
 * notifier's state. build reads the stored pair once and gives none when it is incomplete or
 * cannot be read, so the user is asked again; accept writes a new pair and then replaces the
 * state. Failures of the store go to the error log on both paths and do not reach the caller.
 */
#include "app/services/terms_acceptance.h"

#include <QSettings>

#include "app/services/app_error_log.h"
#include "app/services/user_defaults.h"
#include "app/shaping/formatting.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

constexpr const char* versionKey = "legal.termsVersionAccepted";
constexpr const char* acceptedAtKey = "legal.termsAcceptedAt";

// QSettings throws nothing on a file it cannot access or parse and only records it in status(), so
// this turns the record into an exception.
void requireHealthy(const QSettings& settings) {
  if (settings.status() != QSettings::NoError) throw engine::StateError("The user defaults cannot be used");
}

std::optional<TermsAcceptance> readAcceptance(QSettings& settings) {
  requireHealthy(settings);
  const QVariant version = settings.value(versionKey);
  const QVariant acceptedAt = settings.value(acceptedAtKey);
  if (!version.isValid() || !acceptedAt.isValid()) return std::nullopt;
  const std::string versionText = version.toString().toStdString();
  if (versionText.empty()) return std::nullopt;
  try {
    return TermsAcceptance{versionText, engine::DateTime::parse(acceptedAt.toString().toStdString()).toUtc()};
  } catch (const engine::FormatError&) {
    return std::nullopt;  // an unreadable time: the user is asked again
  }
}

}  // namespace

std::string termsEffectiveDateLabel() {
  // The version is a bare date without a zone; reading it as UTC keeps it from depending on the
  // machine's time zone.
  return formatLongDate(
      engine::DateTime::parse(currentTermsVersion, engine::DateTime::ZonelessAs::utcToTheMillisecond));
}

QCoro::Task<std::optional<TermsAcceptance>> TermsAcceptanceNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  try {
    co_return readAcceptance(*ref.read(userDefaultsProvider));
  } catch (...) {
    reportUnexpectedError("Read Terms acceptance", std::current_exception());
    co_return std::nullopt;
  }
}

void TermsAcceptanceNotifier::accept() {
  const TermsAcceptance acceptance{currentTermsVersion, engine::DateTime::now().toUtc()};
  try {
    QSettings& settings = *ref().read(userDefaultsProvider);
    settings.setValue(versionKey, QString::fromUtf8(currentTermsVersion));
    settings.setValue(acceptedAtKey, QString::fromStdString(acceptance.acceptedAt.toIso8601String()));
    // Writes the values out now, which also brings status() up to date; checked before this, a
    // failed write would go unnoticed.
    settings.sync();
    requireHealthy(settings);
  } catch (...) {
    reportUnexpectedError("Save Terms acceptance", std::current_exception());
  }
  // Stands after the catch, so the acceptance takes effect in this run even when it could not be
  // saved; the next run may then ask again.
  setState(reactive::AsyncValue<std::optional<TermsAcceptance>>::data(acceptance));
}

const reactive::AsyncNotifierProvider<TermsAcceptanceNotifier> termsAcceptanceProvider("termsAcceptanceProvider");

}  // namespace kestrova::app
