/*
 * Decides whether the desktop prefers dark colours and reports when that changes. The constructor
 * asks the portal once, then subscribes to its change signal; both answers pass through
 * preferenceFrom() and decide(), which falls back on the stored platform palette.
 */
#include "ui/theme/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace kestrova::ui {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

std::optional<SystemColorScheme::PortalPreference> preferenceFrom(QVariant value) {
  // The portal wraps the value in one or two variants.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  // Anything but 0, 1 or 2 counts as no answer, which keeps the cast within the enum: 1 becomes
  // dark, 7 becomes nullopt.
  bool ok = false;
  const uint number = value.toUInt(&ok);
  if (!ok || number > 2) return std::nullopt;
  return static_cast<SystemColorScheme::PortalPreference>(number);
}

// No bus, an error, a timeout or an empty reply all give nullopt, so that decide() turns to the
// palette.
std::optional<SystemColorScheme::PortalPreference> readPortal() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call =
      QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
  call << appearanceNamespace << colorSchemeKey;
  // A missing portal must not hold up the first frame.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return preferenceFrom(reply.arguments().constFirst());
}

}  // namespace

SystemColorScheme::SystemColorScheme(const QPalette& platformPalette, QObject* parent)
    : QObject(parent), platformPalette_(platformPalette) {
  // Set without emitting changed(), so the starting value has to be read from prefersDark().
  prefersDark_ = decide(readPortal(), platformPalette_);
  QDBusConnection::sessionBus().connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                                        this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

bool SystemColorScheme::decide(std::optional<PortalPreference> portal, const QPalette& platformPalette) {
  // An explicit none falls through to the palette as well: a window of lightness 30 under text of
  // 220 means dark, equal values mean light.
  if (portal && *portal != PortalPreference::none) return *portal == PortalPreference::dark;
  return platformPalette.color(QPalette::Window).lightness() < platformPalette.color(QPalette::WindowText).lightness();
}

void SystemColorScheme::onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
  if (nameSpace != appearanceNamespace || key != colorSchemeKey) return;
  update(preferenceFrom(value.variant()));
}

void SystemColorScheme::update(std::optional<PortalPreference> portal) {
  const bool dark = decide(portal, platformPalette_);
  if (dark == prefersDark_) return;
  // Stored before the signal goes out, so slots that call prefersDark() see the new value.
  prefersDark_ = dark;
  emit changed(dark);
}

}  // namespace kestrova::ui
