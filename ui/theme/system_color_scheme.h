#pragma once

#include <QObject>
#include <QPalette>
#include <QString>
#include <optional>

class QDBusVariant;

namespace kestrova::ui {

// Whether the desktop prefers dark colours: the desktop portal's appearance setting when it
// answers, else the brightness of the platform's own palette (taken before the app sets its own).
class SystemColorScheme : public QObject {
  Q_OBJECT

 public:
  // The portal's "color-scheme" values: no preference, prefer dark, prefer light.
  enum class PortalPreference { none = 0, dark = 1, light = 2 };

  explicit SystemColorScheme(const QPalette& platformPalette, QObject* parent = nullptr);

  bool prefersDark() const { return prefersDark_; }

  // The decision from a portal answer (none when the portal did not answer) and a palette.
  static bool decide(std::optional<PortalPreference> portal, const QPalette& platformPalette);

 signals:
  void changed(bool prefersDark);

 private slots:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void update(std::optional<PortalPreference> portal);

  QPalette platformPalette_;
  bool prefersDark_ = false;
};

}  // namespace kestrova::ui
