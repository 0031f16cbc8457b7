#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace kestrova::ui {

// A centred error panel: an error icon, "Unable to <action>. Please try again." (or the given
// message) and "Retry".
class AppErrorState : public QWidget {
  Q_OBJECT

 public:
  static constexpr int messageMaximumWidth = 480;

  AppErrorState(const QString& action, std::optional<QString> message, std::function<void()> retry,
                QWidget* parent = nullptr);
};

// What a failed part of the screen prints: its error's type and where it happened, and the
// details (which may hold user data) only in development builds; each distinct failure once,
// not on every repaint. Empty when this failure was printed before.
QString friendlyErrorReport(const QString& typeName, const QString& context, const QString& details,
                            bool developmentBuild);

// The view shown where a part of the screen could not be built; prints the failure once.
QWidget* buildFriendlyErrorWidget(const QString& typeName, const QString& context, const QString& details);

}  // namespace kestrova::ui
